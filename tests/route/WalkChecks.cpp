// The walk of a small route: every segment and mark with its position,
// colour and text; the skip phase; the end of the walk when the text runs
// out; numbers beyond what the walk can hold.
#include "route/CurveRail.h"
#include "route/MapMarks.h"
#include "route/MapShapes.h"
#include "route/RouteWalk.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"
#include "tests/route/ShapeView.h"
#include "route/RouteNumbers.h"

namespace {

using namespace orvane::shape;
using check::D;
using check::I;
using check::Member;

// The track by the closed form, independent of CurveRail.
struct Pose {
    // Fields are x and y in group pixels and heading t in radians. Advance lays an arc in closed
    // form, so expected positions never depend on CurveRail.
    double x, y, t;
    void Advance(double length, double radius) {
        // f is the turn in radians. For 200 m at radius 400 it is 0.5. For 100 m at the straight
        // radius 99999999 it is about 1e-6. A negative radius gives a negative f, so the track
        // bends the other way.
        const double f = length / radius;
        x += radius * (RuntimeSin(t + f) - RuntimeSin(t));
        // At t = 0 with a positive radius the change is radius·(1 − cos f), which is positive, so
        // a positive radius bends towards growing y.
        y += radius * (RuntimeCos(t) - RuntimeCos(t + f));
        t += f;
    }
};

// Tolerance in pixels for positions. Lengths, radii and sizes below are compared with tolerance 0
// instead.
constexpr double kTol = 1e-6;

// Consumes the group's members strictly in order. Each Rail, Line or Label call takes the next
// member, checks its class, then checks its fields. Index tells how many were taken, so a caller
// can confirm that no member went unchecked.
class Expect {
public:
    Expect(ObjectHeader* group, ObjectHeader* measure) : group_(group), measure_(measure) {}
    int32_t Index() const { return i_; }

    void Rail(const Pose& start, double length, double radius) {
        // A member of the wrong class yields null, and its fields are then not read.
        ObjectHeader* o = Next(route::CurveRailClass(), L("a segment"));
        if (!o) return;
        const route::CurveRailObject* r = route::AsRail(o);
        check::Near(r->startX, start.x, kTol, L("segment start x"));
        check::Near(r->startY, start.y, kTol, L("segment start y"));
        // The direction is held to 1e-12, far tighter than positions, because it feeds every later
        // pose.
        check::Near(r->startDirection, start.t, 1e-12, L("segment start direction"));
        check::Near(r->length, length, 0, L("segment length"));
        check::Near(r->radius, radius, 0, L("segment radius"));
        // The expected end comes from the closed form, not from the rail's own arithmetic.
        Pose end = start;
        end.Advance(length, radius);
        check::Near(r->endX, end.x, kTol, L("segment end x"));
        check::Near(r->endY, end.y, kTol, L("segment end y"));
        check::Equal(int32_t(r->borderColor), route::kTrackColor, L("segment colour"));
        // With scaleValue 0 the scale is 1, so the width 1 / scale is exactly 1.
        check::Near(r->borderWidth, 1, 0, L("segment border width 1 / scale"));
    }

    void Line(int32_t color, double x1, double y1, double x2, double y2) {
        ObjectHeader* o = Next(route::SuperFigureShapeClass(), L("a mark line"));
        if (!o) return;
        check::Equal(I(o, kBorderColorAt), color, L("mark line colour"));
        check::Near(D(o, kBorderWidthAt), 0.0001, 0, L("mark line border width"));
        // The walk wraps each mark line in its own figure. Member 0 is therefore the whole line.
        check::Equal(check::MemberCount(o), 1, L("one line per mark figure"));
        ObjectHeader* c = Member(o, 0);
        if (!c) return;
        // The line's coordinates went through Single.
        check::Near(D(c, kXAt), float(x1), 1e-3, L("mark line x1"));
        check::Near(D(c, kYAt), float(y1), 1e-3, L("mark line y1"));
        check::Near(D(c, kCurveX2At), float(x2), 1e-3, L("mark line x2"));
        check::Near(D(c, kCurveY2At), float(y2), 1e-3, L("mark line y2"));
    }

    // x and y before the label's half width is applied: dir is the sign
    // factor of the width (+1, -1 or 0).
    void Label(int32_t color, StringValue* text, double x, double dir, double y, bool bold) {
        ObjectHeader* o = Next(route::StringShapeClass(), L("a label"));
        if (!o) return;
        check::Equal(I(o, kFillColorAt), color, L("label colour"));
        route::Text got = route::Text::Adopt(stringGetter(o, kTextAt));
        check::SameText(got.Get(), text, L("label text"));
        // The width comes from the same measure object the walk was given. With w = 30 and dir =
        // −1, the expected x is x − 15.
        const double w = RuntimeGraphicsStringWidth(measure_, text);
        // A null text may measure 0. Any real text must have a positive width.
        check::True(w > 0 || !text, L("label measured"));
        check::Near(D(o, kXAt), x + w / 2 * dir, kTol, L("label x"));
        check::Near(D(o, kYAt), y, kTol, L("label y"));
        check::Near(D(o, kTextSizeAt), 10, 0, L("label text size 10 / scale"));
        check::Equal(boolGetter(o, kBoldAt) != 0, bold, L("label bold"));
    }

private:
    // i_ advances even when the check fails, so one wrong member does not shift every later
    // expectation. Past the last member, Member returns null and the check reports the shape as
    // missing.
    ObjectHeader* Next(ClassRecord* cls, StringValue* what) {
        ObjectHeader* o = Member(group_, i_++);
        if (!check::True(o && o->classPtr == cls, route::Join(what, L(" expected here")).Get())) return nullptr;
        return o;
    }
    ObjectHeader* group_;
    ObjectHeader* measure_;
    int32_t i_ = 0;
};

// The start point (50, 259) and heading 0 match the Pose every check begins from. Only freeObj is
// switched on here.
route::WalkInputs Inputs(ObjectHeader* measure, StringValue* start) {
    route::WalkInputs in;
    in.freeObj = true;
    in.scaleValue = 0;  // one pixel per metre: group coordinates are pixels
    in.startDistanceText = start;
    in.startDirectionText = L("0");
    in.startX = 50;
    in.startY = 259;
    in.measure = measure;
    return in;
}

// The route mixes statement case (.Curve, .STA, Track.Pitch). Its 400 line has no semicolon. It
// puts a free object 4 m to the side at 500.
StringValue* SmallRoute() {
    return L("0,.sta 始点;\r\n100,.curve 400;0\r\n300,.limit 80;\r\n400,.pitch 10\r\n500,.freeobj 0;1;4;0;\r\n"
             "600,.Curve -200;0\r\n650,Track.Pitch -5;\r\n700,.STA 終点;\r\n");
}

constexpr int32_t kGreen = route::Rgb(0, 255, 0);
constexpr int32_t kCyan = route::Rgb(0, 255, 255);
constexpr int32_t kRed = route::Rgb(255, 0, 0);
constexpr int32_t kDarkRed = route::Rgb(192, 0, 0);
constexpr int32_t kOrange = route::kTrackColor;
constexpr double kPi = route::kPi;

// Returns 0 for 0. A mark exactly on an axis then gets a centred label.
double Sgn(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The tick runs 10 px to one side, then a 30 px bar runs along the heading. At t = 0 the tick ends
// at (x, y + 10), and the name and distance labels sit at y + 20 and y + 30, left-aligned (dir 1).
void Station(Expect& e, const Pose& p, StringValue* name, StringValue* distance) {
    const double a = p.t - kPi / 2;
    const double px = p.x - RuntimeCos(a) * 10, py = p.y - RuntimeSin(a) * 10;
    e.Line(kGreen, p.x, p.y, px, py);
    e.Line(kGreen, px, py, px + RuntimeCos(p.t) * 30, py + RuntimeSin(p.t) * 30);
    e.Label(kGreen, name, px, 1, py + 10, false);
    e.Label(kGreen, distance, px, 1, py + 20, false);
}

// At t = 0, dx = 0 and dy = −7, so the line runs 7 px towards smaller y. The label goes 5 px
// further on the side that dy points to.
void Curve(Expect& e, const Pose& p, StringValue* text) {
    const double a = p.t - kPi / 2, dx = RuntimeCos(a) * 7, dy = RuntimeSin(a) * 7;
    e.Line(kOrange, p.x, p.y, p.x + dx, p.y + dy);
    e.Label(kOrange, text, p.x + dx, Sgn(dx), p.y + dy + 5 + 5 * Sgn(dy), false);
}

// Drawn on the opposite side to a curve mark. The dark red height label sits 8 px below the
// gradient value.
void Gradient(Expect& e, const Pose& p, StringValue* text, StringValue* height) {
    const double a = p.t - kPi / 2, dx = RuntimeCos(a) * 7, dy = RuntimeSin(a) * 7;
    e.Line(kRed, p.x, p.y, p.x - dx, p.y - dy);
    e.Label(kRed, text, p.x - dx, -Sgn(dx), p.y - dy - 10 * Sgn(dy), false);
    e.Label(kDarkRed, height, p.x - dx, -Sgn(dx), p.y - dy + 8 - 10 * Sgn(dy), false);
}

void SmallRouteChecks(ObjectHeader* measure) {
    check::Section(L("walk of a small route"));
    route::WalkInputs in = Inputs(measure, L("0"));
    route::Object group = route::DrawRoute(check::ModelOf(SmallRoute()), in);
    // 30 shapes: 8 rails, 11 mark lines and 11 labels, counted from the calls below.
    check::Equal(check::MemberCount(group.Get()), 30, L("shapes in the group"));
    check::Near(D(group.Get(), kScaleAt), 1, 0, L("group scale"));
    Expect e(group.Get(), measure);
    const double straight = 99999999;
    Pose p{50, 259, 0};
    e.Rail(p, 0, straight);  // closing at the first station
    Station(e, p, L("始点"), L("0"));
    e.Rail(p, 100, straight);
    p.Advance(100, straight);
    Curve(e, p, L("400"));
    e.Rail(p, 200, 400);
    p.Advance(200, 400);
    {
        // The limit mark runs 26 px on the station's side, against the curve mark's 7 px on the
        // other side. Its label is bold.
        const double a = p.t - kPi / 2, dx = -RuntimeCos(a) * 26, dy = -RuntimeSin(a) * 26;
        e.Line(kCyan, p.x, p.y, p.x + dx, p.y + dy);
        e.Label(kCyan, L("80"), p.x + dx, Sgn(dx), p.y + dy + 5 + 5 * Sgn(dy), true);
    }
    e.Rail(p, 100, 400);
    p.Advance(100, 400);
    // The gradient was 0 before 400, so the height there is still 0.00.
    Gradient(e, p, L("10"), L("0.00"));
    e.Rail(p, 100, 400);
    p.Advance(100, 400);
    {
        // The free object's cross centres 4 px from the track, from its offset 4. At t near 0 that
        // is towards smaller y. It is drawn as two 4 px strokes.
        const double b = p.t + kPi / 2, cx = p.x - RuntimeCos(b) * 4, cy = p.y - RuntimeSin(b) * 4;
        e.Line(kRed, cx - 2, cy, cx + 2, cy);
        e.Line(kRed, cx, cy - 2, cx, cy + 2);
    }
    e.Rail(p, 100, 400);
    p.Advance(100, 400);
    Curve(e, p, L("-200"));
    e.Rail(p, 50, -200);
    p.Advance(50, -200);
    Gradient(e, p, L("-5"), L("2.50"));  // 250 m at 10 per mille
    e.Rail(p, 50, -200);
    p.Advance(50, -200);
    Station(e, p, L("終点"), L("700"));
    // Equal to the member count above, so every member was matched by one expectation.
    check::Equal(e.Index(), 30, L("every shape checked"));
}

void SwitchChecks(ObjectHeader* measure) {
    check::Section(L("walk switches"));
    route::WalkInputs in = Inputs(measure, L("0"));
    in.curve = in.pitch = in.limit = in.sta = in.freeObj = false;
    route::Object group = route::DrawRoute(check::ModelOf(SmallRoute()), in);
    // Only the two curves close segments; their marks are off.
    check::Equal(check::MemberCount(group.Get()), 2, L("curves shape the track with every switch off"));
    Expect e(group.Get(), measure);
    Pose p{50, 259, 0};
    e.Rail(p, 100, 99999999);
    p.Advance(100, 99999999);
    e.Rail(p, 500, 400);
}

void SkipChecks(ObjectHeader* measure) {
    check::Section(L("skip phase"));
    route::WalkInputs in = Inputs(measure, L("350"));
    in.freeObj = false;
    route::Object group = route::DrawRoute(check::ModelOf(SmallRoute()), in);
    Expect e(group.Get(), measure);
    // The curve at 100 turned the heading by 100 m of straight; the first
    // drawn segment starts at the start point, from the start distance.
    Pose p{50, 259, 100 / 99999999.0};
    // The limit at 300 lies before the start and is not drawn. The first segment ends at the pitch
    // at 400, 50 m on.
    e.Rail(p, 50, 400);
    p.Advance(50, 400);
    Gradient(e, p, L("10"), L("0.00"));

    check::Section(L("the walk ends when the text runs out"));
    // A start of 100000 lies past the last statement at 700, so the group is returned with no
    // members.
    route::Object beyond = route::DrawRoute(check::ModelOf(SmallRoute()), Inputs(measure, L("100000")));
    check::True(beyond && check::MemberCount(beyond.Get()) == 0, L("start beyond the last statement: empty map"));
    route::Object empty = route::DrawRoute(check::ModelOf(nullptr), Inputs(measure, L("5")));
    check::True(empty && check::MemberCount(empty.Get()) == 0, L("empty route, positive start: empty map"));
    // The last line has no CR LF. A start of 500 still ends the walk with no members rather than
    // reading past the text.
    route::Object tail = route::DrawRoute(check::ModelOf(L("100,.curve 50;0\r\n200,.pitch 3")), Inputs(measure, L("500")));
    check::True(tail && check::MemberCount(tail.Get()) == 0, L("a last line without CR LF ends the skip phase"));
}

// v == v rejects NaN. The bounds reject both infinities and values just short of them.
bool Finite(double v) { return v == v && v < 1e300 && v > -1e300; }

void HugeNumberChecks(ObjectHeader* measure) {
    check::Section(L("numbers beyond the 32-bit range"));
    // "-1e999" and "1e999" overflow a double. Start and heading begin from infinite texts.
    route::WalkInputs in = Inputs(measure, L("-1e999"));
    in.startDirectionText = L("1e999");
    route::Object group = route::DrawRoute(check::ModelOf(
        L("1e999,.curve 1e999;0\r\n-1e999,.pitch 1e999\r\n3e9,.sta 遠方;\r\n4e9,.freeobj 0;1;1e999;0;\r\n"
          "nan,.limit 1e999;\r\n-3e9,.curve -1e999;0\r\n5,.pitch -1e999\r\n")),
        in);
    const int32_t n = check::MemberCount(group.Get());
    check::True(n > 10, L("the map of such a route is drawn"));
    bool finite = true;
    for (int32_t i = 0; i < n; ++i) {
        ObjectHeader* o = Member(group.Get(), i);
        finite = finite && Finite(D(o, kXAt)) && Finite(D(o, kYAt));
        if (o->classPtr == route::CurveRailClass()) {
            const route::CurveRailObject* r = route::AsRail(o);
            finite = finite && Finite(r->length) && Finite(r->radius) && Finite(r->endX) && Finite(r->endY);
            // Lengths stay within the 32-bit unsigned range even though statements lie at ±3e9 and
            // ±1e999.
            finite = finite && r->length <= 4294967295.0 && r->length >= -4294967295.0;
        }
    }
    check::True(finite, L("every position, length and radius is a finite number"));
    // The station at 3e9 shows the saturated distance.
    bool saturated = false;
    for (int32_t i = 0; i < n; ++i) {
        ObjectHeader* o = Member(group.Get(), i);
        if (o->classPtr != route::StringShapeClass()) continue;
        route::Text t = route::Text::Adopt(stringGetter(o, kTextAt));
        route::Text want = route::Text::Adopt(StringStr(2147483647.0));
        // Equal length and a match at position 1 mean the label text is exactly the saturated
        // distance.
        saturated = saturated || (StringLen(t.Get()) == StringLen(want.Get()) && StringInStrB(1, t.Get(), want.Get()) == 1);
    }
    check::True(saturated, L("a distance of 3e9 saturates at 2147483647"));
}

// A walk's memo says "same" only for the very route text with every input
// as it was; any one input changed, or an equal text that is another
// string, is another walk.
void WalkMemoChecks() {
    check::Section(L("the memo of a walk"));
    // data and equalData hold equal characters but are two strings. The memo tells them apart.
    const route::Text data = route::Join(L("0,.curve 400"), L(",.pitch 10"));
    const route::Text equalData = route::Join(L("0,.curve 400"), L(",.pitch 10"));
    route::WalkInputs in;
    in.startDistanceText = L("100");
    in.startDirectionText = L("45");
    in.startY = 232;
    const route::WalkMemo memo(data.Get(), in);
    check::True(memo.Same(data.Get(), in), L("the same inputs"));
    route::WalkInputs sameTexts = in;
    const route::Text distance = route::Join(L("10"), L("0"));
    sameTexts.startDistanceText = distance.Get();
    check::True(memo.Same(data.Get(), sameTexts), L("an equal start distance in another string"));
    // A default memo remembers no walk, so nothing matches it.
    check::True(!route::WalkMemo().Same(data.Get(), in), L("no walk remembered"));
    check::True(!memo.Same(equalData.Get(), in), L("an equal route text that is another string"));
    check::True(!memo.Same(nullptr, in), L("no route"));
    struct Change {
        StringValue* what;
        void (*apply)(route::WalkInputs&);
    };
    // Each entry changes one input of a copy of in. Flipping a switch, nudging a number or
    // swapping a text must each make the memo report a different walk.
    const Change changes[] = {
        {L("Curve"), [](route::WalkInputs& c) { c.curve = !c.curve; }},
        {L("Pitch"), [](route::WalkInputs& c) { c.pitch = !c.pitch; }},
        {L("Limit"), [](route::WalkInputs& c) { c.limit = !c.limit; }},
        {L("Sta"), [](route::WalkInputs& c) { c.sta = !c.sta; }},
        {L("FreeObj"), [](route::WalkInputs& c) { c.freeObj = !c.freeObj; }},
        {L("the scale"), [](route::WalkInputs& c) { c.scaleValue += 1; }},
        {L("the start x"), [](route::WalkInputs& c) { c.startX += 1; }},
        {L("the start y"), [](route::WalkInputs& c) { c.startY -= 1; }},
        {L("the start distance"), [](route::WalkInputs& c) { c.startDistanceText = L("1000"); }},
        {L("the start direction"), [](route::WalkInputs& c) { c.startDirectionText = L("-45"); }},
        {L("no start direction"), [](route::WalkInputs& c) { c.startDirectionText = nullptr; }},
    };
    for (const Change& change : changes) {
        route::WalkInputs other = in;
        change.apply(other);
        check::True(!memo.Same(data.Get(), other), change.what);
    }
}

}  // namespace

// The checks run one after another on fresh groups. measure is needed for the label widths; the
// memo checks draw nothing.
void WalkChecks(ObjectHeader* measure) {
    SmallRouteChecks(measure);
    SwitchChecks(measure);
    SkipChecks(measure);
    HugeNumberChecks(measure);
    WalkMemoChecks();
}
