// The walk of the normalised route: lines taken in order, statements drive
// the running segment, the height and the gradient; every finished segment
// and every mark goes into a new Group2D built in metres and scaled to
// pixels at the end.
#pragma once

#include "route/MapScale.h"
#include "route/RouteModel.h"

namespace route {

struct TrackBox;
class TrackIndex;

// What the walk reads: the viewer hands on its controls, the map tool its
// options.
struct WalkInputs {
    bool curve = true, pitch = true, limit = true, sta = true, freeObj = false;  // the five switches
    int32_t scaleValue = kSliderDefault;        // the scale slider (MapScale.h)
    StringValue* startDistanceText = nullptr;   // metres; nil counts as 0
    StringValue* startDirectionText = nullptr;  // degrees; nil counts as 0
    int32_t startX = 50, startY = 0;            // start point in pixels before scrolling
    ObjectHeader* measure = nullptr;            // Graphics at text size 10: label widths
    TrackBox* box = nullptr;                    // when given, every segment drawn extends it
    TrackIndex* index = nullptr;                // when given, every segment drawn and gradient passed go in
};

// What a walk was given, kept to tell whether another walk would make the
// same group: the very same route data (held, so that no other text can take
// its place), the switches, the scale, the start point and the start texts.
// The measuring Graphics is not compared: a window measures with its
// canvas's, at the size the walk sets.
class WalkMemo {
public:
    WalkMemo() = default;
    WalkMemo(StringValue* routeData, const WalkInputs& in);
    bool Same(StringValue* routeData, const WalkInputs& in) const;

private:
    bool made_ = false;
    Text data_, startDistance_, startDirection_;
    bool switches_[5] = {};
    int32_t scaleValue_ = 0, startX_ = 0, startY_ = 0;
};

// The group of the route's shapes, one reference (nil only when the shape
// classes are missing). Linear in the route's statements.
Object DrawRoute(const RouteModel& model, const WalkInputs& in);

}  // namespace route
