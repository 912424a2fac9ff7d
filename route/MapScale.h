// The map's scale: the slider's range and first value, and the pixels per
// metre a slider value stands for.
#pragma once

#include "orvane/exports.h"

namespace route {

constexpr int32_t kSliderMinimum = -200, kSliderMaximum = 50, kSliderDefault = -100;

// 10 to the power (value / 100) pixels per metre.
inline double ScaleOfSlider(int32_t value) { return RuntimePow(10, double(value) / 100); }

}  // namespace route
