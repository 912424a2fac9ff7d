/*
 * Clamps doubles read from route files into the 32-bit range, with NaN as 0, and tells numeric
 * text from text that merely reads as 0.
 */
#include "route/RouteNumbers.h"

namespace route {

double SaneNumber(double v) {
    // v != v holds only for NaN.
    if (v != v) return 0;
    if (v > kNumberLimit) return kNumberLimit;
    if (v < -kNumberLimit) return -kNumberLimit;
    return v;
}

int32_t SaturatedInteger(double v) {
    if (v != v) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int32_t(v);
}

bool ReadsAsNumber(const TextView& text, double* value) {
    *value = orvane::ReadNumber(text);
    return *value != 0 || text.Find('0') >= 0;
}

}  // namespace route
