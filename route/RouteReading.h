// Reading a route file into its model (RouteModel.h).
#pragma once

#include "route/RouteModel.h"

namespace route {

enum class AnalysisOutcome { kDone, kNoFile, kNotOpened };

enum class RouteLayout : int32_t;

// Reads the route file (a FolderItem) in its encoding (RouteEncoding.h) and
// its layout (detected for kAuto, see RouteLayouts.h) into *model; on
// failure the model is left as it was.
AnalysisOutcome ReadRoute(ObjectHeader* file, RouteModel* model, RouteLayout layout = RouteLayout(0));

}  // namespace route
