/*
 * Declares and runs the secondary windows. For each kind, a window class and a canvas class are
 * declared on first use and cached in two tables indexed by kind. Canvas events find their window,
 * and the window's kind by its class, and then call that kind's routines. ShowSecondaryWindow
 * makes a window, locks the owner and records the window in the owner's state; closing clears that
 * record. Finalizing clears it too and releases what was shown and the owner.
 * RedrawSecondaryWindows drops what each open window shows and refreshes its canvas, so that the
 * next paint makes it anew.
 */
#include "routeviewer/SecondaryWindow.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "routeviewer/ControlClass.h"

namespace viewer {

using namespace orvane::classes;
using orvane::Object;

namespace {

constexpr int32_t kKinds = int32_t(Secondary::kCount);

ClassRecord* gWindowClasses[kKinds];
ClassRecord* gCanvasClasses[kKinds];

// Only the problems index is tested, so every other index gives the profile kind.
SecondaryKind KindOf(int32_t k) { return k == int32_t(Secondary::kProblems) ? ProblemsKind() : ProfileKind(); }

// The secondary window of a canvas, with its kind; nil for any other.
ObjectHeader* WindowOf(ObjectHeader* canvas, Object* hold, SecondaryKind* kind) {
    *hold = Object::Adopt(controlWindowGetter(canvas, 0));
    // hold owns the window reference, so the pointer returned stays valid for as long as the
    // caller keeps hold.
    if (!*hold) return nullptr;
    for (int32_t k = 0; k < kKinds; ++k) {
        if (gWindowClasses[k] && hold->Get()->classPtr == gWindowClasses[k]) {
            *kind = KindOf(k);
            return hold->Get();
        }
    }
    return nullptr;
}

void __cdecl CanvasPaint(ObjectHeader* canvas, ObjectHeader* g) {
    Object hold;
    SecondaryKind kind;
    // paint is called whenever a window is found. mouseDown and wheel are checked first below,
    // because a kind may leave them nil.
    if (ObjectHeader* window = WindowOf(canvas, &hold, &kind))
        reinterpret_cast<void(__cdecl*)(ObjectHeader*, ObjectHeader*, ObjectHeader*)>(kind.paint)(window, canvas, g);
}

bool __cdecl CanvasMouseDown(ObjectHeader* canvas, int32_t x, int32_t y) {
    Object hold;
    SecondaryKind kind;
    ObjectHeader* window = WindowOf(canvas, &hold, &kind);
    // False reports the press as unhandled. This also happens when the canvas is not on a
    // secondary window.
    if (!window || !kind.mouseDown) return false;
    return reinterpret_cast<bool(__cdecl*)(ObjectHeader*, ObjectHeader*, int32_t, int32_t)>(kind.mouseDown)(window, canvas,
                                                                                                         x, y);
}

// Only the notch count is passed on; the last two arguments are ignored.
void __cdecl CanvasWheel(ObjectHeader* canvas, int32_t notches, int32_t, int32_t) {
    Object hold;
    SecondaryKind kind;
    ObjectHeader* window = WindowOf(canvas, &hold, &kind);
    if (window && kind.wheel)
        reinterpret_cast<void(__cdecl*)(ObjectHeader*, ObjectHeader*, int32_t)>(kind.wheel)(window, canvas, notches);
}

void __cdecl CanvasLayout(ObjectHeader* canvas) {
    // The canvas takes its properties from the kind whose canvas class it is.
    for (int32_t k = 0; k < kKinds; ++k)
        if (gCanvasClasses[k] && canvas->classPtr == gCanvasClasses[k]) RuntimeMassPropertySetter(canvas, KindOf(k).canvasLayout);
}

void __cdecl CanvasConstructor(ObjectHeader* canvas, int32_t index) {
    ControlIndexField(canvas) = index;
    RectControlDefaultConstructor(canvas);
}

ClassRecord* CanvasClass(int32_t k) {
    // Built once per kind, and later calls return the cached record. The canvas class handles
    // Paint and MouseDown only, because the wheel handler is installed when the window opens.
    if (gCanvasClasses[k]) return gCanvasClasses[k];
    const orvane::EventRow events[] = {
        {kCanvasPaint, orvane::Routine(&CanvasPaint), ORVANE_TEXT("Paint")},
        {kCanvasMouseDown, orvane::Routine(&CanvasMouseDown), ORVANE_TEXT("MouseDown")},
    };
    return DeclareControlClass(gCanvasClasses[k],
                               {KindOf(k).canvasName, RuntimeLookupClass(ORVANE_TEXT("Canvas")),
                                orvane::Routine(&CanvasConstructor), orvane::Routine(&CanvasLayout)},
                               events);
}

// The kind of a secondary window, told by its class: the runtime lays a
// window out as it is made, before any field is set.
int32_t KindIndex(ObjectHeader* window) {
    for (int32_t k = 0; k < kKinds; ++k)
        if (gWindowClasses[k] && window->classPtr == gWindowClasses[k]) return k;
    // A window of no known class counts as kind 0.
    return 0;
}

ObjectHeader* CanvasOf(ObjectHeader* window, Object* hold) {
    *hold = Object::Adopt(RuntimeControlReference(window, KindOf(KindIndex(window)).canvasName));
    return hold->Get();
}

extern "C" void __cdecl SecondaryLayout(ObjectHeader* self) {
    RuntimeMassPropertySetter(self, KindOf(KindIndex(self)).layout);
}

extern "C" void __cdecl SecondaryCreateControls(ObjectHeader* self) {
    ClassRecord* c = CanvasClass(KindIndex(self));
    // With no class or no allocation, the window stays without a canvas, and later lookups through
    // CanvasOf then find nothing.
    Object canvas = Object::Adopt(c ? WindowAllocateObject(self, c) : nullptr);
    if (!canvas) return;
    CanvasConstructor(canvas.Get(), -1);
    WindowAddControl(self, canvas.Get());
}

extern "C" void __cdecl SecondaryOpen(ObjectHeader* self) {
    Object canvas;
    // The wheel handler is installed only when the canvas exists and the kind has a wheel routine.
    if (CanvasOf(self, &canvas) && KindOf(KindIndex(self)).wheel)
        RuntimeControlWheelHandler(canvas.Get(), orvane::Routine(&CanvasWheel));
}

// The owner forgets the window as soon as it closes.
void LetGo(ObjectHeader* self) {
    Window1State* state = StateOf(AsSecondary(self)->owner);
    // The slot is cleared only while it still names this window, so a closing window cannot erase
    // the entry of another window of its kind.
    if (state && state->Open(Secondary(KindIndex(self))) == self) state->Open(Secondary(KindIndex(self))) = nullptr;
}

extern "C" void __cdecl SecondaryClose(ObjectHeader* self) { LetGo(self); }

void __cdecl SecondaryFinalize(ObjectHeader* self) {
    SecondaryWindowObject* w = AsSecondary(self);
    // LetGo reads the owner, so it must run before the owner's reference is released and the field
    // is cleared.
    LetGo(self);
    ForgetShown(self);
    RuntimeUnlockObject(w->owner);
    w->owner = nullptr;
}

ClassRecord* WindowClass(int32_t k) {
    if (gWindowClasses[k]) return gWindowClasses[k];
    const orvane::EventRow events[] = {
        {kWindowLayout, orvane::Routine(&SecondaryLayout), ORVANE_TEXT("Layout")},
        {kWindowCreateControls, orvane::Routine(&SecondaryCreateControls), ORVANE_TEXT("CreateControls")},
        {kWindowOpen, orvane::Routine(&SecondaryOpen), ORVANE_TEXT("Open")},
        {kWindowClose, orvane::Routine(&SecondaryClose), ORVANE_TEXT("Close")},
    };
    // Declared with the runtime's Window as its base, the enlarged instance size, and the
    // finalizer that releases the owner and what was shown.
    return orvane::DeclareClass(gWindowClasses[k],
                                {KindOf(k).className, RuntimeLookupClass(ORVANE_TEXT("Window")), kSecondaryWindowSize, 0,
                                 &SecondaryFinalize},
                                {}, events);
}

}  // namespace

void ForgetShown(ObjectHeader* window) {
    SecondaryWindowObject* w = AsSecondary(window);
    // With made at zero, the next paint builds what is shown again. With first at zero, the view
    // goes back to the top row.
    RuntimeUnlockObject(w->picture);
    RuntimeUnlockString(w->text);
    w->picture = nullptr;
    w->text = nullptr;
    w->made = 0;
    w->first = 0;
}

void ShowSecondaryWindow(ObjectHeader* owner, Secondary kind) {
    Window1State* state = StateOf(owner);
    if (!state) return;
    // Only one window per kind exists, so an open one is only shown again.
    if (ObjectHeader* open = state->Open(kind)) {
        RuntimeShowWindow(open);
        return;
    }
    ClassRecord* c = WindowClass(int32_t(kind));
    Object window = Object::Adopt(c ? RuntimeNewObject(c) : nullptr);
    if (!window) return;
    SecondaryWindowObject* w = AsSecondary(window.Get());
    // The owner is locked because the window keeps one reference to it, which SecondaryFinalize
    // releases. The state stores the window pointer without taking a lock on it.
    RuntimeLockObject(owner);
    w->owner = owner;
    state->Open(kind) = window.Get();
    // Constructed last, after the owner and the state slot are set, because the runtime lays the
    // window out while it is being made.
    WindowDefaultConstructor(window.Get());
}

void RedrawSecondaryWindows(ObjectHeader* owner) {
    Window1State* state = StateOf(owner);
    if (!state) return;
    // Each open window is reset and its canvas refreshed, and empty slots are skipped.
    for (ObjectHeader* open : state->secondary) {
        if (!open) continue;
        ForgetShown(open);
        Object canvas;
        if (CanvasOf(open, &canvas)) RuntimeControlRefresh(canvas.Get());
    }
}

}  // namespace viewer
