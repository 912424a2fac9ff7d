// The own track of the newer map grammar against its geometry integrated
// here in small steps: the curvature of each case written out as a function
// of distance (transitions linear and half-sine, interpolated radii, reverse
// curves, steps and turns), and every drawn segment's ends and middle
// within half a metre of the integrated line.
#include "route/CurveRail.h"
#include "route/MapLayout.h"
#include "route/RouteNumbers.h"
#include "route/RouteWalk.h"
#include "tests/route/MapFiles.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"
#include "tests/route/ShapeView.h"

namespace {

using route::kPi;

constexpr double kTolerance = 0.5;  // metres
constexpr double kStep = 0.01;      // of the integration, metres

struct Point {
    double x, y;
};

// The track integrated from distance 0 (heading 0 at the start point) by
// the midpoint rule in steps of kStep; turns add to the heading at their
// distance.
class Reference {
public:
    Reference(double (*curvature)(double), double turnAt, double turn, Point start)
        : curvature_(curvature), turnAt_(turnAt), turn_(turn), p_(start) {}

    // The point at distance d (d never goes back).
    Point At(double d) {
        while (s_ + kStep <= d) Advance(kStep);
        if (d > s_) Advance(d - s_);
        return p_;
    }

private:
    void Advance(double h) {
        if (!turned_ && s_ + h > turnAt_ && s_ <= turnAt_) {
            // Up to the turn, turn, go on.
            const double before = turnAt_ - s_;
            if (before > 0) Advance(before);
            turned_ = true;
            heading_ += turn_;
            if (h - before > 0) Advance(h - before);
            return;
        }
        const double next = heading_ + h * curvature_(s_ + h / 2);
        const double mid = (heading_ + next) / 2;
        p_.x += h * RuntimeCos(mid);
        p_.y += h * RuntimeSin(mid);
        heading_ = next;
        s_ += h;
    }

    double (*curvature_)(double);
    double turnAt_, turn_;
    Point p_;
    double s_ = 0, heading_ = 0;
    bool turned_ = false;
};

double Linear(double s, double s0, double s1, double k0, double k1) { return k0 + (k1 - k0) * (s - s0) / (s1 - s0); }
double HalfSine(double s, double s0, double s1, double k0, double k1) {
    return k0 + (k1 - k0) * (1 - RuntimeCos(kPi * (s - s0) / (s1 - s0))) / 2;
}

struct GeometryCase {
    StringValue* name;
    StringValue* map;
    double (*curvature)(double);
    double turnAt, turn;  // a turn of the heading at a distance (0 for none)
    double end;           // the route's last statement
};

// The group of the map's shapes, drawn from the start point (0, 0) with
// the start distance given (nil: 0).
route::Object Drawn(StringValue* map, StringValue* startDistance, ObjectHeader* measure) {
    check::MapFiles files;
    files.Add(L("C:\\g\\map.txt"), map);
    route::RouteModel model;
    route::ReadMapLayout(L("C:\\g\\map.txt"), files.Source(), &model);
    route::WalkInputs in;
    in.measure = measure;
    in.startX = 0;
    in.startY = 0;
    in.startDistanceText = startDistance;
    return route::DrawRoute(model, in);
}

void Check(const GeometryCase& c, ObjectHeader* measure) {
    check::Section(route::Join(L("map geometry: "), c.name).Release());
    route::Object group = Drawn(c.map, nullptr, measure);
    Reference reference(c.curvature, c.turnAt, c.turn, Point{0, 0});
    double along = 0, worst = 0;
    int32_t rails = 0;
    for (int32_t i = 0; i < check::MemberCount(group.Get()); ++i) {
        ObjectHeader* o = check::Member(group.Get(), i);
        if (o->classPtr != route::CurveRailClass()) continue;
        const route::CurveRailObject* r = route::AsRail(o);
        ++rails;
        // The segment's start, middle and end against the reference.
        const double half = r->length / 2;
        const double phi = half / r->radius;
        const double t = r->startDirection;
        const Point mid{r->startX + r->radius * (RuntimeSin(t + phi) - RuntimeSin(t)),
                        r->startY + r->radius * (RuntimeCos(t) - RuntimeCos(t + phi))};
        const Point got[3] = {{r->startX, r->startY}, mid, {r->endX, r->endY}};
        const double at[3] = {along, along + half, along + r->length};
        for (int32_t k = 0; k < 3; ++k) {
            const Point want = reference.At(at[k]);
            const double dx = got[k].x - want.x, dy = got[k].y - want.y;
            const double off = RuntimeSqrt(dx * dx + dy * dy);
            if (off > worst) worst = off;
        }
        along += r->length;
    }
    check::True(rails > 0, L("segments drawn"));
    check::Near(along, c.end, 1e-6, L("the track runs to the last statement"));
    check::Near(worst, 0, kTolerance, L("farthest from the integrated line (m)"));
    check::Note(L("  farthest from the integrated line (m): "), check::Number(worst).Get());
}

}  // namespace

void MapGeometryChecks(ObjectHeader* measure) {
    const GeometryCase cases[] = {
        {L("linear transitions into and out of a curve"),
         L("Simulator Map 2.02\n100; Curve.BeginTransition(); 200; Curve.Begin(400); 400; Curve.BeginTransition();\n"
           "500; Curve.End(); 700; Curve.End();"),
         [](double s) {
             if (s < 100) return 0.0;
             if (s < 200) return Linear(s, 100, 200, 0, 1 / 400.0);
             if (s < 400) return 1 / 400.0;
             if (s < 500) return Linear(s, 400, 500, 1 / 400.0, 0);
             return 0.0;
         },
         0, 0, 700},
        {L("half-sine transitions of a reverse curve, with marks inside them"),
         L("Simulator Map 2.02\nCurve.SetFunction(0);\n0; Curve.BeginTransition(); 30; SpeedLimit.Begin(60);\n"
           "80; Curve.Begin(-300); 200; Curve.BeginTransition(); 260; Station['a'].Put(1,-1,1);\n"
           "320; Curve.Begin(250); 400; Curve.BeginTransition(); 450; Curve.End(); 600; Curve.End();"),
         [](double s) {
             if (s < 80) return HalfSine(s, 0, 80, 0, -1 / 300.0);
             if (s < 200) return -1 / 300.0;
             if (s < 320) return HalfSine(s, 200, 320, -1 / 300.0, 1 / 250.0);
             if (s < 400) return 1 / 250.0;
             if (s < 450) return HalfSine(s, 400, 450, 1 / 250.0, 0);
             return 0.0;
         },
         0, 0, 600},
        {L("interpolated radii, an omitted radius keeping the one in force"),
         L("Simulator Map 2.02\n0; Curve.Interpolate(0); 100; Curve.Interpolate(1000); 300; Curve.Interpolate(-600);\n"
           "400; Curve.Interpolate(); 500; Curve.End(); 650; Curve.End();"),
         [](double s) {
             if (s < 100) return Linear(s, 0, 100, 0, 1 / 1000.0);
             if (s < 300) return Linear(s, 100, 300, 1 / 1000.0, -1 / 600.0);
             if (s < 500) return -1 / 600.0;
             return 0.0;
         },
         0, 0, 650},
        {L("steps of Legacy.Curve and Change, a turn, fractional distances"),
         L("Simulator Map 2.02\n0; Legacy.Curve(500, 0); 100.5; Legacy.Turn(0.1); 150.25; Curve.Change(-800);\n"
           "250.75; Legacy.Curve(0, 0); 400; Curve.End();"),
         [](double s) {
             if (s < 150.25) return 1 / 500.0;
             if (s < 250.75) return -1 / 800.0;
             return 0.0;
         },
         100.5, 0.09966865249116204, 400},
        {L("a long, sharp linear transition"),
         L("Simulator Map 2.02\nCurve.SetFunction(1); 0; Curve.BeginTransition(); 400; Curve.Begin(-150); 700; Curve.End();"),
         [](double s) {
             if (s < 400) return Linear(s, 0, 400, 0, -1 / 150.0);
             if (s < 700) return -1 / 150.0;
             return 0.0;
         },
         0, 0, 700},
    };
    for (const GeometryCase& c : cases) Check(c, measure);

    // A start distance works as in the other layouts: nothing is drawn
    // before it, and the track starts at the start point with the heading
    // the curves gave it up to the last curve statement before it (here the
    // transition from 100 to 200 m: 100 m at a mean curvature of 1/800).
    check::Section(L("map geometry: a start distance"));
    route::Object group = Drawn(cases[0].map, L("300"), measure);
    double along = 0;
    const route::CurveRailObject* first = nullptr;
    for (int32_t i = 0; i < check::MemberCount(group.Get()); ++i) {
        ObjectHeader* o = check::Member(group.Get(), i);
        if (o->classPtr != route::CurveRailClass()) continue;
        if (!first) first = route::AsRail(o);
        along += route::AsRail(o)->length;
    }
    check::True(first != nullptr, L("segments drawn"));
    if (first) {
        check::Near(first->startX, 0, 1e-9, L("first segment starts at the start point (x)"));
        check::Near(first->startY, 0, 1e-9, L("first segment starts at the start point (y)"));
        // (a straight is an arc of 99999999 m: its 100 m turn by 1e-6)
        check::Near(first->startDirection, 100 / 800.0, 2e-6, L("with the heading of the last curve statement before it"));
    }
    check::Near(along, 700 - 300, 1e-6, L("drawn from the start distance to the end"));
}
