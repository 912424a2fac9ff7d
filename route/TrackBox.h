// The box of the track the walk draws, grown segment by segment.
#pragma once

#include "orvane/exports.h"

namespace route {

// The box of the drawn track in metres, every point of every segment (arcs
// with their extremes, not only their ends).
struct TrackBox {
    bool empty = true;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void Add(double x, double y);
    // A computed CurveRail: its start, end and the extremes of its arc.
    void AddRail(ObjectHeader* rail);
};

}  // namespace route
