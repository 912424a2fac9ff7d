#include "route/TrackBox.h"

#include "route/CurveRail.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

bool Finite(double v) { return v == v && v - v == 0; }

// The smallest integer not below v, for |v| well inside the 32-bit range.
int32_t Ceiling(double v) {
    int32_t t = int32_t(v);
    return double(t) < v ? t + 1 : t;
}

}  // namespace

void TrackBox::Add(double x, double y) {
    if (!Finite(x) || !Finite(y)) return;
    if (empty) {
        minX = maxX = x;
        minY = maxY = y;
        empty = false;
        return;
    }
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
}

void TrackBox::AddRail(ObjectHeader* rail) {
    const CurveRailObject* r = AsRail(rail);
    const double radius = r->radius, from = r->startAngle, sweep = r->arcAngle;
    auto at = [&](double t) { Add(r->x + radius * RuntimeCos(t), r->y + radius * RuntimeSin(t)); };
    at(from);
    at(from + sweep);
    if (!Finite(from) || !Finite(sweep)) return;
    const double quarter = kPi / 2;
    if (sweep >= 4 * quarter || sweep <= -4 * quarter) {
        for (int32_t k = 0; k < 4; ++k) at(k * quarter);
        return;
    }
    // The quarter angles inside the sweep are where x or y turn: at most four.
    const double low = sweep < 0 ? from + sweep : from, high = sweep < 0 ? from : from + sweep;
    if (low < -1e6 || high > 1e6) return;
    for (int32_t k = Ceiling(low / quarter); double(k) * quarter <= high; ++k) at(k * quarter);
}

}  // namespace route
