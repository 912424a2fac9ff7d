// The position under the pointer: resting the pointer on the drawn track of
// the main window's map shows a help tag with the distance of the nearest
// track point (metres, as the file counts them) and the radius and gradient
// in effect there; away from the track the tag goes.
#pragma once

#include "orvane/exports.h"
#include "orvane/owners.h"

namespace route {
class TrackIndex;
struct TrackPoint;
struct WalkInputs;
class WalkMemo;
}

namespace viewer {

// How far from the drawn track, in pixels, the pointer still finds it.
constexpr double kPointerReach = 6;

// From the main window's opening to its closing: the canvas tells where the
// pointer is.
void StartMapPointer(ObjectHeader* canvas);
void StopMapPointer();

// The map just drawn takes the place of the shown one: the group, the index
// of its track at the scale (pixels per metre; the argument is left empty)
// and what its walk was given. Forget leaves no map.
void ShowMap(ObjectHeader* group, route::TrackIndex* index, double scale, route::WalkMemo walked);
void ForgetMap();
// Whether the group is the shown map and was made by a walk of the route
// data with these inputs: another such walk would make the same group.
bool ShowsMapOf(ObjectHeader* group, StringValue* routeData, const route::WalkInputs& in);

// The help tag's text for a track point.
orvane::Text PointerTagText(const route::TrackPoint& point);

}  // namespace viewer
