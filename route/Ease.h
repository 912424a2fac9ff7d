// A value that changes gradually along the line between two control points
// of the newer map grammar: a curvature (1/m) in a transition curve, a
// gradient (per mille) in a vertical transition. Linear: the value linear in
// distance (a clothoid for curvature); half-sine: start + (end - start) *
// (1 - cos(pi t)) / 2, t the share of the way.
#pragma once

#include "orvane/exports.h"

namespace route {

struct Ease {
    enum Shape : int32_t { kLinear = 0, kHalfSine = 1 };

    double from = 0, to = 0;      // distances of the two points
    double start = 0, end = 0;    // the value at each
    int32_t shape = kLinear;
    int32_t unused = 0;

    double Length() const { return to - from; }
    // The value at distance d (held at the ends beyond them).
    double At(double d) const;
    // The integral of the value from distance a to b (a, b within the ease):
    // the turn of the heading over a transition curve, or a thousand times
    // the rise over a vertical transition.
    double Integral(double a, double b) const;

private:
    double Share(double d) const;
    double Primitive(double d) const;  // integral from `from` to d
};
static_assert(sizeof(Ease) == 40, "an ease is kept per transition");

}  // namespace route
