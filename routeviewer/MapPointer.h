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
}

namespace viewer {

// How far from the drawn track, in pixels, the pointer still finds it.
constexpr double kPointerReach = 6;

// From the main window's opening to its closing: the canvas tells where the
// pointer is.
void StartMapPointer(ObjectHeader* canvas);
void StopMapPointer();

// The index of the map just drawn at the scale (pixels per metre) takes the
// place of the shown map's (the argument is left empty); Forget leaves no map.
void ShowMapIndex(route::TrackIndex* index, double scale);
void ForgetMapIndex();

// The help tag's text for a track point.
orvane::Text PointerTagText(const route::TrackPoint& point);

}  // namespace viewer
