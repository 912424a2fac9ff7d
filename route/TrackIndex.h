// Where on the drawn track a point of the map lies: every segment the walk
// draws (an arc about its centre, or a straight drawn as an arc of a very
// large radius) with the distance it starts at, and every gradient the walk
// passes, put into a grid of cells over the map so that the track point
// nearest a point is found by looking at the few cells around it.
#pragma once

#include "orvane/owners.h"
#include "route/RouteText.h"

namespace route {

// A point of the drawn track.
struct TrackPoint {
    double distance = 0;  // metres, as the file counts them
    double radius = 0;    // of the segment there, metres; 0 on a straight
    double gradient = 0;  // per mille, the last one set at or before the point
    double offset = 0;    // metres from the point asked about
    double x = 0, y = 0;  // the track point, metres in the map
};

class TrackIndex {
public:
    TrackIndex() = default;
    TrackIndex(const TrackIndex&) = delete;
    TrackIndex& operator=(const TrackIndex&) = delete;

    // Forgets everything (the index of a new walk).
    void Clear();

    // While walking: a computed CurveRail as drawn, from the distance
    // `from`; a gradient set at a distance.
    void AddSegment(ObjectHeader* rail, double from);
    void AddGradient(double distance, double gradient);

    // After the walk: the cells, at least `reach` metres wide (the farthest
    // a point may lie from the track and still find it). Linear in the
    // number of segments.
    void Finish(double reach);

    // The track point nearest (x, y) (metres in the map) within `reach`
    // metres (as given to Finish, or less); false when there is none. A point
    // where two segments meet belongs to the later one.
    bool Nearest(double x, double y, double reach, TrackPoint* found) const;
    // The same by looking at every segment: what Nearest does for a reach
    // wider than the grid, and the reference the grid is checked against.
    bool NearestBySearch(double x, double y, double reach, TrackPoint* found) const;

    int32_t SegmentCount() const { return segments_.Count(); }

    // The two indexes trade what they hold.
    void Swap(TrackIndex& other);

private:
    struct Segment {
        double centreX, centreY, radius;  // the arc: centre + radius * (cos t, sin t)
        double startAngle, sweep;         // t from startAngle over sweep (signed)
        double from, length;              // distances along the track
        int32_t gradients;                // gradients set before the segment ended
    };
    struct Cell {
        int32_t x, y, segment;
    };

    // The nearest point of segment i to (x, y), its distance from it in *offset.
    void NearestOn(int32_t i, double x, double y, TrackPoint* point) const;
    double GradientAt(const Segment& s, double distance) const;
    void AddCells(int32_t i, orvane::Array<Cell>* cells) const;
    int32_t BucketOf(int32_t x, int32_t y) const;
    void Consider(int32_t i, double x, double y, double reach, TrackPoint* best, int32_t* bestSegment) const;

    struct Gradient {
        double distance, gradient;
    };
    orvane::Array<Segment> segments_;
    orvane::Array<Gradient> gradients_;
    double cell_ = 0;                  // the cells' width in metres; 0 before Finish
    orvane::Array<Cell> cells_;        // ordered by bucket
    orvane::Array<int32_t> buckets_;   // where each bucket's cells begin, and the end
    int32_t bucketMask_ = 0;
};

}  // namespace route
