// A module with a window: a Window subclass holding one Canvas subclass,
// built the way compiled module code builds them (class records made by
// their getters, handlers in the event tables, the _PaneChild interface,
// properties set from packed data) and reached only through entry points.
// Every event it receives becomes one line of trace.log, which
// window_module_test drives with real input and compares with a table.
//
// Built a second time with WINDOW_MODULE_BENCH: then it prints the time
// from RuntimeRun to the first painted canvas and closes at once.
#include "orvane/classbuild.h"
#include "orvane/exports.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"

namespace {

// Builds three subclasses, of Application, Window and Canvas, and runs one window from
// OrvaneModuleEntry until the runtime loop ends. Each record is made on its getter's first call by
// copying the base's table counts and placing this file's handlers into event slots. The window's
// CreateControls makes the canvas, and the canvas answers the _PaneChild interface with its own
// Layout, which applies its packed properties. Each handler writes its line through lineTrace,
// building strings with Join, which consumes the left string's reference. Per-object counters live
// in bytes appended past each base's instance size.
ORVANE_ASCII_LITERAL(kApplicationName, "Application");
ORVANE_LITERAL(kTraceAppName, "TraceApp");
ORVANE_LITERAL(kTrAppActivate, "App.Activate");
ORVANE_LITERAL(kTrAppDeactivate, "App.Deactivate");
ORVANE_ASCII_LITERAL(kWindowName, "Window");
ORVANE_ASCII_LITERAL(kCanvasName, "Canvas");
ORVANE_ASCII_LITERAL(kPaneChildName, "_PaneChild");
ORVANE_LITERAL(kTraceWindowName, "TraceWindow");
ORVANE_LITERAL(kTraceCanvasName, "TraceCanvas");
// Signatures of the three _PaneChild methods the canvas supplies.
ORVANE_LITERAL(kLayoutSignature, "_Layout%%o<TraceCanvas>");
ORVANE_LITERAL(kSetWindowSignature, "_SetWindow%%o<TraceCanvas>o<Window>");
ORVANE_LITERAL(kIndexSignature, "_Index%i%o<TraceCanvas>");

// Event names passed with each SetEvent slot.
ORVANE_LITERAL(kEvLayout, "#Layout");
ORVANE_LITERAL(kEvCreateControls, "#CreateControls");
ORVANE_LITERAL(kEvSetupBindings, "#SetupBindings");
ORVANE_LITERAL(kEvOpen, "#Open");
ORVANE_LITERAL(kEvClose, "#Close");
ORVANE_LITERAL(kEvCancelClose, "#CancelClose");
ORVANE_LITERAL(kEvPaint, "#Paint");
ORVANE_LITERAL(kEvMouseDown, "#MouseDown");
ORVANE_LITERAL(kEvMouseDrag, "#MouseDrag");
ORVANE_LITERAL(kEvMouseUp, "#MouseUp");
ORVANE_LITERAL(kEvResized, "#Resized");
ORVANE_LITERAL(kEvResizing, "#Resizing");
ORVANE_LITERAL(kEvActivate, "#Activate");
ORVANE_LITERAL(kEvKeyDown, "#KeyDown");
ORVANE_LITERAL(kEvDeactivate, "#Deactivate");

// Trace texts; those ending in a space are followed by numbers or a key.
ORVANE_LITERAL(kTrLayout, "Window.Layout");
ORVANE_LITERAL(kTrCreateControls, "Window.CreateControls");
ORVANE_LITERAL(kTrSetupBindings, "Window.SetupBindings");
ORVANE_LITERAL(kTrOpen, "Window.Open");
ORVANE_LITERAL(kTrClose, "Window.Close");
ORVANE_LITERAL(kTrCancelRefused, "Window.CancelClose refused");
ORVANE_LITERAL(kTrCancelAllowed, "Window.CancelClose allowed");
ORVANE_LITERAL(kTrPaint, "Window.Paint");
ORVANE_LITERAL(kTrMouseDown, "Window.MouseDown ");
ORVANE_LITERAL(kTrResized, "Window.Resized ");
ORVANE_LITERAL(kTrResizing, "Window.Resizing");
ORVANE_LITERAL(kTrActivate, "Window.Activate");
ORVANE_LITERAL(kTrKeyDown, "Window.KeyDown ");
ORVANE_LITERAL(kPlus, "+");
ORVANE_LITERAL(kTrDeactivate, "Window.Deactivate");
ORVANE_LITERAL(kTrCanvasLayout, "Canvas1.Layout");
ORVANE_LITERAL(kTrCanvasOpen, "Canvas1.Open");
ORVANE_LITERAL(kTrCanvasClose, "Canvas1.Close");
ORVANE_LITERAL(kTrCanvasPaint, "Canvas1.Paint ");
ORVANE_LITERAL(kTrCanvasMouseDown, "Canvas1.MouseDown ");
ORVANE_LITERAL(kTrCanvasMouseDrag, "Canvas1.MouseDrag ");
ORVANE_LITERAL(kTrCanvasMouseUp, "Canvas1.MouseUp ");
ORVANE_LITERAL(kTrRightClick, " right");
ORVANE_LITERAL(kTrLeftClick, " left");
ORVANE_LITERAL(kTrNoWindow, "module: no Window class");
ORVANE_LITERAL(kTrRunning, "module: RuntimeRun");
ORVANE_LITERAL(kTrRunReturned, "module: RuntimeRun returned");
ORVANE_LITERAL(kComma, ",");
ORVANE_LITERAL(kBy, "x");
ORVANE_LITERAL(kCanvasIs, " canvas ");
ORVANE_LITERAL(kTitleOfControl, "Canvas1 by name: ");
ORVANE_LITERAL(kFound, "found");
ORVANE_LITERAL(kMissing, "missing");
// The key RuntimeControlReference takes; it is the same text as the subclass name, which is what
// the control list answers to.
ORVANE_ASCII_LITERAL(kCanvasKey, "TraceCanvas");
#ifdef WINDOW_MODULE_BENCH
ORVANE_LITERAL(kBenchFirstPaint, "RuntimeRun to the first painted canvas: ");
ORVANE_LITERAL(kBenchConstruct, "window construction (Layout to Open): ");
ORVANE_LITERAL(kBenchMs, " ms\r\n");
#endif

// Window properties by table index, as the mass property setter takes them.
enum : uint16_t {
    // Only these indexes are written; the rest keep their defaults.
    kWinVisible = 0, kWinLeft = 1, kWinTop = 2, kWinWidth = 3, kWinHeight = 4, kWinTitle = 6, kWinCloseBox = 9,
    kWinGrowIcon = 10, kWinMinWidth = 20, kWinMinHeight = 21, kWinMaxWidth = 22, kWinMaxHeight = 23,
};
// Canvas properties: Control's seven, then RectControl's.
enum : uint16_t {
    // Name is index 0, and the others begin at 11.
    kCtlName = 0, kCtlVisible = 11, kCtlLeft = 12, kCtlTop = 13, kCtlWidth = 14, kCtlHeight = 15, kCtlEnabled = 16,
    kCtlLockLeft = 19, kCtlLockTop = 20, kCtlLockRight = 21, kCtlLockBottom = 22,
};

// The route viewer's limits: a drag never makes the client smaller than 64 x 64.
ORVANE_MASS_DATA(kWindowLayout,
                 orvane::mass::Bool(kWinVisible, true),
                 orvane::mass::Int(kWinLeft, 120),
                 orvane::mass::Int(kWinTop, 90),
                 orvane::mass::Int(kWinWidth, 320),
                 orvane::mass::Int(kWinHeight, 240),
                 orvane::mass::String(kWinTitle, "Module window"),
                 orvane::mass::Bool(kWinCloseBox, true),
                 orvane::mass::Bool(kWinGrowIcon, true),
                 orvane::mass::Int(kWinMinWidth, 64),
                 orvane::mass::Int(kWinMinHeight, 64),
                 orvane::mass::Int(kWinMaxWidth, 32000),
                 orvane::mass::Int(kWinMaxHeight, 32000));

// Places the canvas at (20,20), 200x150, locked on all four sides, leaving 100 pixels to its right
// and 70 below in the 320x240 client.
ORVANE_MASS_DATA(kCanvasLayout,
                 orvane::mass::String(kCtlName, "Canvas1"),
                 orvane::mass::Int(kCtlLeft, 20),
                 orvane::mass::Int(kCtlTop, 20),
                 orvane::mass::Int(kCtlWidth, 200),
                 orvane::mass::Int(kCtlHeight, 150),
                 orvane::mass::Bool(kCtlVisible, true),
                 orvane::mass::Bool(kCtlEnabled, true),
                 orvane::mass::Bool(kCtlLockLeft, true),
                 orvane::mass::Bool(kCtlLockTop, true),
                 orvane::mass::Bool(kCtlLockRight, true),
                 orvane::mass::Bool(kCtlLockBottom, true));

// Event indexes of the intrinsic classes, as compiled code writes them.
enum : int32_t {
    kWLayout = 0, kWCreateControls = 1, kWSetupBindings = 2, kWOpen = 3, kWClose = 4, kWCancelClose = 5, kWKeyDown = 6,
    kWPaint = 10, kWMouseDown = 11, kWResized = 15, kWResizing = 16, kWActivate = 19, kWDeactivate = 20,
};
// Canvas event slots, numbered separately from the window's.
enum : int32_t { kCOpen = 1, kCClose = 2, kCPaint = 7, kCMouseDown = 11, kCMouseDrag = 12, kCMouseUp = 13 };

constexpr int32_t kWindowOwnBytes = 8;  // after the 144 bytes of Window
constexpr int32_t kCanvasOwnBytes = 8;  // after the 120 bytes of Canvas

// Lies in the kWindowOwnBytes past Window's own bytes; WindowFields reaches it at that fixed
// offset.
struct TraceWindowFields {
    int32_t cancelCloses;  // CancelClose refuses the first time only
    int32_t paints;
};
// Lies in the kCanvasOwnBytes past Canvas's own bytes.
struct TraceCanvasFields {
    // Reset by each MouseDown; counts drags until the next press.
    int32_t dragsSinceDown;
    // In the bench build, the first paint triggers the report.
    int32_t paints;
};

// Built records; each getter returns its record when it is already set.
ClassRecord* gTraceApp;
ClassRecord* gTraceWindow;
ClassRecord* gTraceCanvas;
#ifdef WINDOW_MODULE_BENCH
// Bench timestamps from RuntimeMilliseconds, and the window to close once the report is written.
double gRunStarted;
double gConstructStarted;
double gConstructEnded;
ObjectHeader* gBenchWindow;
#endif

// Uses the fixed offset 144 that kWindowOwnBytes' comment gives, not the record's instanceSize.
TraceWindowFields* WindowFields(ObjectHeader* w) {
    return reinterpret_cast<TraceWindowFields*>(reinterpret_cast<uint8_t*>(w) + 144);
}
TraceCanvasFields* CanvasFields(ObjectHeader* c) {
    return reinterpret_cast<TraceCanvasFields*>(reinterpret_cast<uint8_t*>(c) + 120);
}

// Consumes a's reference: returns the concatenation and unlocks a, so chaining line = Join(line,
// x) holds one reference to the latest string. b is left alone, so a literal or a string the
// caller holds can be passed as b.
StringValue* Join(StringValue* a, StringValue* b) {
    StringValue* joined = RuntimeAddString(a, b);
    RuntimeUnlockString(a);
    return joined;
}

// Formats n through StringStr as a double and joins it, releasing both a and the temporary number.
StringValue* JoinNumber(StringValue* a, int32_t n) {
    StringValue* number = StringStr(double(n));
    StringValue* joined = Join(a, number);
    RuntimeUnlockString(number);
    return joined;
}

// "text x,y"
void TracePoint(StringValue* text, int32_t x, int32_t y, StringValue* tail) {
    // Locks text first because the first Join unlocks it, which keeps the literal's count
    // unchanged. Example: kTrCanvasMouseDown, 15, 30 and kTrLeftClick give "Canvas1.MouseDown
    // 15,30 left".
    RuntimeLockString(text);
    StringValue* line = JoinNumber(text, x);
    line = Join(line, ORVANE_STR(kComma));
    line = JoinNumber(line, y);
    if (tail) line = Join(line, tail);
    // The finished line is traced, then released.
    lineTrace(line);
    RuntimeUnlockString(line);
}

// "text WxH" of a width and height.
StringValue* SizeText(StringValue* text, int32_t width, int32_t height) {
    // Returns a string the caller must unlock. Example: kTrResized with 320 and 240 gives
    // "Window.Resized 320x240".
    RuntimeLockString(text);
    StringValue* line = JoinNumber(text, width);
    line = Join(line, ORVANE_STR(kBy));
    return JoinNumber(line, height);
}

#ifdef WINDOW_MODULE_BENCH
// Appends label, the number and " ms", consuming line's reference.
StringValue* JoinMilliseconds(StringValue* line, StringValue* label, double ms) {
    line = Join(line, label);
    StringValue* number = StringStr(ms);
    line = Join(line, number);
    RuntimeUnlockString(number);
    return Join(line, ORVANE_STR(kBenchMs));
}

// Printed once; the window then closes, after the paint has ended (its last unlock).
void ReportFirstPaint() {
    // Both durations are written on one stdout line.
    double now = RuntimeMilliseconds();
    StringValue* line = JoinMilliseconds(nullptr, ORVANE_STR(kBenchFirstPaint), now - gRunStarted);
    line = JoinMilliseconds(line, ORVANE_STR(kBenchConstruct), gConstructEnded - gConstructStarted);
    RuntimeStdOutWrite(line);
    RuntimeUnlockString(line);
    RuntimeCloseWindow(gBenchWindow);
}
#endif

// ---- The canvas --------------------------------------------------------------------------

void __cdecl CanvasLayout(ObjectHeader* self) {
    lineTrace(ORVANE_STR(kTrCanvasLayout));
    RuntimeMassPropertySetter(self, ORVANE_STR(kCanvasLayout));
}
// The other two _PaneChild methods: SetWindow does nothing, and Index answers -1.
void __cdecl CanvasSetWindow(ObjectHeader*, ObjectHeader*) {}
int32_t __cdecl CanvasIndex(ObjectHeader*) { return -1; }

void __cdecl CanvasOpen(ObjectHeader*) { lineTrace(ORVANE_STR(kTrCanvasOpen)); }
void __cdecl CanvasClose(ObjectHeader*) { lineTrace(ORVANE_STR(kTrCanvasClose)); }

// Blue over the whole canvas, its size read through the position getter.
void __cdecl CanvasPaint(ObjectHeader* self, ObjectHeader* g) {
    // Indexes 2 and 3 are width and height, read the same way in WindowResized.
    int32_t width = ctlPosGetter(self, 2), height = ctlPosGetter(self, 3);
    graphicsForeColorSetter(g, 0, RuntimeRGB(0, 0, 255));
    RuntimeGraphicsFillRect(g, 0, 0, width, height);
    ++CanvasFields(self)->paints;
#ifdef WINDOW_MODULE_BENCH
    // In the bench build, the trace line is skipped and only the first paint reports.
    if (CanvasFields(self)->paints == 1) ReportFirstPaint();
    return;
#endif
    // "Canvas1.Paint 200x150" at the layout size.
    StringValue* line = SizeText(ORVANE_STR(kTrCanvasPaint), width, height);
    lineTrace(line);
    RuntimeUnlockString(line);
}

bool __cdecl CanvasMouseDown(ObjectHeader* self, int32_t x, int32_t y) {
    // Clearing the counter lets the next press trace its first drag again; IsCMMClick chooses the
    // right or left suffix.
    CanvasFields(self)->dragsSinceDown = 0;
    TracePoint(ORVANE_STR(kTrCanvasMouseDown), x, y, IsCMMClick() ? ORVANE_STR(kTrRightClick) : ORVANE_STR(kTrLeftClick));
    return true;
}

// The stream of drags while the button is held: only the first is traced.
void __cdecl CanvasMouseDrag(ObjectHeader* self, int32_t x, int32_t y) {
    // Post-increment: only the drag that finds the count at 0 is traced, and every later one just
    // counts.
    if (CanvasFields(self)->dragsSinceDown++ == 0) TracePoint(ORVANE_STR(kTrCanvasMouseDrag), x, y, nullptr);
}

void __cdecl CanvasMouseUp(ObjectHeader*, int32_t x, int32_t y) { TracePoint(ORVANE_STR(kTrCanvasMouseUp), x, y, nullptr); }

// Built from the registered Canvas class with the base's counts, except one extra interface slot
// for _PaneChild, and with kCanvasOwnBytes more instance bytes.
ClassRecord* TraceCanvasClass() {
    if (gTraceCanvas) return gTraceCanvas;
    ClassRecord* base = RuntimeLookupClass(ORVANE_STR(kCanvasName));
    ClassRecord* c = orvane::NewClass(
        gTraceCanvas, base,
        {base->methodCount, base->interfaceCount + 1, base->eventCount, base->staticMethodCount, base->propertyCount},
        ORVANE_STR(kTraceCanvasName), base->instanceSize + kCanvasOwnBytes, nullptr, nullptr);
    ClassRecord* paneChild = RuntimeLookupClass(ORVANE_STR(kPaneChildName));
    // The interface's own methods are its last three, so it needs at least three; with fewer, or
    // with no _PaneChild class, SetInterface is not called.
    int32_t n = paneChild ? paneChild->methodCount : 0;
    if (n >= 3) {
        MethodEntry* table = orvane::SetInterface(c, base->interfaceCount, ORVANE_STR(kPaneChildName), n);
        // Clears every slot first, so any slots before the last three hold nil.
        for (int32_t k = 0; k < n; ++k) table[k] = MethodEntry{nullptr, nullptr};
        // The interface's own three methods come last.
        orvane::SetVtableEntry(table, n - 3, reinterpret_cast<void*>(&CanvasLayout), ORVANE_STR(kLayoutSignature));
        orvane::SetVtableEntry(table, n - 2, reinterpret_cast<void*>(&CanvasSetWindow), ORVANE_STR(kSetWindowSignature));
        orvane::SetVtableEntry(table, n - 1, reinterpret_cast<void*>(&CanvasIndex), ORVANE_STR(kIndexSignature));
    }
    // Events by the canvas's own indexes, not the window's.
    orvane::SetEvent(c, kCOpen, reinterpret_cast<void*>(&CanvasOpen), ORVANE_STR(kEvOpen));
    orvane::SetEvent(c, kCClose, reinterpret_cast<void*>(&CanvasClose), ORVANE_STR(kEvClose));
    orvane::SetEvent(c, kCPaint, reinterpret_cast<void*>(&CanvasPaint), ORVANE_STR(kEvPaint));
    orvane::SetEvent(c, kCMouseDown, reinterpret_cast<void*>(&CanvasMouseDown), ORVANE_STR(kEvMouseDown));
    orvane::SetEvent(c, kCMouseDrag, reinterpret_cast<void*>(&CanvasMouseDrag), ORVANE_STR(kEvMouseDrag));
    orvane::SetEvent(c, kCMouseUp, reinterpret_cast<void*>(&CanvasMouseUp), ORVANE_STR(kEvMouseUp));
    return c;
}

// ---- The window --------------------------------------------------------------------------

void __cdecl WindowLayout(ObjectHeader* self) {
    lineTrace(ORVANE_STR(kTrLayout));
    RuntimeMassPropertySetter(self, ORVANE_STR(kWindowLayout));
}

void __cdecl WindowCreateControls(ObjectHeader* self) {
    lineTrace(ORVANE_STR(kTrCreateControls));
    // Allocated for this window and then added; the local reference is released after
    // WindowAddControl.
    ObjectHeader* canvas = WindowAllocateObject(self, TraceCanvasClass());
    WindowAddControl(self, canvas);
    RuntimeUnlockObject(canvas);
}

void __cdecl WindowSetupBindings(ObjectHeader*) { lineTrace(ORVANE_STR(kTrSetupBindings)); }

// The control list answers by the control's key (its class name).
void __cdecl WindowOpen(ObjectHeader* self) {
    lineTrace(ORVANE_STR(kTrOpen));
    // Traces "found" or "missing", and canvas is unlocked in both cases.
    ObjectHeader* canvas = RuntimeControlReference(self, ORVANE_STR(kCanvasKey));
    StringValue* line = RuntimeAddString(ORVANE_STR(kTitleOfControl), canvas ? ORVANE_STR(kFound) : ORVANE_STR(kMissing));
    lineTrace(line);
    RuntimeUnlockString(line);
    RuntimeUnlockObject(canvas);
}

void __cdecl WindowClose(ObjectHeader*) { lineTrace(ORVANE_STR(kTrClose)); }

bool __cdecl WindowCancelClose(ObjectHeader* self) {
#ifdef WINDOW_MODULE_BENCH
    return false;
#endif
    // The first close request is counted and refused, and every later one is allowed; the bench
    // build allows at once.
    if (WindowFields(self)->cancelCloses++ == 0) {
        lineTrace(ORVANE_STR(kTrCancelRefused));
        return true;
    }
    lineTrace(ORVANE_STR(kTrCancelAllowed));
    return false;
}

// Green in the top right corner, beside the canvas.
void __cdecl WindowPaint(ObjectHeader* self, ObjectHeader* g) {
    // Fills 60x60 at (240,20), that is x 240..299, to the right of the canvas, which ends at x
    // 220.
    ++WindowFields(self)->paints;
    lineTrace(ORVANE_STR(kTrPaint));
    graphicsForeColorSetter(g, 0, RuntimeRGB(0, 160, 0));
    RuntimeGraphicsFillRect(g, 240, 20, 60, 60);
}

bool __cdecl WindowMouseDown(ObjectHeader*, int32_t x, int32_t y) {
    TracePoint(ORVANE_STR(kTrMouseDown), x, y, nullptr);
    // Returns false, leaving the press unclaimed.
    return false;
}

// The client size as the module reads it, and the canvas that follows it by its locks.
void __cdecl WindowResized(ObjectHeader* self) {
    // After one "+", this reads "Window.Resized 400x280 canvas 280x190", since the four locks grow
    // the canvas by the same 80 and 40.
    StringValue* line = SizeText(ORVANE_STR(kTrResized), windowPosGetter(self, 2), windowPosGetter(self, 3));
    ObjectHeader* canvas = RuntimeControlReference(self, ORVANE_STR(kCanvasKey));
    if (canvas) {
        StringValue* size = SizeText(ORVANE_STR(kCanvasIs), ctlPosGetter(canvas, 2), ctlPosGetter(canvas, 3));
        line = Join(line, size);
        RuntimeUnlockString(size);
        RuntimeUnlockObject(canvas);
    }
    lineTrace(line);
    RuntimeUnlockString(line);
}

// "+" makes the window 80 wider and 40 taller: applied on the next loop iteration.
bool __cdecl WindowKeyDown(ObjectHeader* self, StringValue* key) {
    // Every key is traced; only "+" resizes, and only then is true returned.
    StringValue* line = RuntimeAddString(ORVANE_STR(kTrKeyDown), key);
    lineTrace(line);
    RuntimeUnlockString(line);
    if (RuntimeStringCompare(key, ORVANE_STR(kPlus)) != 0) return false;
    windowPosSetter(self, 2, windowPosGetter(self, 2) + 80);
    windowPosSetter(self, 3, windowPosGetter(self, 3) + 40);
    return true;
}

void __cdecl WindowResizing(ObjectHeader*) { lineTrace(ORVANE_STR(kTrResizing)); }
void __cdecl WindowActivate(ObjectHeader*) { lineTrace(ORVANE_STR(kTrActivate)); }
void __cdecl WindowDeactivate(ObjectHeader*) { lineTrace(ORVANE_STR(kTrDeactivate)); }

// Returns nil when the runtime has no Window class, which OrvaneModuleEntry then traces.
ClassRecord* TraceWindowClass() {
    if (gTraceWindow) return gTraceWindow;
    ClassRecord* base = RuntimeLookupClass(ORVANE_STR(kWindowName));
    if (!base) return nullptr;
    ClassRecord* c = orvane::NewClass(
        gTraceWindow, base,
        {base->methodCount, base->interfaceCount, base->eventCount, base->staticMethodCount, base->propertyCount},
        ORVANE_STR(kTraceWindowName), base->instanceSize + kWindowOwnBytes, nullptr, nullptr);
    orvane::SetEvent(c, kWLayout, reinterpret_cast<void*>(&WindowLayout), ORVANE_STR(kEvLayout));
    orvane::SetEvent(c, kWCreateControls, reinterpret_cast<void*>(&WindowCreateControls), ORVANE_STR(kEvCreateControls));
    orvane::SetEvent(c, kWSetupBindings, reinterpret_cast<void*>(&WindowSetupBindings), ORVANE_STR(kEvSetupBindings));
    orvane::SetEvent(c, kWOpen, reinterpret_cast<void*>(&WindowOpen), ORVANE_STR(kEvOpen));
    orvane::SetEvent(c, kWClose, reinterpret_cast<void*>(&WindowClose), ORVANE_STR(kEvClose));
    orvane::SetEvent(c, kWCancelClose, reinterpret_cast<void*>(&WindowCancelClose), ORVANE_STR(kEvCancelClose));
    orvane::SetEvent(c, kWPaint, reinterpret_cast<void*>(&WindowPaint), ORVANE_STR(kEvPaint));
    orvane::SetEvent(c, kWMouseDown, reinterpret_cast<void*>(&WindowMouseDown), ORVANE_STR(kEvMouseDown));
    orvane::SetEvent(c, kWResized, reinterpret_cast<void*>(&WindowResized), ORVANE_STR(kEvResized));
    orvane::SetEvent(c, kWResizing, reinterpret_cast<void*>(&WindowResizing), ORVANE_STR(kEvResizing));
    orvane::SetEvent(c, kWKeyDown, reinterpret_cast<void*>(&WindowKeyDown), ORVANE_STR(kEvKeyDown));
    orvane::SetEvent(c, kWActivate, reinterpret_cast<void*>(&WindowActivate), ORVANE_STR(kEvActivate));
    orvane::SetEvent(c, kWDeactivate, reinterpret_cast<void*>(&WindowDeactivate), ORVANE_STR(kEvDeactivate));
    return c;
}

// ---- The application ---------------------------------------------------------------------

void __cdecl AppActivate(ObjectHeader*) { lineTrace(ORVANE_STR(kTrAppActivate)); }
void __cdecl AppDeactivate(ObjectHeader*) { lineTrace(ORVANE_STR(kTrAppDeactivate)); }

// Adds no own bytes; Activate and Deactivate go into Application's event slots 6 and 7.
ClassRecord* TraceAppClass() {
    if (gTraceApp) return gTraceApp;
    ClassRecord* base = RuntimeLookupClass(ORVANE_STR(kApplicationName));
    if (!base) return nullptr;
    ClassRecord* c = orvane::NewClass(
        gTraceApp, base,
        {base->methodCount, base->interfaceCount, base->eventCount, base->staticMethodCount, base->propertyCount},
        ORVANE_STR(kTraceAppName), base->instanceSize, nullptr, nullptr);
    orvane::SetEvent(c, 6, reinterpret_cast<void*>(&AppActivate), ORVANE_STR(kEvActivate));
    orvane::SetEvent(c, 7, reinterpret_cast<void*>(&AppDeactivate), ORVANE_STR(kEvDeactivate));
    return c;
}

}  // namespace

// The order is init, then the app object, then the window class and its construction, then the
// loop.
extern "C" int OrvaneModuleEntry() {
    RuntimeInit();
    ClassRecord* appClass = TraceAppClass();
    // With no Application class, nil is registered and unlocked.
    ObjectHeader* app = appClass ? RuntimeNewObject(appClass) : nullptr;
    RuntimeRegisterAppObject(app);  // holds its own reference
    // Drops the local reference once registered.
    RuntimeUnlockObject(app);
    ClassRecord* cls = TraceWindowClass();
    // Without a Window class, this traces the fact and exits before any window exists.
    if (!cls) {
        lineTrace(ORVANE_STR(kTrNoWindow));
        RuntimeExit();
        return 0;
    }
#ifdef WINDOW_MODULE_BENCH
    gConstructStarted = RuntimeMilliseconds();
#endif
    // As the accessor of a window class does: the object, then its constructor.
    ObjectHeader* window = RuntimeNewObject(cls);
    WindowDefaultConstructor(window);
#ifdef WINDOW_MODULE_BENCH
    gConstructEnded = RuntimeMilliseconds();
    gBenchWindow = window;
    // Bench timing of the loop starts right before RuntimeRun.
    gRunStarted = RuntimeMilliseconds();
#else
    lineTrace(ORVANE_STR(kTrRunning));
#endif
    RuntimeRun();  // until the last window is gone
#ifndef WINDOW_MODULE_BENCH
    lineTrace(ORVANE_STR(kTrRunReturned));
#endif
    // Releases the entry point's own reference after the loop.
    RuntimeUnlockObject(window);
    RuntimeExit();
    return 0;
}
