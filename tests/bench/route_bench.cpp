// Route benchmark (a module): generated Shift_JIS routes of 5,000, 50,000
// and 200,000 statements, analysed, walked and rendered by the fast path
// and by the reference in the same run, with their ratio and the memory the
// normalised text and the shape group take per statement, the time of a left
// drag's redraw (the group drawn again at an offset), the largest route
// written in the map grammar (with its station list) read and walked beside
// it, and beside the fast path what it cannot do without, timed alone in the
// same run.
//   RouteBench.exe WORK-FOLDER\ [REFERENCE-LIMIT]
// One route file read (its layout found, its includes and lists read) and
// walked five times each, the best times on one line
// "route STATEMENTS read MS walk MS":
//   RouteBench.exe --route FILE
#include "route/RouteEncoding.h"
#include "routemap/CommandArguments.h"
#include "route/MapMarks.h"
#include "route/MapShapes.h"
#include "route/MapView.h"
#include "route/RouteReading.h"
#include "route/RouteWalk.h"
#include "tests/route/RouteCheck.h"
#include "tests/route/RouteGenerator.h"
#include "tests/route/RouteReference.h"
#include "tests/route/ShapeView.h"

namespace {

using check::Put;
using check::PutNumber;

struct Timing {
    double analysis = -1, walk = -1, render = -1, drag = -1;
    int32_t shapes = 0;
    int32_t statements = 0;  // of the model (the fast path)
};

route::WalkInputs Inputs(ObjectHeader* measure) {
    route::WalkInputs in;
    in.freeObj = true;
    in.startDistanceText = L("0");
    in.startDirectionText = L("0");
    in.startY = 259;
    in.measure = measure;
    return in;
}

Timing Measure(bool fast, ObjectHeader* file, ObjectHeader* measure, double* bytesPerStatement, int32_t statements,
               route::Object* keep = nullptr) {
    Timing t;
    const double before = RuntimeMemoryInUse(0);
    route::Text data;
    route::RouteModel model;
    double t0 = RuntimeMilliseconds();
    if (fast) route::ReadRoute(file, &model);
    else reference::AnalyzeRouteFile(file, &data);
    double t1 = RuntimeMilliseconds();
    route::WalkInputs in = Inputs(measure);
    route::Object group = fast ? route::DrawRoute(model, in) : reference::DrawRoute(data.Get(), in);
    double t2 = RuntimeMilliseconds();
    if (bytesPerStatement) *bytesPerStatement = (RuntimeMemoryInUse(0) - before) / statements;
    route::Object picture = route::BlackOut(656, 465);
    route::RenderRoute(picture.Get(), group.Get(), 0, 0);
    double t3 = RuntimeMilliseconds();
    // A left drag of the map: the group drawn again, at the offset where the button was let go.
    route::Object dragged = route::BlackOut(656, 465);
    route::RenderRoute(dragged.Get(), group.Get(), -180, 75);
    t.drag = RuntimeMilliseconds() - t3;
    t.analysis = t1 - t0;
    t.walk = t2 - t1;
    t.render = t3 - t2;
    t.shapes = check::MemberCount(group.Get());
    t.statements = model.Count();
    if (keep) *keep = group;
    return t;
}

// The bytes written to the file of that name in the folder; false when they
// cannot be.
bool WriteFile(StringValue* folder, StringValue* name, const route::Text& bytes) {
    route::Text path = route::Join(folder, name);
    void* out = RuntimeOutputFileCreate(path.Get());
    return out && RuntimeOutputFileWrite(out, bytes.Bytes(), bytes.Length()) && RuntimeOutputFileClose(out, 1);
}

// --route FILE: read and walked five times each (the walk with the default
// inputs and the canvas's measure), the best of each.
int32_t RunRoute(StringValue* path, ObjectHeader* measure) {
    route::Text full = route::AbsolutePath(path);
    route::Object file = route::Object::Adopt(RuntimeGetFolderItem(full.Get()));
    if (!file || !fileExistsGetter(file.Get(), 0) || fileDirectoryGetter(file.Get(), 0)) {
        RuntimeStdErrWrite(L("cannot read the route file\n"));
        return 3;
    }
    constexpr int32_t kRounds = 5;
    double read = -1, walk = -1;
    route::RouteModel model;
    for (int32_t i = 0; i < kRounds; ++i) {
        route::RouteModel fresh;
        const double t0 = RuntimeMilliseconds();
        if (route::ReadRoute(file.Get(), &fresh) != route::AnalysisOutcome::kDone) {
            RuntimeStdErrWrite(L("cannot read the route file\n"));
            return 3;
        }
        const double t1 = RuntimeMilliseconds();
        if (read < 0 || t1 - t0 < read) read = t1 - t0;
        model.Swap(fresh);
    }
    for (int32_t i = 0; i < kRounds; ++i) {
        route::WalkInputs in;
        in.measure = measure;
        const double t0 = RuntimeMilliseconds();
        route::Object group = route::DrawRoute(model, in);
        const double t1 = RuntimeMilliseconds();
        if (walk < 0 || t1 - t0 < walk) walk = t1 - t0;
    }
    Put(L("route "));
    PutNumber(model.Count(), L("0"));
    Put(L(" read "));
    PutNumber(read, L("0.0"));
    Put(L(" walk "));
    PutNumber(walk, L("0.0"));
    Put(L("\n"));
    return 0;
}

// What analysis and walk cannot do without, timed alone on the same route:
// the file's lines read and converted; the walk's shapes made again (the
// same classes, each figure's lines, each label's text) and grouped and
// scaled; every label's width measured by the font engine, one call each.
struct Floors {
    double lines = 0, shapes = 0, widths = 0;
    int32_t labels = 0;
};

__attribute__((noinline)) Floors MeasureFloors(ObjectHeader* file, ObjectHeader* measure, ObjectHeader* walked) {
    using namespace orvane::shape;
    Floors f;
    double t0 = RuntimeMilliseconds();
    {
        route::Object converter = route::ShiftJisToUtf8();
        route::Object stream = route::Object::Adopt(FolderItemOpenTextFile(file));
        if (stream) {
            do {
                route::Text raw = route::Text::Adopt(TextInputStreamReadLine(stream.Get(), nullptr));
                route::Text line = route::Text::Adopt(textConverterConvert(converter.Get(), raw.Get()));
            } while (!TextInputStreamEOF(stream.Get(), 0));
            TextInputStreamClose(stream.Get());
        }
    }
    double t1 = RuntimeMilliseconds();
    const int32_t n = check::MemberCount(walked);
    ClassRecord* const figure = route::SuperFigureShapeClass();
    ClassRecord* const label = route::StringShapeClass();
    route::Object group = route::NewGroup();  // released after the timing: the walk does not free its group
    {
        for (int32_t i = 0; i < n; ++i) {
            ObjectHeader* m = check::Member(walked, i);
            route::Object o = route::Object::Adopt(RuntimeNewObject(m->classPtr));
            if (m->classPtr == figure) {
                for (int32_t k = 0; k < check::MemberCount(m); ++k) {
                    ObjectHeader* c = check::Member(m, k);
                    FigureShapeAddLine(o.Get(), float(check::D(c, kXAt)), float(check::D(c, kYAt)),
                                       float(check::D(c, kCurveX2At)), float(check::D(c, kCurveY2At)));
                }
            } else if (m->classPtr == label) {
                stringSetter(o.Get(), kTextAt, reinterpret_cast<StringValue*>(check::I(m, kTextAt)));
            }
            Group2DAppend(group.Get(), o.Get());
            route::GrowGeometrically(group.Get());
        }
        route::SetDouble(group.Get(), kScaleAt, check::D(walked, kScaleAt));
    }
    double t2 = RuntimeMilliseconds();
    for (int32_t i = 0; i < n; ++i) {
        ObjectHeader* m = check::Member(walked, i);
        if (m->classPtr != label) continue;
        RuntimeGraphicsStringWidth(measure, reinterpret_cast<StringValue*>(check::I(m, kTextAt)));
        ++f.labels;
    }
    double t3 = RuntimeMilliseconds();
    group = route::Object();
    f.lines = t1 - t0;
    f.shapes = t2 - t1;
    f.widths = t3 - t2;
    return f;
}

int32_t Run() {
    route::CommandArguments args;
    route::Text line = route::Text::Adopt(SystemGetCommandLine());
    if (!args.Parse(line.Get()) || args.Count() < 1) {
        RuntimeStdErrWrite(L("usage: RouteBench.exe WORK-FOLDER\\ [REFERENCE-LIMIT] | --route FILE\n"));
        return 2;
    }
    route::Object canvas = route::Object::Adopt(newPicture(656, 465, 32));
    route::Object measure = route::Object::Adopt(pictureGraphicsGetter(canvas.Get(), 0));
    route::UseLabelFont(measure.Get());
    if (RuntimeStringCompare(args.At(0), L("--route")) == 0) {
        if (args.Count() != 2) {
            RuntimeStdErrWrite(L("usage: RouteBench.exe --route FILE\n"));
            return 2;
        }
        return RunRoute(args.At(1), measure.Get());
    }
    // The reference is quadratic: above this many statements it is not run.
    const double referenceLimit = args.Count() > 1 ? StringVal(args.At(1)) : 50000;
    Put(L("statements  path       analysis ms  walk ms   render ms  shapes   bytes/statement  drag ms\n"));
    const int32_t sizes[3] = {5000, 50000, 200000};
    route::Object walked, lastFile;  // the largest route's group and file, for the floors
    Timing lastTiming;
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t n = sizes[k];
        route::Text bytes = generator::GeneratedFileBytes(uint32_t(11 + k), n);
        route::Text name = route::Join(args.At(0), L("bench_route.csv"));
        if (!WriteFile(args.At(0), L("bench_route.csv"), bytes)) {
            RuntimeStdErrWrite(L("cannot write the route file\n"));
            return 3;
        }
        route::Object file = route::Object::Adopt(RuntimeGetFolderItem(name.Get()));
        double perStatement = 0;
        const bool last = k == 2;
        const Timing f = Measure(true, file.Get(), measure.Get(), &perStatement, n, last ? &walked : nullptr);
        if (last) {
            lastFile = file;
            lastTiming = f;
        }
        Timing r;
        if (n <= referenceLimit) r = Measure(false, file.Get(), measure.Get(), nullptr, n);
        for (int32_t row = 0; row < 2; ++row) {
            const Timing& t = row == 0 ? f : r;
            if (row == 1 && t.analysis < 0) {
                PutNumber(n, L("0"));
                Put(L("      reference  (not run: quadratic)\n"));
                continue;
            }
            PutNumber(n, L("0"));
            Put(row == 0 ? L("      fast       ") : L("      reference  "));
            PutNumber(t.analysis, L("0.0"));
            Put(L("        "));
            PutNumber(t.walk, L("0.0"));
            Put(L("     "));
            PutNumber(t.render, L("0.0"));
            Put(L("      "));
            PutNumber(t.shapes, L("0"));
            if (row == 0) {
                Put(L("   "));
                PutNumber(perStatement, L("0"));
                Put(L("              "));
                PutNumber(t.drag, L("0.0"));
            }
            Put(L("\n"));
        }
        if (r.analysis >= 0) {
            Put(L("            ratio reference / fast: analysis "));
            PutNumber(r.analysis / f.analysis, L("0.0"));
            Put(L(", walk "));
            PutNumber(r.walk / f.walk, L("0.0"));
            Put(L(", analysis + walk "));
            PutNumber((r.analysis + r.walk) / (f.analysis + f.walk), L("0.0"));
            Put(L("\n"));
        }
    }
    // The largest route again, in the map grammar: its map and station list
    // read (Shift_JIS both) and walked as the distance layout's were.
    {
        route::Text map = generator::GeneratedMapBytes(13, sizes[2], L("bench_stations.txt"));
        if (!WriteFile(args.At(0), L("bench_map.txt"), map) ||
            !WriteFile(args.At(0), L("bench_stations.txt"), generator::GeneratedStationListBytes())) {
            RuntimeStdErrWrite(L("cannot write the map files\n"));
            return 3;
        }
        route::Text name = route::Join(args.At(0), L("bench_map.txt"));
        route::Object file = route::Object::Adopt(RuntimeGetFolderItem(name.Get()));
        const Timing m = Measure(true, file.Get(), measure.Get(), nullptr, sizes[2]);
        PutNumber(sizes[2], L("0"));
        Put(L("      map        "));
        PutNumber(m.analysis, L("0.0"));
        Put(L("        "));
        PutNumber(m.walk, L("0.0"));
        Put(L("     "));
        PutNumber(m.render, L("0.0"));
        Put(L("      "));
        PutNumber(m.shapes, L("0"));
        Put(L("   (the map grammar: model statements "));
        PutNumber(m.statements, L("0"));
        Put(L(", the distance layout's "));
        PutNumber(lastTiming.statements, L("0"));
        Put(L(")\n            ratio map grammar / distance layout: analysis "));
        PutNumber(m.analysis / lastTiming.analysis, L("0.00"));
        Put(L(", walk "));
        PutNumber(lastTiming.walk > 0 ? m.walk / lastTiming.walk : 0, L("0.00"));
        Put(L(", analysis + walk "));
        PutNumber((m.analysis + m.walk) / (lastTiming.analysis + lastTiming.walk), L("0.00"));
        Put(L("\n"));
    }
    Put(L("peak private bytes of the process: "));
    PutNumber(RuntimeMemoryInUse(1), L("0"));
    Put(L("\n"));
    // After every size (and the peak), so that neither counts the memory it takes.
    const Floors floors = MeasureFloors(lastFile.Get(), measure.Get(), walked.Get());
    walked = route::Object();
    PutNumber(sizes[2], L("0"));
    Put(L("      alone: lines read and converted "));
    PutNumber(floors.lines, L("0.0"));
    Put(L(" ms (analysis / this "));
    PutNumber(lastTiming.analysis / floors.lines, L("0.0"));
    Put(L("), shapes made and grouped "));
    PutNumber(floors.shapes, L("0.0"));
    Put(L(" ms (walk / this "));
    PutNumber(lastTiming.walk / floors.shapes, L("0.0"));
    Put(L("), widths of "));
    PutNumber(floors.labels, L("0"));
    Put(L(" labels "));
    PutNumber(floors.widths, L("0.0"));
    Put(L(" ms ("));
    PutNumber(floors.labels ? 1000 * floors.widths / floors.labels : 0, L("0.00"));
    Put(L(" us each)\n"));
    return 0;
}

}  // namespace

extern "C" int OrvaneModuleEntry() {
    RuntimeInit();
    RuntimeSetExitCode(Run());
    RuntimeExit();
    return 0;
}
