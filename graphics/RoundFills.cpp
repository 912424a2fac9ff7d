#include "graphics/RoundFills.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr int32_t kMostStepsPerQuarter = 64;

int32_t Smaller(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Magnitude(int32_t v) { return v >= 0 ? v : v == INT32_MIN ? INT32_MAX : -v; }

// The shape as a polygon through the four quarter ellipses of its corners,
// on the centres of its outermost pixels, drawn with the selected pen and
// brush. Every quarter takes the same offsets from its edges, rounded once,
// so that the shape stays mirrored both ways.
void PolygonShape(HDC hdc, const RECT& r, int32_t ew, int32_t eh) {
    const LONG left = r.left, top = r.top, right = r.right - 1, bottom = r.bottom - 1;
    const double rx = (ew - 1) / 2.0, ry = (eh - 1) / 2.0;
    int32_t steps = (ew + eh) / 4;
    if (steps < 2) steps = 2;
    if (steps > kMostStepsPerQuarter) steps = kMostStepsPerQuarter;
    // From the side edge (ex) and from the top or bottom edge (ey), turning
    // from the middle of a side (i = 0) to the middle of the top or bottom.
    LONG ex[kMostStepsPerQuarter + 1], ey[kMostStepsPerQuarter + 1];
    for (int32_t i = 0; i <= steps; ++i) {
        const double a = double(i) / steps * kHalfPi;
        ex[i] = LONG(std::lround(rx * (1 - std::cos(a))));
        ey[i] = LONG(std::lround(ry * (1 - std::sin(a))));
    }
    POINT points[4 * (kMostStepsPerQuarter + 1)];
    int32_t n = 0;
    for (int32_t i = 0; i <= steps; ++i) points[n++] = POINT{right - ex[i], bottom - ey[i]};
    for (int32_t i = steps; i >= 0; --i) points[n++] = POINT{left + ex[i], bottom - ey[i]};
    for (int32_t i = 0; i <= steps; ++i) points[n++] = POINT{left + ex[i], top + ey[i]};
    for (int32_t i = steps; i >= 0; --i) points[n++] = POINT{right - ex[i], top + ey[i]};
    Polygon(hdc, points, n);
}

void Fill(HDC hdc, const RECT& r, bool ellipse, int32_t ellipseWidth, int32_t ellipseHeight) {
    RECT box = r;
    if (box.left > box.right) std::swap(box.left, box.right);
    if (box.top > box.bottom) std::swap(box.top, box.bottom);
    const int32_t width = box.right - box.left, height = box.bottom - box.top;
    const int32_t ew = ellipse ? width : Smaller(width, Magnitude(ellipseWidth));
    const int32_t eh = ellipse ? height : Smaller(height, Magnitude(ellipseHeight));
    if (RoundFillNeedsOwnInside(ew, eh)) {
        PolygonShape(hdc, box, ew, eh);
        return;
    }
    if (ellipse) Ellipse(hdc, r.left, r.top, r.right, r.bottom);
    else RoundRect(hdc, r.left, r.top, r.right, r.bottom, ellipseWidth, ellipseHeight);
}

}  // namespace

bool RoundFillNeedsOwnInside(int32_t ellipseWidth, int32_t ellipseHeight) {
    // Corners two pixels wide or less are drawn as a plain rectangle.
    return ellipseWidth > 2 && int64_t(ellipseHeight) >= 2 * int64_t(ellipseWidth);
}

void FillEllipseShape(HDC hdc, const RECT& r) { Fill(hdc, r, true, 0, 0); }

void FillRoundRectShape(HDC hdc, const RECT& r, int32_t ellipseWidth, int32_t ellipseHeight) {
    Fill(hdc, r, false, ellipseWidth, ellipseHeight);
}
