#include "route/TrackFit.h"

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

TrackBox MeasureTrack(const RouteModel& model, const WalkInputs& in) {
    TrackBox box;
    // The switches stay: every statement they let through ends a segment, so
    // they decide how far the drawn track reaches.
    WalkInputs measure = in;
    measure.box = &box;
    DrawRoute(model, measure);
    if (box.empty) return box;
    const double s = ScaleOfSlider(measure.scaleValue);
    const double x0 = measure.startX / s, y0 = measure.startY / s;
    box.minX -= x0;
    box.maxX -= x0;
    box.minY -= y0;
    box.maxY -= y0;
    return box;
}

bool FitTrack(const TrackBox& box, int32_t width, int32_t height, TrackFit* fit) {
    if (box.empty) return false;
    auto place = [&](int32_t value, TrackFit* f) {
        const double s = ScaleOfSlider(value);
        f->scaleValue = value;
        f->startX = NearestInteger(width / 2.0 - s * (box.minX + box.maxX) / 2);
        f->startY = NearestInteger(height / 2.0 - s * (box.minY + box.maxY) / 2);
        return f->startX + s * box.minX >= kFitMargin && f->startX + s * box.maxX <= width - 1 - kFitMargin &&
               f->startY + s * box.minY >= kFitMargin && f->startY + s * box.maxY <= height - 1 - kFitMargin;
    };
    for (int32_t value = kSliderMaximum; value >= kSliderMinimum; --value)
        if (place(value, fit)) return true;
    place(kSliderMinimum, fit);
    return true;
}

}  // namespace route
