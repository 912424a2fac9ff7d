// Finding one's way along a route: the station jumps and the station list,
// the box of the drawn track (arcs with their extremes) and the fit of the
// whole track to a canvas.
#include "route/CurveRail.h"
#include "route/Stations.h"
#include "route/TrackFit.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"
#include "route/RouteNumbers.h"

namespace {

// One jump query: the distance to jump from, and for each direction whether a station is expected
// and at which whole-number distance.
struct JumpCase {
    double from;
    bool nextFound;
    int32_t next;
    bool previousFound;
    int32_t previous;
};

// Stations at 200, 1500.7 (read as 1500), 900 (out of order) and 2400.
void StationChecks() {
    check::Section(L("station jumps"));
    // Only the sta statements in their three spellings count as stations; the pitch at 0 and the
    // curve at 2600 must be passed over, so from 2400 there is no next station.
    StringValue* data = L("0,.pitch 5;\r\n200,.sta A;\r\n1500.7,.STA B;\r\n900,Track.Sta Z;\r\n2400,.sta C;\r\n2600,.curve 300;");
    // Both jumps are strict and go by distance, not by file order: from 200 the next is 900 and
    // the previous is 0. From 1500.5 the previous is 1500 because 1500.7 was read as 1500. With no
    // station below, the previous jump gives 0 from above 0 and nothing from 0 or below.
    const JumpCase cases[] = {
        {0, true, 200, false, 0},         {100, true, 200, true, 0},      {200, true, 900, true, 0},
        {1000, true, 1500, true, 900},    {1500, true, 2400, true, 900},  {1500.5, true, 2400, true, 1500},
        {2400, false, 0, true, 1500},     {99999, false, 0, true, 2400},  {-5, true, 200, false, 0},
    };
    for (const JumpCase& c : cases) {
        check::Section(route::Join(L("station jumps from "), check::Number(c.from).Get()).Release());
        // d is reset before each call so the distance compared comes from that call and not from
        // the one before.
        int32_t d = -1;
        const bool next = route::NextStationAfter(check::ModelOf(data), c.from, &d);
        check::True(next == c.nextFound, L("a next station"));
        if (next && c.nextFound) check::Equal(d, c.next, L("next station"));
        d = -1;
        const bool previous = route::PreviousStationBefore(check::ModelOf(data), c.from, &d);
        check::True(previous == c.previousFound, L("a previous station"));
        if (previous && c.previousFound) check::Equal(d, c.previous, L("previous station"));
    }
    check::Section(L("station list"));
    const struct {
        int32_t index;
        bool found;
        int32_t distance;
        StringValue* name;
    } list[] = {{0, true, 200, L("A")}, {1, true, 1500, L("B")}, {2, true, 900, L("Z")},
                {3, true, 2400, L("C")}, {4, false, 0, nullptr},   {-1, false, 0, nullptr}};
    for (const auto& c : list) {
        const check::ModelOf model(data);
        // StationAt counts stations in statement order, so index 2 is Z at 900 although it lies
        // before B; indexes 4 and -1 fall outside the four stations and give null.
        const route::Statement* station = route::StationAt(model, c.index);
        check::True((station != nullptr) == c.found, L("station at index"));
        if (station && c.found) {
            check::Equal(station->distance, c.distance, L("its distance"));
            const route::Text name = model.model.ArgumentText(*station, route::kStaStatement).ToText();
            check::SameText(name.Get(), c.name, L("its name"));
        }
    }
    check::Section(L("station jumps without a route"));
    int32_t d = -1;
    check::True(!route::NextStationAfter(check::ModelOf(nullptr), 0, &d), L("no next station in nothing"));
    check::True(!route::PreviousStationBefore(check::ModelOf(nullptr), 0, &d), L("nothing before 0"));
    // With no route the previous jump still gives 0 from any distance above 0, as it does on a
    // route with no station below.
    check::True(route::PreviousStationBefore(check::ModelOf(nullptr), 300, &d) && d == 0, L("0 before 300"));
}

// A computed rail from (0, 0) heading east (direction 0).
route::Object Rail(double radius, double length) {
    route::Object rail = route::NewCurveRail();
    route::CurveRailObject* r = route::AsRail(rail.Get());
    r->radius = radius;
    r->length = length;
    r->startDirection = 0;
    r->startX = r->startY = 0;
    // The vertices are computed from the fields set above, so this call comes after them; the box
    // then reads the computed rail.
    route::CurveRailCalculateVertex(rail.Get());
    return rail;
}

void BoxChecks() {
    const double pi = route::kPi;
    // Sizes follow from the arc: the small bend turns 100 / 1000 = 0.1 rad, so it spans 1000 sin
    // 0.1 = 99.8334 along and 1000 (1 - cos 0.1) = 4.9958 across; pi * 300 is one and a half
    // turns, which covers the whole circle, 200 by 200.
    const struct {
        StringValue* what;
        double radius, length;
        double width, height;
    } cases[] = {
        {L("straight"), 99999999.0, 1000, 1000, 0.005},  // the sag of a radius of 99999999 m
        {L("half turn"), 100, pi * 100, 100, 200},       // the far side only from the arc's extreme
        {L("half turn the other way"), -100, pi * 100, 100, 200},
        {L("quarter turn"), 100, pi * 50, 100, 100},
        {L("more than a turn"), 100, pi * 300, 200, 200},
        {L("a small bend"), 1000, 100, 99.8334, 4.9958},
    };
    for (const auto& c : cases) {
        check::Section(c.what);
        route::Object rail = Rail(c.radius, c.length);
        route::TrackBox box;
        box.AddRail(rail.Get());
        check::True(!box.empty, L("not empty"));
        check::Near(box.maxX - box.minX, c.width, 1e-3, L("width"));
        check::Near(box.maxY - box.minY, c.height, 1e-3, L("height"));
        // The start point (0, 0) must lie in the box, with a small tolerance for rounding.
        check::True(box.minX <= 1e-6 && box.maxX >= -1e-6 && box.minY <= 1e-6 && box.maxY >= -1e-6,
                    L("holds the start point"));
    }
    check::Section(L("track box of a walk"));
    route::WalkInputs in;
    in.startX = 50;
    in.startY = 200;
    // Whatever the heading, a straight line spans its length one way and
    // almost nothing the other.
    auto span = [](const route::TrackBox& b) { return (b.maxX - b.minX) + (b.maxY - b.minY); };
    StringValue* straight = L("0,.curve 0;\r\n1000,.sta A;\r\n1600,.curve 0;\r\n");
    // The box is relative to the start point: it holds the origin although startX is 50, and spans
    // the 1600 metres up to the last statement.
    route::TrackBox whole = route::MeasureTrack(check::ModelOf(straight), in);
    check::Near(span(whole), 1600, 0.02, L("to the last statement"));
    check::True(whole.minX <= 1e-6 && whole.minY <= 1e-6 && whole.maxX >= -1e-6 && whole.maxY >= -1e-6,
                L("from the start point"));
    in.startDistanceText = L("1000");
    // From 1000 only the 600 metres up to 1600 are measured.
    check::Near(span(route::MeasureTrack(check::ModelOf(straight), in)), 600, 0.02, L("only what is drawn from the start distance"));
    in.startDistanceText = nullptr;
    in.curve = false;  // curves still shape the track
    check::Near(span(route::MeasureTrack(check::ModelOf(straight), in)), 1600, 0.02, L("curves shape the track without marks"));
    in.sta = false;    // the station no longer ends a segment
    StringValue* toStation = L("0,.curve 0;\r\n1000,.sta A;\r\n");
    // With sta off, the last statement that counts is the curve at 0, so nothing is measured; with
    // it on, the track reaches the station at 1000.
    check::Near(span(route::MeasureTrack(check::ModelOf(toStation), in)), 0, 0.02, L("a station that is not drawn ends nothing"));
    in.sta = true;
    check::Near(span(route::MeasureTrack(check::ModelOf(toStation), in)), 1000, 0.02, L("a drawn station ends the track"));
    // A half turn spans its radius across and its diameter along.
    route::TrackBox half = route::MeasureTrack(check::ModelOf(L("0,.curve 100;\r\n314,.curve 0;\r\n")), in);
    // 314 is just short of pi * 100, close enough that the span stays within 0.01 of 100 + 200.
    check::Near(span(half), 300, 0.01, L("a half turn reaches its radius"));
    route::TrackBox none = route::MeasureTrack(check::ModelOf(nullptr), in);
    // An empty model gives an empty box, which FitTrack below refuses.
    check::True(none.empty, L("no route, no track"));
}

// Whether every corner of the box lies kFitMargin inside the canvas at the fit.
bool Inside(const route::TrackBox& b, const route::TrackFit& f, int32_t scaleValue, int32_t w, int32_t h) {
    // The margins are 20 pixels on the left and top, and w - 21 is the last pixel column w - 1
    // less 20, so right and bottom are kept 20 clear too.
    const double s = route::ScaleOfSlider(scaleValue);
    return f.startX + s * b.minX >= 20 && f.startX + s * b.maxX <= w - 21 && f.startY + s * b.minY >= 20 &&
           f.startY + s * b.maxY <= h - 21;
}

void FitChecks() {
    const struct {
        double minX, minY, maxX, maxY;
        int32_t width, height;
        int32_t scaleValue;  // worked out by hand: 10^(v/100) * size against the room left
    } cases[] = {
        {0, 0, 1000, 0, 656, 465, -22},        // 615 pixels of room: 0.6026 fits, 0.6166 does not
        {0, -300, 1000, 0, 656, 465, -22},     // 424 pixels of height need only below 1.41
        {0, 0, 1000, 1000, 656, 465, -38},     // 424 pixels: 0.4169 fits, 0.4266 does not
        {-10, -10, -10, -10, 656, 465, 50},    // a point fits at the largest scale
        {0, 0, 10000000, 0, 656, 465, -200},   // nothing fits: the smallest scale, centred
        {0, 0, 10, 10, 30, 30, -200},          // no room at all
    };
    for (const auto& c : cases) {
        check::Section(route::Join(L("fit at "), check::Number(c.scaleValue).Get()).Release());
        route::TrackBox box;
        box.Add(c.minX, c.minY);
        box.Add(c.maxX, c.maxY);
        route::TrackFit fit;
        check::True(route::FitTrack(box, c.width, c.height, &fit), L("a fit"));
        check::Equal(fit.scaleValue, c.scaleValue, L("slider value"));
        const double s = route::ScaleOfSlider(fit.scaleValue);
        // The box's centre must land within half a pixel of the canvas centre at the chosen scale,
        // since the start point is whole pixels.
        check::Near(fit.startX + s * (box.minX + box.maxX) / 2, c.width / 2.0, 0.5, L("centred across"));
        check::Near(fit.startY + s * (box.minY + box.maxY) / 2, c.height / 2.0, 0.5, L("centred down"));
        // At -200 nothing may fit, so only the centring is required there.
        if (c.scaleValue > -200) check::True(Inside(box, fit, fit.scaleValue, c.width, c.height), L("inside"));
        // One slider step closer, centred the same way with rounding, must no longer fit, which
        // shows the chosen value is the largest that does; at 50 there is no step closer.
        if (c.scaleValue < 50) {
            route::TrackFit closer;
            const double s1 = route::ScaleOfSlider(fit.scaleValue + 1);
            closer.startX = int32_t(c.width / 2.0 - s1 * (box.minX + box.maxX) / 2 + 0.5);
            closer.startY = int32_t(c.height / 2.0 - s1 * (box.minY + box.maxY) / 2 + 0.5);
            check::True(!Inside(box, closer, fit.scaleValue + 1, c.width, c.height), L("one step closer is too close"));
        }
    }
    check::Section(L("fit of nothing"));
    route::TrackBox empty;
    route::TrackFit fit;
    // FitTrack reports false for an empty box, and the fit is then not read.
    check::True(!route::FitTrack(empty, 656, 465, &fit), L("an empty box does not fit"));
}

}  // namespace

void NavigationChecks() {
    StationChecks();
    BoxChecks();
    FitChecks();
}
