// Numbers as the route code keeps them: what is read from a file is kept
// sane, distances are whole metres in the 32-bit range, pi is the route
// code's own value, and a line whose first field holds a number begins a
// distance.
#pragma once

#include "route/RouteText.h"

namespace route {

// The value of pi of the route code (slightly below the double nearest to pi).
constexpr double kPi = 3.14159265358979;

// The largest magnitude a number read from a route keeps: the 32-bit range.
constexpr double kNumberLimit = 2147483647.0;

// NaN is 0; infinities and larger magnitudes saturate at kNumberLimit.
double SaneNumber(double v);
// What StringVal reads from the text, as a sane number.
inline double ReadSaneNumber(const TextView& v) { return SaneNumber(orvane::ReadNumber(v)); }
// Truncated toward zero into the 32-bit range; NaN is 0.
int32_t SaturatedInteger(double v);
// Rounded to the nearest integer (halves away from zero), saturated into
// the 32-bit range.
inline int32_t NearestInteger(double v) { return SaturatedInteger(v < 0 ? v - 0.5 : v + 0.5); }

// Whether the text holds a number: it reads as a number other than 0, or it
// holds the digit 0 ("0", "00", "0.0"); in *value what StringVal reads from
// it. A file line whose first field holds a number is a distance line.
bool ReadsAsNumber(const TextView& text, double* value);

}  // namespace route
