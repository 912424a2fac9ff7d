// The track point under a point of the map: worked-out points of a small
// route (straights, arcs both ways, ends, a point where two segments meet,
// gradients with and without the Pitch marks), and the grid against looking
// at every segment on generated routes.
#include "route/RouteWalk.h"
#include "route/TrackIndex.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteChecks.h"
#include "tests/route/RouteGenerator.h"
#include "route/RouteNumbers.h"

namespace {

constexpr double kReach = 6;

// The index of a walk at one pixel per metre from (0, 0), heading east.
void IndexOf(StringValue* data, bool pitch, ObjectHeader* measure, route::TrackIndex* index) {
    route::WalkInputs in;
    in.scaleValue = 0;
    in.startX = in.startY = 0;
    in.pitch = pitch;
    in.measure = measure;
    in.index = index;
    route::DrawRoute(check::ModelOf(data), in);
    index->Finish(kReach);
}

// A point at an angle about a centre.
void Around(double cx, double cy, double r, double angle, double* x, double* y) {
    *x = cx + r * RuntimeCos(angle);
    *y = cy + r * RuntimeSin(angle);
}

void WorkedOutPoints(ObjectHeader* measure) {
    // East 600 m, a right-hand curve of 400 m to 1900 (its centre 400 m
    // south of 600 m, y growing southwards), a left-hand one of 250 m to 2900,
    // then straight to 3500.
    StringValue* data = L("0,.pitch 5;,.limit 60;\r\n200,.sta A;\r\n600,.curve 400;\r\n1000,.pitch -3;\r\n"
                          "1500,.sta B;\r\n1900,.curve -250;\r\n2400,.sta C;\r\n2900,.curve 0;\r\n3500,.sta D;\r\n");
    const double pi = route::kPi;
    double curveX, curveY, beyondX, beyondY, insideX, insideY;
    Around(600, 400, 402, -pi / 2 + 450.0 / 400, &curveX, &curveY);      // 2 m outside the curve at 1050
    Around(600, 400, 396.5, -pi / 2 + 100.0 / 400, &insideX, &insideY);  // 3.5 m inside it at 700
    Around(600, 400, 400, -pi / 2 - 300.0 / 400, &beyondX, &beyondY);    // on the circle, before the curve begins
    const struct {
        StringValue* what;
        double x, y;
        bool found;
        double distance, radius, gradient, offset;
    } cases[] = {
        {L("on the first straight"), 100, 0, true, 100, 0, 5, 0},
        {L("beside it"), 100, 3, true, 100, 0, 5, 3},
        {L("beside it the other side"), 350, -5.5, true, 350, 0, 5, 5.5},
        {L("too far from it"), 100, 7, false, 0, 0, 0, 0},
        {L("before the start"), -4, 0, true, 0, 0, 5, 4},
        {L("where the straight meets the curve"), 600, 0, true, 600, 400, 5, 0},
        {L("outside the curve"), curveX, curveY, true, 1050, 400, -3, 2},
        {L("inside the curve"), insideX, insideY, true, 700, 400, 5, 3.5},
        {L("the curve's centre"), 600, 400, false, 0, 0, 0, 0},
        {L("on the circle beyond the curve"), beyondX, beyondY, false, 0, 0, 0, 0},
    };
    for (int32_t pitch = 0; pitch <= 1; ++pitch) {
        route::TrackIndex index;
        IndexOf(data, pitch != 0, measure, &index);
        check::True(index.SegmentCount() > 0, L("segments"));
        for (const auto& c : cases) {
            check::Section(route::Join(pitch ? L("track point with pitch marks: ") : L("track point: "), c.what).Release());
            route::TrackPoint p;
            const bool found = index.Nearest(c.x, c.y, kReach, &p);
            check::True(found == c.found, L("found"));
            if (!found || !c.found) continue;
            // Within millimetres: the straight is drawn as an arc of
            // 99999999 m, which sags 1.8 mm over its 600 m.
            check::Near(p.distance, c.distance, 0.01, L("distance"));
            check::Near(p.radius, c.radius, 1e-9, L("radius"));
            check::Near(p.gradient, c.gradient, 1e-9, L("gradient"));
            check::Near(p.offset, c.offset, 0.01, L("offset"));
        }
    }
    check::Section(L("track point of a route drawn from 1500"));
    route::TrackIndex index;
    route::WalkInputs in;
    in.scaleValue = 0;
    in.startX = in.startY = 0;
    in.startDistanceText = L("1500");
    in.measure = measure;
    in.index = &index;
    route::DrawRoute(check::ModelOf(data), in);
    index.Finish(kReach);
    route::TrackPoint p;
    check::True(index.Nearest(0, 0, kReach, &p), L("the start point"));
    check::Near(p.distance, 1500, 1e-6, L("the start distance"));
    check::Near(p.radius, 400, 1e-9, L("the curve drawn from there"));
    check::Near(p.gradient, -3, 1e-9, L("the gradient set before the start distance"));
    check::Section(L("track point of nothing"));
    route::TrackIndex empty;
    empty.Finish(kReach);
    check::True(!empty.Nearest(0, 0, kReach, &p), L("no track, no point"));
}

void GridAgainstSearch(ObjectHeader* measure, uint32_t seed, int32_t statements, double reach) {
    check::Section(route::Join(L("track point grid against search, seed "), check::Number(seed).Get()).Release());
    route::Text data = generator::GeneratedRouteData(seed, statements);
    route::TrackIndex index;
    route::WalkInputs in;
    in.scaleValue = 0;
    in.measure = measure;
    in.index = &index;
    route::DrawRoute(check::ModelOf(data.Get()), in);
    index.Finish(reach);
    check::True(index.SegmentCount() > statements / 10, L("many segments"));
    // Points near the track (a track point found from anywhere, moved a
    // little) and anywhere.
    generator::UnitSteps steps{seed};
    int32_t near = 0, mismatches = 0;
    for (int32_t k = 0; k < 2000; ++k) {
        double x = (steps.Next() - 0.5) * 40000, y = (steps.Next() - 0.5) * 40000;
        route::TrackPoint anywhere;
        if (k % 3 != 0 && index.NearestBySearch(x, y, 1e12, &anywhere)) {
            x = anywhere.x + (steps.Next() - 0.5) * 3 * reach;
            y = anywhere.y + (steps.Next() - 0.5) * 3 * reach;
        }
        route::TrackPoint a, b;
        const bool byGrid = index.Nearest(x, y, reach, &a), bySearch = index.NearestBySearch(x, y, reach, &b);
        near += bySearch ? 1 : 0;
        if (byGrid != bySearch ||
            (byGrid && (a.distance != b.distance || a.offset != b.offset || a.radius != b.radius || a.gradient != b.gradient)))
            ++mismatches;
    }
    check::Equal(mismatches, 0, L("the grid finds what the search finds"));
    check::True(near > 600, L("most points near the track"));
}

}  // namespace

void TrackIndexChecks(ObjectHeader* measure) {
    WorkedOutPoints(measure);
    GridAgainstSearch(measure, 11, 3000, kReach);
    GridAgainstSearch(measure, 12, 3000, 0.5);
    GridAgainstSearch(measure, 13, 3000, 200);
}
