/*
 * Builds the about window's class at run time and shows it modally. AboutWindowClass declares a
 * Window subclass once, with its methods in AboutSlot order and its events bound to the same
 * routines. CreateControls declares one class for each of the three controls in RowOf and adds an
 * instance of each. Layout routines apply the design-time properties, and Open writes the name and
 * version into the name label. The icon control's Paint event is forwarded to the window's
 * Canvas1_Paint method, and a mouse release on the window closes it.
 */
#include "routeviewer/AboutWindow.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "orvane/classes.h"
#include "orvane/owners.h"
#include "orvane/text.h"
#include "routeviewer/ControlClass.h"

namespace viewer {

using namespace orvane::classes;

using orvane::Object;
using orvane::Text;
using namespace orvane::mass;

namespace {

// The window's design-time properties, applied as one block by AboutLayout.
ORVANE_MASS_DATA(kAboutLayout,
    Int(kWindowFrame, 2),
    String(kWindowTitle, "名称未設定"),
    Int(kWindowWidth, 271),
    Int(kWindowHeight, 96),
    Color(kWindowBackColor, 255, 255, 255),
    Bool(kWindowVisible, true),
    Bool(kWindowMenuBarVisible, true),
    Bool(kWindowCloseBox, true),
    Bool(kWindowGrowIcon, true),
    Bool(kWindowZoomIcon, true),
    Int(kWindowMinWidth, 64),
    Int(kWindowMinHeight, 64),
    Int(kWindowMaxWidth, 32000),
    Int(kWindowMaxHeight, 32000));

// Position and size plus the flags shared by all three controls.
#define COMMON(left, top, width, height)                                                                   \
    Int(kControlLeft, left), Int(kControlTop, top), Int(kControlWidth, width), Int(kControlHeight, height), \
        Bool(kControlVisible, true), Bool(kControlEnabled, true), Bool(kControlAutoDeactivate, true)
ORVANE_MASS_DATA(kIconLayout, COMMON(15, 14, 32, 32), Bool(kCanvasUseFocusRing, true));
ORVANE_MASS_DATA(kNameLayout, COMMON(59, 14, 194, 32), String(kStaticTextFont, "MS UI Gothic"),
                 Int(kStaticTextSize, 12), String(kStaticText, "OrvaneRouteViewer"), Bool(kStaticMultiLine, true));
ORVANE_MASS_DATA(kCreditLayout, COMMON(59, 53, 194, 32), String(kStaticTextFont, "MS UI Gothic"),
                 Int(kStaticTextSize, 12),
                 String(kStaticText, "Orvane route tools team\r\nhttps://orvane.example/routeviewer"),
                 Bool(kStaticMultiLine, true));
#undef COMMON

ORVANE_LITERAL(kApplicationName, "OrvaneRouteViewer");

// The window's own methods in slot order.
enum AboutSlot : int32_t {
    kMouseDownSlot,
    kMouseUpSlot,
    kOpenSlot,
    kLayoutSlot,
    kCreateControlsSlot,
    kCanvas1GetterSlot,
    kCanvas1PaintSlot,
    kStaticText1GetterSlot,
    kStaticText2GetterSlot,
};
// kAboutControls counts the controls and sizes both gControls and the rows in RowOf.
enum AboutControl : int32_t { kIcon, kName, kCredit, kAboutControls };

// Class records, null until declared and reused on every later call.
ClassRecord* gAboutWindow;
ClassRecord* gControls[kAboutControls];

// ---- Controls -----------------------------------------------------------------------------

// A control: its name, the class its class extends, its design-time properties.
struct AboutControlRow {
    StringValue* name;
    StringValue* base;
    StringValue* layout;
};

// Rows are indexed by AboutControl, so k must be below kAboutControls.
AboutControlRow RowOf(int32_t k) {
    const AboutControlRow rows[kAboutControls] = {
        {ORVANE_TEXT("Canvas1"), ORVANE_TEXT("Canvas"), ORVANE_STR(kIconLayout)},
        {ORVANE_TEXT("StaticText1"), ORVANE_TEXT("StaticText"), ORVANE_STR(kNameLayout)},
        {ORVANE_TEXT("StaticText2"), ORVANE_TEXT("StaticText"), ORVANE_STR(kCreditLayout)},
    };
    return rows[k];
}

// Shared by the three control classes: the control's class pointer picks its row, so each control
// gets its own layout; a class not in gControls gets none.
void __cdecl ControlLayout(ObjectHeader* self) {
    for (int32_t k = 0; k < kAboutControls; ++k)
        if (gControls[k] && gControls[k] == self->classPtr) RuntimeMassPropertySetter(self, RowOf(k).layout);
}

// The index is stored before the default constructor runs; AddControl passes -1.
void __cdecl ControlConstructor(ObjectHeader* self, int32_t index) {
    ControlIndexField(self) = index;
    RectControlDefaultConstructor(self);
}

// Runs as the icon control's Paint event. It checks that the owning window is an about window,
// then forwards to that window's Canvas1_Paint method through its slot.
void __cdecl IconPaint(ObjectHeader* canvas, ObjectHeader* g) {
    Object window = Object::Adopt(controlWindowGetter(canvas, 0));
    if (!window || window.Get()->classPtr != gAboutWindow) return;
    orvane::CallMethod<void>(window.Get(), gAboutWindow->base->methodCount + kCanvas1PaintSlot, canvas, g);
}

ClassRecord* ControlClass(int32_t k) {
    if (gControls[k]) return gControls[k];
    const AboutControlRow row = RowOf(k);
    // Only the icon control has an event, Paint; the two text controls are declared with none.
    const orvane::EventRow paint[] = {{kCanvasPaint, orvane::Routine(&IconPaint), ORVANE_TEXT("Paint")}};
    // gControls[k] is handed to the declaration by reference for it to fill.
    return DeclareControlClass(gControls[k],
                               {row.name, RuntimeLookupClass(row.base), orvane::Routine(&ControlConstructor),
                                orvane::Routine(&ControlLayout)},
                               k == kIcon ? orvane::Rows<orvane::EventRow>(paint) : orvane::Rows<orvane::EventRow>());
}

void AddControl(ObjectHeader* window, int32_t k) {
    ClassRecord* c = ControlClass(k);
    if (!c) return;
    // A failed class or allocation leaves that control out without stopping the others.
    Object control = Object::Adopt(WindowAllocateObject(window, c));
    if (!control) return;
    ControlConstructor(control.Get(), -1);
    WindowAddControl(window, control.Get());
}

// One getter per control, which finds the control by its name from RowOf.
template <int32_t K>
ObjectHeader* __cdecl ControlGetter(ObjectHeader* window) {
    return RuntimeControlReference(window, RowOf(K).name);
}

// ---- The window ---------------------------------------------------------------------------

extern "C" bool __cdecl AboutMouseDown(ObjectHeader*, int32_t, int32_t) { return true; }
// Closes the window when any click inside it is released.
extern "C" void __cdecl AboutMouseUp(ObjectHeader* self, int32_t, int32_t) { RuntimeCloseWindow(self); }

// "OrvaneRouteViewer", then "Version " and the four numbers of the
// executable's version.
extern "C" void __cdecl AboutOpen(ObjectHeader* self) {
    Object app = Object::Adopt(getAppObject());
    Text eol = Text::Adopt(RuntimeEndOfLine(nullptr));
    int32_t v[4] = {};
    const int32_t fields[4] = {0, 1, 2, 4};  // Major, Minor, Bug, NonRelease
    // Without an application object the version reads 0.0.0.0.
    for (int32_t i = 0; i < 4; ++i) v[i] = app ? AppIntegerVersionStuffGetter(app.Get(), fields[i]) : 0;
    orvane::TextBuilder built;
    built.Format(ORVANE_TEXT("{}{}Version {}.{}.{}.{}"), ORVANE_STR(kApplicationName), eol, v[0], v[1], v[2], v[3]);
    const Text text = built.Finish();
    Object label = Object::Adopt(RuntimeControlReference(self, RowOf(kName).name));
    // The label is found by name; when it is missing, the text is dropped.
    if (label) staticCaptionSetter(label.Get(), 0, text.Get());
}

extern "C" void __cdecl AboutLayout(ObjectHeader* self) { RuntimeMassPropertySetter(self, ORVANE_STR(kAboutLayout)); }

extern "C" void __cdecl AboutCreateControls(ObjectHeader* self) {
    for (int32_t k = 0; k < kAboutControls; ++k) AddControl(self, k);
}

// Draws the note icon at the canvas's top-left corner.
extern "C" void __cdecl AboutCanvas1Paint(ObjectHeader*, ObjectHeader*, ObjectHeader* g) { graphicsDrawNoteIcon(g, 0, 0); }

}  // namespace

ClassRecord* AboutWindowClass() {
    // Declared once; later calls return the cached record.
    if (gAboutWindow) return gAboutWindow;
    const orvane::MethodRow methods[] = {
        {kMouseDownSlot, orvane::Routine(&AboutMouseDown), ORVANE_TEXT("#MouseDown%b%o<AboutWindow>ii")},
        {kMouseUpSlot, orvane::Routine(&AboutMouseUp), ORVANE_TEXT("#MouseUp%%o<AboutWindow>ii")},
        {kOpenSlot, orvane::Routine(&AboutOpen), ORVANE_TEXT("#Open%%o<AboutWindow>")},
        {kLayoutSlot, orvane::Routine(&AboutLayout), ORVANE_TEXT("#Layout%%o<AboutWindow>")},
        {kCreateControlsSlot, orvane::Routine(&AboutCreateControls), ORVANE_TEXT("#CreateControls%%o<AboutWindow>")},
        {kCanvas1GetterSlot, orvane::Routine(&ControlGetter<kIcon>), ORVANE_TEXT("Canvas1%o<Canvas1>%o<AboutWindow>")},
        {kCanvas1PaintSlot, orvane::Routine(&AboutCanvas1Paint),
         ORVANE_TEXT("Canvas1_Paint%%o<AboutWindow>o<Canvas1>o<Graphics>")},
        {kStaticText1GetterSlot, orvane::Routine(&ControlGetter<kName>),
         ORVANE_TEXT("StaticText1%o<StaticText1>%o<AboutWindow>")},
        {kStaticText2GetterSlot, orvane::Routine(&ControlGetter<kCredit>),
         ORVANE_TEXT("StaticText2%o<StaticText2>%o<AboutWindow>")},
    };
    // Events bind the window's runtime events to the same routines as the matching methods.
    const orvane::EventRow events[] = {
        {kWindowMouseDown, orvane::Routine(&AboutMouseDown), ORVANE_TEXT("MouseDown")},
        {kWindowMouseUp, orvane::Routine(&AboutMouseUp), ORVANE_TEXT("MouseUp")},
        {kWindowOpen, orvane::Routine(&AboutOpen), ORVANE_TEXT("Open")},
        {kWindowLayout, orvane::Routine(&AboutLayout), ORVANE_TEXT("Layout")},
        {kWindowCreateControls, orvane::Routine(&AboutCreateControls), ORVANE_TEXT("CreateControls")},
    };
    // A Window subclass whose instances have kWindowSize.
    return orvane::DeclareClass(gAboutWindow,
                                {ORVANE_TEXT("AboutWindow"), RuntimeLookupClass(ORVANE_TEXT("Window")), kWindowSize},
                                methods, events);
}

void ShowAboutWindow() {
    // The window is constructed explicitly before it is shown, and the modal call holds until it
    // closes.
    Object window = Object::Adopt(RuntimeNewObject(AboutWindowClass()));
    if (!window) return;
    WindowDefaultConstructor(window.Get());
    RuntimeShowModal(window.Get());
}

}  // namespace viewer
