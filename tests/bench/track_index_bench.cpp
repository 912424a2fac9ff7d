// The position under the pointer (a module): on generated routes of 5,000,
// 50,000 and 200,000 statements, the walk with and without the index of the
// track beside it, the index's memory per statement, and the time of one
// nearest-point question through the grid against looking at every segment,
// measured in the same run.
//   TrackIndexBench.exe
#include "route/MapView.h"
#include "route/RouteWalk.h"
#include "route/TrackIndex.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteGenerator.h"

namespace {

using check::Put;
using check::PutNumber;

int32_t Run() {
    route::Object canvas = route::Object::Adopt(newPicture(656, 465, 32));
    route::Object measure = route::Object::Adopt(pictureGraphicsGetter(canvas.Get(), 0));
    route::UseLabelFont(measure.Get());
    const double scale = route::ScaleOfSlider(-100), reach = 6 / scale;
    Put(L("statements  walk ms  walk+index ms  (ratio, of it the cells)  index bytes/statement  grid us/question  search us/question  (ratio)  found\n"));
    const int32_t sizes[3] = {5000, 50000, 200000};
    for (int32_t k = 0; k < 3; ++k) {
        const route::Text data = generator::GeneratedRouteData(uint32_t(21 + k), sizes[k]);
        const check::ModelOf model(data.Get());
        route::WalkInputs in;
        in.startY = 259;
        in.measure = measure.Get();
        double t0 = RuntimeMilliseconds();
        { route::Object group = route::DrawRoute(model, in); }
        double t1 = RuntimeMilliseconds();
        route::TrackIndex index;
        in.index = &index;
        const double before = RuntimeMemoryInUse(0);
        route::Object group = route::DrawRoute(model, in);
        double t2 = RuntimeMilliseconds();
        index.Finish(reach);
        double t2b = RuntimeMilliseconds();
        group = route::Object();
        const double bytes = RuntimeMemoryInUse(0) - before;
        const double withIndex = t2b - t1, without = t1 - t0, cells = t2b - t2;
        // Questions near the track (points found from anywhere, moved a few
        // metres) as a pointer resting on the map asks them.
        generator::UnitSteps lcg{uint32_t(k + 1)};
        const int32_t questions = 20000, searched = 20;
        route::TrackPoint p;
        double xs[64], ys[64];
        for (int32_t i = 0; i < 64; ++i) {
            const double x = (lcg.Next() - 0.5) * 200000, y = (lcg.Next() - 0.5) * 200000;
            const bool onTrack = index.NearestBySearch(x, y, 1e12, &p);
            xs[i] = onTrack ? p.x + (lcg.Next() - 0.5) * reach : x;
            ys[i] = onTrack ? p.y : y;
        }
        int32_t found = 0;
        double t3 = RuntimeMilliseconds();
        for (int32_t i = 0; i < questions; ++i) found += index.Nearest(xs[i & 63], ys[i & 63], reach, &p) ? 1 : 0;
        double t4 = RuntimeMilliseconds();
        for (int32_t i = 0; i < searched; ++i) index.NearestBySearch(xs[i & 63], ys[i & 63], reach, &p);
        double t5 = RuntimeMilliseconds();
        const double grid = 1000 * (t4 - t3) / questions, search = 1000 * (t5 - t4) / searched;
        PutNumber(sizes[k], L("0"));
        Put(L("  "));
        PutNumber(without, L("0.0"));
        Put(L("  "));
        PutNumber(withIndex, L("0.0"));
        Put(L("  ("));
        PutNumber(without > 0 ? withIndex / without : 0, L("0.00"));
        Put(L(", cells "));
        PutNumber(cells, L("0.0"));
        Put(L(" ms)  "));
        PutNumber(bytes / sizes[k], L("0.0"));
        Put(L("  "));
        PutNumber(grid, L("0.00"));
        Put(L("  "));
        PutNumber(search, L("0.0"));
        Put(L("  ("));
        PutNumber(grid > 0 ? search / grid : 0, L("0"));
        Put(L(")  "));
        PutNumber(100.0 * found / questions, L("0"));
        Put(L("%\n"));
    }
    return 0;
}

}  // namespace

extern "C" int OrvaneModuleEntry() {
    RuntimeInit();
    RuntimeSetExitCode(Run());
    RuntimeExit();
    return 0;
}
