// The position under the pointer: resting the pointer on the drawn track of
// the main window's map shows a help tag with the distance of the nearest
// track point (metres, as the file counts them) and the radius and gradient
// in effect there; away from the track the tag goes.
#pragma once

#include "orvane/exports.h"
#include "orvane/owners.h"
#include "route/RouteWalk.h"
#include "route/TrackIndex.h"

namespace viewer {

// How far from the drawn track, in pixels, the pointer still finds it.
constexpr double kPointerReach = 6;

// The map a main window shows (in its state): its index and scale, the walk
// that made it, and the tag shown.
struct MapPointer {
    route::TrackIndex index;
    double scale = 0;        // pixels per metre; 0 while there is no map
    route::WalkMemo walked;  // what the walk that made the map was given
    orvane::Object group;    // the group it made
    orvane::Text shown;      // the canvas's help tag, empty while none shows
};

// From the main window's opening: its canvas tells where the pointer is.
void StartMapPointer(ObjectHeader* canvas);

// The map just drawn takes the place of the window's shown one: the group,
// the index of its track at the scale (pixels per metre; the argument is
// left empty) and what its walk was given. Forget leaves no map.
void ShowMap(ObjectHeader* window, ObjectHeader* group, route::TrackIndex* index, double scale, route::WalkMemo walked);
void ForgetMap(ObjectHeader* window);
// Whether the group is the window's shown map and was made by a walk of the
// route data with these inputs: another such walk would make the same group.
bool ShowsMapOf(ObjectHeader* window, ObjectHeader* group, StringValue* routeData, const route::WalkInputs& in);

// The help tag's text for a track point.
orvane::Text PointerTagText(const route::TrackPoint& point);

}  // namespace viewer
