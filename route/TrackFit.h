// The box of the track the walk draws, and the scale and start point at
// which the whole of it fits a canvas.
#pragma once

#include "route/MapScale.h"
#include "route/RouteWalk.h"
#include "route/TrackBox.h"

namespace route {

// The box of the track the walk draws with these inputs (the switches
// decide where it ends; the scale does not matter), in metres relative to
// the start point.
TrackBox MeasureTrack(const RouteModel& model, const WalkInputs& in);

// The margin the whole track keeps from every edge of the canvas.
constexpr int32_t kFitMargin = 20;

struct TrackFit {
    int32_t scaleValue = kSliderMinimum;
    int32_t startX = 0, startY = 0;  // the start point in canvas pixels
};

// The largest slider value at which every point of the box lies at least
// kFitMargin pixels inside every edge of a width x height canvas (the
// smallest value when none does), with the start point placed so that the
// box is centred. False for an empty box (nothing is drawn).
bool FitTrack(const TrackBox& relativeBox, int32_t width, int32_t height, TrackFit* fit);

}  // namespace route
