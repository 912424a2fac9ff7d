/*
 * Runs the walk only to fill a box, then looks for the largest slider value at which the centred
 * box fits a canvas.
 */
#include "route/TrackFit.h"

#include "route/RouteNumbers.h"

namespace route {


TrackBox MeasureTrack(const RouteModel& model, const WalkInputs& in) {
    TrackBox box;
    // The switches stay: every statement they let through ends a segment, so
    // they decide how far the drawn track reaches.
    WalkInputs measure = in;
    measure.box = &box;
    DrawRoute(model, measure);
    if (box.empty) return box;
    const double s = ScaleOfSlider(measure.scaleValue);
    // The walk's box includes the start point in metres (its pixels divided by the scale);
    // subtracting it leaves the box relative to the start.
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
        // Example: width 800, scale 2, box x from -10 to 90. The box centre of 40 m falls at 80
        // px, so startX is 320 and the box spans 300 to 500 px.
        f->startX = NearestInteger(width / 2.0 - s * (box.minX + box.maxX) / 2);
        f->startY = NearestInteger(height / 2.0 - s * (box.minY + box.maxY) / 2);
        return f->startX + s * box.minX >= kFitMargin && f->startX + s * box.maxX <= width - 1 - kFitMargin &&
               f->startY + s * box.minY >= kFitMargin && f->startY + s * box.maxY <= height - 1 - kFitMargin;
    };
    for (int32_t value = kSliderMaximum; value >= kSliderMinimum; --value)
        if (place(value, fit)) return true;
    // When no value fits, the smallest is kept, still centred, and the result is still true.
    place(kSliderMinimum, fit);
    return true;
}

}  // namespace route
