// The viewer's class records, as the runtime and compiled code read them:
// every class the viewer module declares is written out member by member
// (name, base, size, own method slots with their signatures, handled events,
// properties, interfaces) and compared line by line with the table below,
// which states them as the viewer's classes are published. Run as a module
// on the real runtime; the exit code is the number of failed checks.
#include "routeviewer/AboutWindow.h"
#include "route/CurveRail.h"
#include "routeviewer/MapCanvas.h"
#include "route/MapMarks.h"
#include "routeviewer/ViewerControls.h"
#include "routeviewer/ViewerMenus.h"
#include "routeviewer/Window1.h"
#include "tests/route/RouteCheck.h"
#include "tests/viewer_classes/ExpectedRecords.h"

namespace {

using orvane::Text;
using orvane::TextBuilder;
using orvane::TextView;

StringValue* NameOf(ClassRecord* c) { return c ? c->name : L("(nil)"); }

// Where a routine of the class is the base's own, it is not the class's.
bool Own(const MethodEntry& e, const MethodEntry* inherited) { return e.function && (!inherited || e.function != inherited->function); }

void Describe(TextBuilder& out, ClassRecord* c) {
    if (!c) {
        out.Add(L("(a class is missing)\n"));
        return;
    }
    ClassRecord* b = c->base;
    const int32_t bm = b ? b->methodCount : 0, bi = b ? b->interfaceCount : 0, bp = b ? b->propertyCount : 0;
    out.Format(L("class {} : {} size {} methods +{} interfaces +{} events {} properties +{}{}\n"), c->name, NameOf(b),
               c->instanceSize, c->methodCount - bm, c->interfaceCount - bi, c->eventCount, c->propertyCount - bp,
               c->finalizer ? L(" finalizer") : nullptr);
    for (int32_t k = 0; k < c->methodCount; ++k) {
        const MethodEntry& e = c->methods[k];
        if (k >= bm)
            out.Format(L("  method {} {}\n"), k - bm, e.name);
        else if (Own(e, &b->methods[k]))
            out.Format(L("  overrides {} {}\n"), k, e.name);
    }
    for (int32_t k = 0; k < c->eventCount; ++k)
        if (Own(c->events[k], b && k < b->eventCount ? &b->events[k] : nullptr))
            out.Format(L("  event {} {}\n"), k, c->events[k].name);
    for (int32_t k = bp; k < c->propertyCount; ++k) {
        const PropertyEntry& p = c->properties[k];
        const bool generic = uintptr_t(p.getter) == kGenericAccessor && uintptr_t(p.setter) == kGenericAccessor;
        out.Format(L("  property {} {} at {}{}\n"), k - bp, p.declaration, p.parameter, generic ? L(" generic") : nullptr);
    }
    for (int32_t k = bi; k < c->interfaceCount; ++k) {
        const InterfaceEntry& i = ClassInterfaces(c)[k];
        out.Format(L("  interface {} entries {}\n"), NameOf(i.interfaceClass), i.methodCount);
        for (int32_t v = 0; v < i.methodCount; ++v)
            if (i.vtable[v].function) out.Format(L("    {} {}\n"), v, i.vtable[v].name);
    }
}

// Every class of the viewer, in a fixed order; nil past the last.
ClassRecord* ClassAt(int32_t i) {
    const int32_t controls = int32_t(viewer::ControlId::kCount);
    if (i == 0) return viewer::Window1Class();
    if (--i < controls) return viewer::ControlClassOf(viewer::ControlId(i));
    if ((i -= controls) < 4) return viewer::MenuHandlerClassOf(i);
    switch (i - 4) {
    case 0: return viewer::MenuBar1Class();
    case 1: return viewer::AboutWindowClass();
    case 2: return viewer::SuperCanvasClass();
    case 3: return viewer::BufferCanvasClass();
    case 4: return route::CurveRailClass();
    case 5: return route::SuperFigureShapeClass();
    default: return nullptr;
    }
}

Text DescribeAll() {
    TextBuilder out;
    for (int32_t i = 0; ClassAt(i); ++i) Describe(out, ClassAt(i));
    return out.Finish();
}

int32_t Run() {
    const Text got = DescribeAll();
    const Text want = ExpectedRecords();
    // Line by line, so that a difference names its line.
    const TextView g(got), w(want);
    int32_t gAt = 0, wAt = 0;
    for (int32_t line = 1; gAt < g.Length() || wAt < w.Length(); ++line) {
        const int32_t gEnd = g.Find('\n', gAt), wEnd = w.Find('\n', wAt);
        const TextView gl = g.Sub(gAt, (gEnd < 0 ? g.Length() : gEnd) - gAt);
        const TextView wl = w.Sub(wAt, (wEnd < 0 ? w.Length() : wEnd) - wAt);
        Text gt = gl.ToText(), wt = wl.ToText();
        TextBuilder what;
        what.Format(L("class record line {}"), line);
        Text label = what.Finish();
        check::SameText(gt.Get(), wt.Get(), label.Get());
        gAt = gEnd < 0 ? g.Length() : gEnd + 1;
        wAt = wEnd < 0 ? w.Length() : wEnd + 1;
    }
    check::Note(L("class record checks passed: "), check::Number(check::Passes()).Get());
    check::Note(L("class record checks failed: "), check::Number(check::Failures()).Get());
    const int32_t failures = check::Failures();
    return failures > 99 ? 99 : failures;
}

}  // namespace

extern "C" int OrvaneModuleEntry() {
    RuntimeInit();
    // With an argument, the records are written out (to review a change).
    Text line = Text::Adopt(SystemGetCommandLine());
    if (TextView(line).Find(TextView(L("--print"))) >= 0) {
        Text all = DescribeAll();
        RuntimeStdOutWrite(all.Get());
    } else {
        RuntimeSetExitCode(Run());
    }
    RuntimeExit();
    return 0;
}
