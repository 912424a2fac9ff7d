/*
 * Each query scans every statement of the model and considers only those holding kStaStatement.
 * Next and Previous keep the nearest distance strictly beyond `from`, and StationAt counts
 * stations in model order.
 */
#include "route/Stations.h"

namespace route {

bool NextStationAfter(const RouteModel& model, double from, int32_t* distance) {
    bool found = false;
    int32_t best = 0;
    for (int32_t i = 0; i < model.Count(); ++i) {
        const int32_t d = model[i].distance;
        // The comparison is strict: with from 500, a station at 500 is skipped and the next one
        // above it is taken.
        if (model[i].Holds(kStaStatement) && double(d) > from && (!found || d < best)) best = d, found = true;
    }
    if (found) *distance = best;
    return found;
}

bool PreviousStationBefore(const RouteModel& model, double from, int32_t* distance) {
    bool found = false;
    int32_t best = 0;
    for (int32_t i = 0; i < model.Count(); ++i) {
        const int32_t d = model[i].distance;
        if (model[i].Holds(kStaStatement) && double(d) < from && (!found || d > best)) best = d, found = true;
    }
    // Before the first station the start of the line.
    if (!found && from > 0) best = 0, found = true;
    if (found) *distance = best;
    return found;
}

const Statement* StationAt(const RouteModel& model, int32_t index) {
    for (int32_t i = 0, k = 0; i < model.Count(); ++i)
        if (model[i].Holds(kStaStatement) && k++ == index) return &model[i];
    return nullptr;
}

}  // namespace route
