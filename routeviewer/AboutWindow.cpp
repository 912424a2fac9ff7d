#include "routeviewer/AboutWindow.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "routeviewer/RouteText.h"
#include "orvane/classes.h"

namespace viewer {

using namespace orvane::classes;

using route::Object;
using route::Text;
using namespace orvane::mass;

namespace {

// StaticText properties (behind RectControl's 25).
enum : uint16_t { kStaticText = 25, kStaticTextFont = 29, kStaticTextSize = 30, kStaticMultiLine = 34 };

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

ORVANE_ASCII_LITERAL(kWindowName, "Window");
ORVANE_ASCII_LITERAL(kCanvasName, "Canvas");
ORVANE_ASCII_LITERAL(kStaticTextName, "StaticText");
ORVANE_ASCII_LITERAL(kPaneChildName, "_PaneChild");
ORVANE_LITERAL(kAboutWindowName, "AboutWindow");
ORVANE_LITERAL(kCanvas1Name, "Canvas1");
ORVANE_LITERAL(kStaticText1Name, "StaticText1");
ORVANE_LITERAL(kStaticText2Name, "StaticText2");
ORVANE_LITERAL(kApplicationName, "OrvaneRouteViewer");
ORVANE_LITERAL(kVersionWord, "Version ");
ORVANE_LITERAL(kDot, ".");

ORVANE_LITERAL(kMouseDownSig, "#MouseDown%b%o<AboutWindow>ii");
ORVANE_LITERAL(kMouseUpSig, "#MouseUp%%o<AboutWindow>ii");
ORVANE_LITERAL(kOpenSig, "#Open%%o<AboutWindow>");
ORVANE_LITERAL(kLayoutSig, "#Layout%%o<AboutWindow>");
ORVANE_LITERAL(kCreateControlsSig, "#CreateControls%%o<AboutWindow>");
ORVANE_LITERAL(kCanvas1Sig, "Canvas1%o<Canvas1>%o<AboutWindow>");
ORVANE_LITERAL(kCanvas1PaintSig, "Canvas1_Paint%%o<AboutWindow>o<Canvas1>o<Graphics>");
ORVANE_LITERAL(kStaticText1Sig, "StaticText1%o<StaticText1>%o<AboutWindow>");
ORVANE_LITERAL(kStaticText2Sig, "StaticText2%o<StaticText2>%o<AboutWindow>");
ORVANE_LITERAL(kControlLayoutSig, "_Layout%%o<Control>");
ORVANE_LITERAL(kSetWindowSig, "_SetWindow%%o<Control>o<Window>");
ORVANE_LITERAL(kIndexSig, "_Index%i%o<Control>");
ORVANE_LITERAL(kConstructorSig, "Constructor%%o<Control>i");
ORVANE_LITERAL(kMouseDownEvent, "MouseDown");
ORVANE_LITERAL(kMouseUpEvent, "MouseUp");
ORVANE_LITERAL(kOpenEvent, "Open");
ORVANE_LITERAL(kLayoutEvent, "Layout");
ORVANE_LITERAL(kCreateControlsEvent, "CreateControls");
ORVANE_LITERAL(kPaintEvent, "Paint");

enum AboutSlot : int32_t { kCanvas1PaintSlot = 6, kAboutMethodCount = 9 };

ClassRecord* gAboutWindow;
int32_t gOwnMethods;
ClassRecord* gControls[3];

int32_t& IndexField(ObjectHeader* control) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(control) + kControlIndexAt);
}

// ---- Controls -----------------------------------------------------------------------------

StringValue* LayoutOf(int32_t k) {
    return k == 0 ? ORVANE_STR(kIconLayout) : k == 1 ? ORVANE_STR(kNameLayout) : ORVANE_STR(kCreditLayout);
}
StringValue* NameOf(int32_t k) {
    return k == 0 ? ORVANE_STR(kCanvas1Name) : k == 1 ? ORVANE_STR(kStaticText1Name) : ORVANE_STR(kStaticText2Name);
}

template <int32_t K>
void __cdecl ControlLayout(ObjectHeader* self) {
    RuntimeMassPropertySetter(self, LayoutOf(K));
}
void __cdecl ControlSetWindow(ObjectHeader*, ObjectHeader*) {}
int32_t __cdecl ControlIndex(ObjectHeader* self) { return IndexField(self); }
void __cdecl ControlConstructor(ObjectHeader* self, int32_t index) {
    IndexField(self) = index;
    RectControlDefaultConstructor(self);
}

void __cdecl IconPaint(ObjectHeader* canvas, ObjectHeader* g) {
    Object window = Object::Adopt(controlWindowGetter(canvas, 0));
    if (!window || window.Get()->classPtr != gAboutWindow) return;
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, ObjectHeader*, ObjectHeader*)>(
        window.Get()->methodTable[gOwnMethods + kCanvas1PaintSlot].function)(window.Get(), canvas, g);
}

template <int32_t K>
ClassRecord* ControlClass() {
    if (gControls[K]) return gControls[K];
    ClassRecord* base = RuntimeLookupClass(K == 0 ? ORVANE_STR(kCanvasName) : ORVANE_STR(kStaticTextName));
    if (!base) return nullptr;
    const int32_t m = base->methodCount, i = base->interfaceCount;
    ClassRecord* c = orvane::NewClass(gControls[K], base,
                                      {m + 1, i + 1, base->eventCount, base->staticMethodCount, base->propertyCount},
                                      NameOf(K), base->instanceSize, nullptr, nullptr);
    orvane::SetMethod(c, m, reinterpret_cast<void*>(&ControlConstructor), ORVANE_STR(kConstructorSig));
    MethodEntry* paneChild = orvane::SetInterface(c, i, ORVANE_STR(kPaneChildName), kPaneChildEntries);
    orvane::SetVtableEntry(paneChild, kPaneChildLayout, reinterpret_cast<void*>(&ControlLayout<K>),
                           ORVANE_STR(kControlLayoutSig));
    orvane::SetVtableEntry(paneChild, kPaneChildSetWindow, reinterpret_cast<void*>(&ControlSetWindow),
                           ORVANE_STR(kSetWindowSig));
    orvane::SetVtableEntry(paneChild, kPaneChildIndex, reinterpret_cast<void*>(&ControlIndex), ORVANE_STR(kIndexSig));
    if (K == 0) orvane::SetEvent(c, kCanvasPaint, reinterpret_cast<void*>(&IconPaint), ORVANE_STR(kPaintEvent));
    return c;
}

template <int32_t K>
void AddControl(ObjectHeader* window) {
    ClassRecord* c = ControlClass<K>();
    if (!c) return;
    Object control = Object::Adopt(WindowAllocateObject(window, c));
    if (!control) return;
    ControlConstructor(control.Get(), -1);
    WindowAddControl(window, control.Get());
}

template <int32_t K>
ObjectHeader* __cdecl ControlGetter(ObjectHeader* window) {
    return RuntimeControlReference(window, NameOf(K));
}

// ---- The window ---------------------------------------------------------------------------

extern "C" bool __cdecl AboutMouseDown(ObjectHeader*, int32_t, int32_t) { return true; }
extern "C" void __cdecl AboutMouseUp(ObjectHeader* self, int32_t, int32_t) { RuntimeCloseWindow(self); }

Text Joined(const Text& a, StringValue* b) { return route::Join(a.Get(), b); }

// "OrvaneRouteViewer", then "Version " and the four numbers of the
// executable's version.
extern "C" void __cdecl AboutOpen(ObjectHeader* self) {
    Object app = Object::Adopt(getAppObject());
    Text eol = Text::Adopt(RuntimeEndOfLine(nullptr));
    Text text = route::Join(ORVANE_STR(kApplicationName), eol.Get());
    text = Joined(text, ORVANE_STR(kVersionWord));
    const int32_t fields[4] = {0, 1, 2, 4};  // Major, Minor, Bug, NonRelease
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0) text = Joined(text, ORVANE_STR(kDot));
        Text number = Text::Adopt(StringStr(double(app ? AppIntegerVersionStuffGetter(app.Get(), fields[i]) : 0)));
        text = Joined(text, number.Get());
    }
    Object label = Object::Adopt(RuntimeControlReference(self, ORVANE_STR(kStaticText1Name)));
    if (label) staticCaptionSetter(label.Get(), 0, text.Get());
}

extern "C" void __cdecl AboutLayout(ObjectHeader* self) { RuntimeMassPropertySetter(self, ORVANE_STR(kAboutLayout)); }

extern "C" void __cdecl AboutCreateControls(ObjectHeader* self) {
    AddControl<0>(self);
    AddControl<1>(self);
    AddControl<2>(self);
}

extern "C" void __cdecl AboutCanvas1Paint(ObjectHeader*, ObjectHeader*, ObjectHeader* g) { graphicsDrawNoteIcon(g, 0, 0); }

}  // namespace

ClassRecord* AboutWindowClass() {
    if (gAboutWindow) return gAboutWindow;
    ClassRecord* base = RuntimeLookupClass(ORVANE_STR(kWindowName));
    const int32_t m = base->methodCount;
    gOwnMethods = m;
    ClassRecord* c = orvane::NewClass(gAboutWindow, base,
                                      {m + kAboutMethodCount, base->interfaceCount, base->eventCount,
                                       base->staticMethodCount, base->propertyCount},
                                      ORVANE_STR(kAboutWindowName), kWindowSize, nullptr, nullptr);
    orvane::SetMethod(c, m + 0, reinterpret_cast<void*>(&AboutMouseDown), ORVANE_STR(kMouseDownSig));
    orvane::SetMethod(c, m + 1, reinterpret_cast<void*>(&AboutMouseUp), ORVANE_STR(kMouseUpSig));
    orvane::SetMethod(c, m + 2, reinterpret_cast<void*>(&AboutOpen), ORVANE_STR(kOpenSig));
    orvane::SetMethod(c, m + 3, reinterpret_cast<void*>(&AboutLayout), ORVANE_STR(kLayoutSig));
    orvane::SetMethod(c, m + 4, reinterpret_cast<void*>(&AboutCreateControls), ORVANE_STR(kCreateControlsSig));
    orvane::SetMethod(c, m + 5, reinterpret_cast<void*>(&ControlGetter<0>), ORVANE_STR(kCanvas1Sig));
    orvane::SetMethod(c, m + kCanvas1PaintSlot, reinterpret_cast<void*>(&AboutCanvas1Paint),
                      ORVANE_STR(kCanvas1PaintSig));
    orvane::SetMethod(c, m + 7, reinterpret_cast<void*>(&ControlGetter<1>), ORVANE_STR(kStaticText1Sig));
    orvane::SetMethod(c, m + 8, reinterpret_cast<void*>(&ControlGetter<2>), ORVANE_STR(kStaticText2Sig));
    orvane::SetEvent(c, kWindowMouseDown, reinterpret_cast<void*>(&AboutMouseDown), ORVANE_STR(kMouseDownEvent));
    orvane::SetEvent(c, kWindowMouseUp, reinterpret_cast<void*>(&AboutMouseUp), ORVANE_STR(kMouseUpEvent));
    orvane::SetEvent(c, kWindowOpen, reinterpret_cast<void*>(&AboutOpen), ORVANE_STR(kOpenEvent));
    orvane::SetEvent(c, kWindowLayout, reinterpret_cast<void*>(&AboutLayout), ORVANE_STR(kLayoutEvent));
    orvane::SetEvent(c, kWindowCreateControls, reinterpret_cast<void*>(&AboutCreateControls),
                     ORVANE_STR(kCreateControlsEvent));
    return c;
}

void ShowAboutWindow() {
    Object window = Object::Adopt(RuntimeNewObject(AboutWindowClass()));
    if (!window) return;
    WindowDefaultConstructor(window.Get());
    RuntimeShowModal(window.Get());
}

}  // namespace viewer
