/*
 * Evaluates an ease from t, the share of the way clamped to 0..1. At maps t through the shape, and
 * Integral subtracts two closed-form primitives of that curve, scaled by the length.
 */
#include "route/Ease.h"

#include "route/RouteNumbers.h"

namespace route {

double Ease::Share(double d) const {
    const double length = Length();
    // A zero, negative or NaN length makes a step: 0 before from, 1 at or after it.
    if (!(length > 0)) return d < from ? 0 : 1;
    const double t = (d - from) / length;
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

double Ease::At(double d) const {
    const double t = Share(d);
    const double f = shape == kHalfSine ? (1 - RuntimeCos(kPi * t)) / 2 : t;
    return start + (end - start) * f;
}

double Ease::Primitive(double d) const {
    const double length = Length();
    if (!(length > 0)) return 0;
    const double t = Share(d);
    // Integral of f over [0, t] in units of the length.
    const double f = shape == kHalfSine ? (t - RuntimeSin(kPi * t) / kPi) / 2 : t * t / 2;
    return (start * t + (end - start) * f) * length;
}

double Ease::Integral(double a, double b) const { return Primitive(b) - Primitive(a); }

}  // namespace route
