// What the main window keeps beside its record, whose fields are fixed: the
// route it read, the map it shows with the index of the position under the
// pointer, the follower of the route's file and the secondary windows it
// has open. Made when first asked for, let go with the window (the runtime
// keeps it attached to the window object).
#pragma once

#include "routeviewer/FileFollower.h"
#include "routeviewer/MapPointer.h"
#include "route/RouteModel.h"

namespace viewer {

enum class Secondary : int32_t { kProblems, kProfile, kCount };

struct Window1State {
    route::RouteModel route;  // the route read; the window's CurrentRouteData is its normalised text
    MapPointer pointer;
    FileFollower follower;
    // The open secondary windows, borrowed: each clears its place as it goes.
    ObjectHeader* secondary[int32_t(Secondary::kCount)] = {};

    ObjectHeader*& Open(Secondary k) { return secondary[int32_t(k)]; }
};

// The window's state, made on first request; nil for nil or when no memory
// can be had.
Window1State* StateOf(ObjectHeader* window);

}  // namespace viewer
