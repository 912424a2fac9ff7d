// The height the gradients give along the line: gradient per mille from
// start on, height the height at start.
#pragma once

namespace route {

struct Heights {
    double height = 0, gradient = 0, start = 0;

    double At(double distance) const { return height + (distance - start) * gradient / 1000; }
    // A new gradient from distance on.
    void Change(double distance, double newGradient) {
        height = At(distance);
        start = distance;
        gradient = newGradient;
    }
};

}  // namespace route
