// The height the gradients give along the line: gradient per mille from
// start on, height the height at start; in a vertical transition (the newer
// map grammar) the gradient changes linearly over the ease.
#pragma once

#include "route/Ease.h"

namespace route {

struct Heights {
    double height = 0, gradient = 0, start = 0;
    Ease ease;
    bool easing = false;

    double At(double distance) const {
        if (!easing || distance <= start) return height + (distance - start) * gradient / 1000;
        const double within = distance < ease.to ? distance : ease.to;
        return height + ease.Integral(start, within) / 1000 + (distance - within) * ease.end / 1000;
    }
    double GradientAt(double distance) const { return easing ? ease.At(distance) : gradient; }
    // A new gradient from distance on.
    void Change(double distance, double newGradient) {
        height = At(distance);
        start = distance;
        gradient = newGradient;
        easing = false;
    }
    // A transition from distance (its start) on.
    void Ease(double distance, const route::Ease& e) {
        height = At(distance);
        start = distance;
        gradient = e.start;
        ease = e;
        easing = true;
    }
};

}  // namespace route
