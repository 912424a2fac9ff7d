#include "route/GradientProfile.h"

#include "orvane/literal.h"

#include "route/MapShapes.h"
#include "route/MapView.h"
#include "route/RouteText.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

// Below the plot: three rows of station labels.
constexpr int32_t kLeft = 40, kRight = 20, kTop = 24, kBottom = 64;
constexpr int32_t kAxisColor = Rgb(128, 128, 128);

class Plot {
public:
    Plot(double d0, double d1, double h0, double h1, int32_t width, int32_t height)
        : d0_(d0), dSpan_(d1 > d0 ? d1 - d0 : 1), h0_(h0), hSpan_(h1 > h0 ? h1 - h0 : 1), width_(width),
          height_(height) {}
    int32_t X(double d) const { return SaturatedInteger(kLeft + (d - d0_) / dSpan_ * (width_ - kLeft - kRight)); }
    int32_t Y(double h) const {
        return SaturatedInteger(height_ - kBottom - (h - h0_) / hSpan_ * (height_ - kTop - kBottom));
    }

private:
    double d0_, dSpan_, h0_, hSpan_;
    int32_t width_, height_;
};

// A label's place on the picture.
struct Box {
    int32_t left, top, right, bottom;
    bool Touches(const Box& o) const {
        return left <= o.right + 1 && o.left <= right + 1 && top <= o.bottom + 1 && o.top <= bottom + 1;
    }
};

// The labels drawn so far: a new one goes where it touches none of them.
class Placed {
public:
    bool Free(const Box& b) const {
        for (int32_t i = 0; i < boxes_.Count(); ++i)
            if (boxes_[i].Touches(b)) return false;
        return true;
    }
    void Take(const Box& b) { boxes_.Add(b); }

private:
    orvane::Array<Box> boxes_;
};

}  // namespace

Object DrawGradientProfile(const RouteSurvey& survey, int32_t width, int32_t height) {
    Object picture = BlackOut(width, height);
    if (!picture) return picture;
    Object g = Object::Adopt(pictureGraphicsGetter(picture.Get(), 0));
    UseLabelFont(g.Get());
    const double d0 = survey.HasDistances() ? survey.FirstDistance() : 0;
    const double d1 = survey.HasDistances() ? survey.LastDistance() : 0;
    // The height at the end of the route continues the last gradient.
    const int32_t n = survey.PointCount();
    double endHeight = 0;
    if (n > 0) {
        const RouteSurvey::Point& last = survey.PointAt(n - 1);
        Heights after;
        after.height = last.height;
        after.gradient = last.gradient;
        after.start = last.distance;
        endHeight = SaneNumber(after.At(d1));
    }
    double h0 = 0, h1 = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double h = survey.PointAt(i).height;
        if (h < h0) h0 = h;
        if (h > h1) h1 = h;
    }
    if (endHeight < h0) h0 = endHeight;
    if (endHeight > h1) h1 = endHeight;
    const Plot plot(d0, d1, h0, h1, width, height);

    graphicsForeColorSetter(g.Get(), 0, kAxisColor);
    RuntimeGraphicsDrawLine(g.Get(), kLeft, height - kBottom, width - kRight, height - kBottom);
    RuntimeGraphicsDrawLine(g.Get(), kLeft, kTop, kLeft, height - kBottom);

    // The line: from the start at height 0 through every gradient change.
    graphicsForeColorSetter(g.Get(), 0, kTrackColor);
    double d = d0, h = 0;
    for (int32_t i = 0; i <= n; ++i) {
        const double nd = i < n ? survey.PointAt(i).distance : d1;
        const double nh = i < n ? survey.PointAt(i).height : endHeight;
        RuntimeGraphicsDrawLine(g.Get(), plot.X(d), plot.Y(h), plot.X(nd), plot.Y(nh));
        d = nd;
        h = nh;
    }
    // The stations along the bottom: a tick, then "name distance" in the
    // first of the rows where it touches no other label (left out when it
    // fits in none).
    // Rows of the labels' own height: the text size of the map's labels
    // (UseLabelFont) is drawn 11 pixels above its baseline and 2 below.
    constexpr int32_t kStationRows = 3, kAbove = 11, kBelow = 2, kRowStep = kAbove + kBelow + 2;
    Placed placed;
    graphicsForeColorSetter(g.Get(), 0, kStationColor);
    for (int32_t i = 0; i < survey.StationCount(); ++i) {
        const RouteSurvey::Station& s = survey.StationAt(i);
        const int32_t x = plot.X(s.distance);
        RuntimeGraphicsDrawLine(g.Get(), x, kTop, x, height - kBottom + 4);
        orvane::TextBuilder label;
        label.Format(ORVANE_TEXT("{} {}"), s.name, s.distance);
        const Text text = label.Finish();
        const int32_t w = RuntimeGraphicsStringWidth(g.Get(), text.Get());
        // Centred under the tick, inside the picture.
        int32_t left = x - w / 2;
        if (left > width - w) left = width - w;
        if (left < 0) left = 0;
        for (int32_t row = 0; row < kStationRows; ++row) {
            const int32_t baseline = height - kBottom + 18 + row * kRowStep;
            const Box box{left, baseline - kAbove, left + w, baseline + kBelow};
            if (box.bottom >= height || !placed.Free(box)) continue;
            placed.Take(box);
            RuntimeGraphicsDrawString(g.Get(), text.Get(), left, baseline, 0);
            break;
        }
    }
    // The gradient values where they change, left out where they would
    // touch another label.
    graphicsForeColorSetter(g.Get(), 0, kGradientColor);
    for (int32_t i = 0; i < n; ++i) {
        const RouteSurvey::Point& p = survey.PointAt(i);
        if (!p.change) continue;
        Text t = Text::Adopt(StringStr(p.gradient));
        const int32_t x = plot.X(p.distance) + 2, baseline = plot.Y(p.height) - 4;
        const Box box{x, baseline - kAbove, x + RuntimeGraphicsStringWidth(g.Get(), t.Get()), baseline + kBelow};
        if (!placed.Free(box)) continue;
        placed.Take(box);
        RuntimeGraphicsDrawString(g.Get(), t.Get(), x, baseline, 0);
    }
    return picture;
}

}  // namespace route
