// The stations of a route as the walk reads them: the jumps from one to the
// next and the list of them.
#pragma once

#include "route/RouteModel.h"

namespace route {

// The station jumps from the start distance `from` (metres): the smallest
// station distance above it, or the largest below it (0 when there is none).
// Distances are the whole metres of the stations' labels. False when there
// is no station in that direction (Next) or nothing to move to (Previous at 0).
bool NextStationAfter(const RouteModel& model, double from, int32_t* distance);
bool PreviousStationBefore(const RouteModel& model, double from, int32_t* distance);
// The station at position index (0-based, in the order of the walk); nil
// when there are fewer stations.
const Statement* StationAt(const RouteModel& model, int32_t index);

}  // namespace route
