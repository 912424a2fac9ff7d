#include "routeviewer/ViewerControls.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "routeviewer/MapCanvas.h"
#include "orvane/classes.h"
#include "routeviewer/Window1.h"

namespace viewer {

using namespace orvane::classes;

using route::Object;
using route::Text;
using namespace orvane::mass;

namespace {

// Property indexes of the standard controls (behind RectControl's 25).
enum : uint16_t {
    kCaption = 25,  // push buttons and check boxes
    kCheckBoxValue = 26,
    kButtonTextFont = 28,
    kButtonTextSize = 29,
    kEditText = 25,
    kEditBorder = 27,
    kEditBackColor = 34,
    kEditScrollBarVertical = 36,
    kEditScrollBar = 37,
    kEditTextFont = 38,
    kEditTextSize = 39,
    kEditUseFocusRing = 59,
    kStaticText = 25,
    kStaticTextFont = 29,
    kStaticTextSize = 30,
    kSliderMinimum = 25,
    kSliderValue = 26,
    kSliderMaximum = 27,
    kSliderLineStep = 28,
    kSliderPageStep = 29,
};

// Events of the standard controls (behind RectControl's 7).
enum : int32_t { kPushButtonAction = 7, kSliderValueChanged = 7 };

// Selectors of scrollerPropGetter.
enum : int32_t { kSliderValueSelector = 1 };

#define COMMON(left, top, width, height)                                                                       \
    Int(kControlLeft, left), Int(kControlTop, top), Int(kControlWidth, width), Int(kControlHeight, height),     \
        Bool(kControlVisible, true), Bool(kControlEnabled, true), Bool(kControlAutoDeactivate, true)
#define LOCK_LEFT_BOTTOM Bool(kControlLockLeft, true), Bool(kControlLockBottom, true)

ORVANE_MASS_DATA(kCanvas1Layout, Int(kControlLeft, 2), Int(kControlWidth, 656), Int(kControlHeight, 465),
                 Bool(kControlVisible, true), Bool(kControlEnabled, true), Bool(kControlAutoDeactivate, true),
                 Bool(kControlLockLeft, true), Bool(kControlLockTop, true), Bool(kControlLockRight, true),
                 Bool(kControlLockBottom, true), Bool(kCanvasUseFocusRing, true));
ORVANE_MASS_DATA(kPushButton2Layout, COMMON(2, 492, 69, 20), LOCK_LEFT_BOTTOM, String(kCaption, "再描画"),
                 String(kButtonTextFont, "MS UI Gothic"), Int(kButtonTextSize, 10));
ORVANE_MASS_DATA(kEnableFreeObjLayout, COMMON(217, 468, 56, 20), LOCK_LEFT_BOTTOM, String(kCaption, "FreeObj"),
                 String(kButtonTextFont, "MS UI Gothic"), Int(kButtonTextSize, 10), Bool(kCheckBoxValue, false));
ORVANE_MASS_DATA(kScaleSliderLayout, COMMON(354, 491, 304, 28), LOCK_LEFT_BOTTOM, Int(kSliderMinimum, -200),
                 Int(kSliderValue, -100), Int(kSliderMaximum, 50), Int(kSliderLineStep, 1), Int(kSliderPageStep, 20));
ORVANE_MASS_DATA(kStartDistanceFldLayout, COMMON(146, 493, 53, 19), LOCK_LEFT_BOTTOM, String(kEditText, "0"),
                 String(kEditTextFont, "MS UI Gothic"), Int(kEditTextSize, 10), Bool(kEditBorder, true),
                 Bool(kEditScrollBar, true), Bool(kEditScrollBarVertical, true), Bool(kEditUseFocusRing, true),
                 Color(kEditBackColor, 255, 255, 255));
ORVANE_MASS_DATA(kStartDirectionLayout, COMMON(237, 493, 53, 19), LOCK_LEFT_BOTTOM, String(kEditText, "0"),
                 String(kEditTextFont, "MS UI Gothic"), Int(kEditTextSize, 10), Bool(kEditBorder, true),
                 Bool(kEditScrollBar, true), Bool(kEditScrollBarVertical, true), Bool(kEditUseFocusRing, true),
                 Color(kEditBackColor, 255, 255, 255));
ORVANE_MASS_DATA(kPushButton1Layout, COMMON(589, 468, 69, 20), Bool(kControlLockRight, true),
                 Bool(kControlLockBottom, true), String(kCaption, "ホームポジション"),
                 String(kButtonTextFont, "MS UI Gothic"), Int(kButtonTextSize, 10));
ORVANE_MASS_DATA(kEnableCurveLayout, COMMON(2, 468, 49, 20), LOCK_LEFT_BOTTOM, String(kCaption, "Curve"),
                 String(kButtonTextFont, "MS UI Gothic"), Int(kButtonTextSize, 10), Bool(kCheckBoxValue, true));
ORVANE_MASS_DATA(kEnablePitchLayout, COMMON(56, 468, 49, 20), LOCK_LEFT_BOTTOM, String(kCaption, "Pitch"),
                 String(kButtonTextFont, "MS UI Gothic"), Int(kButtonTextSize, 10), Bool(kCheckBoxValue, true));
ORVANE_MASS_DATA(kEnableLimitLayout, COMMON(110, 468, 49, 20), LOCK_LEFT_BOTTOM, String(kCaption, "Limit"),
                 String(kButtonTextFont, "MS UI Gothic"), Int(kButtonTextSize, 10), Bool(kCheckBoxValue, true));
ORVANE_MASS_DATA(kEnableStaLayout, COMMON(164, 468, 49, 20), LOCK_LEFT_BOTTOM, String(kCaption, "Sta"),
                 String(kButtonTextFont, "MS UI Gothic"), Int(kButtonTextSize, 10), Bool(kCheckBoxValue, true));
ORVANE_MASS_DATA(kStaticText1Layout, COMMON(82, 491, 61, 20), LOCK_LEFT_BOTTOM, String(kStaticText, "描画開始距離"),
                 String(kStaticTextFont, "MS UI Gothic"), Int(kStaticTextSize, 10));
ORVANE_MASS_DATA(kStaticText2Layout, COMMON(211, 491, 22, 20), LOCK_LEFT_BOTTOM, String(kStaticText, "角度"),
                 String(kStaticTextFont, "MS UI Gothic"), Int(kStaticTextSize, 10));
ORVANE_MASS_DATA(kScaleLabelLayout, COMMON(302, 491, 48, 20), LOCK_LEFT_BOTTOM, String(kStaticText, "倍率: 1.00"),
                 String(kStaticTextFont, "MS UI Gothic"), Int(kStaticTextSize, 10));

#undef COMMON
#undef LOCK_LEFT_BOTTOM

ORVANE_ASCII_LITERAL(kPushButtonName, "PushButton");
ORVANE_ASCII_LITERAL(kCheckBoxName, "CheckBox");
ORVANE_ASCII_LITERAL(kSliderName, "Slider");
ORVANE_ASCII_LITERAL(kEditFieldName, "EditField");
ORVANE_ASCII_LITERAL(kStaticTextName, "StaticText");
ORVANE_ASCII_LITERAL(kOpenDialogName, "OpenDialog");
ORVANE_ASCII_LITERAL(kPaneChildName, "_PaneChild");

ORVANE_LITERAL(kCanvas1, "Canvas1");
ORVANE_LITERAL(kPushButton2, "PushButton2");
ORVANE_LITERAL(kEnableFreeObj, "EnableFreeObj");
ORVANE_LITERAL(kScaleSlider, "ScaleSlider");
ORVANE_LITERAL(kStartDistanceFld, "StartDistanceFld");
ORVANE_LITERAL(kStartDirection, "StartDirection");
ORVANE_LITERAL(kPushButton1, "PushButton1");
ORVANE_LITERAL(kEnableCurve, "EnableCurve");
ORVANE_LITERAL(kEnablePitch, "EnablePitch");
ORVANE_LITERAL(kEnableLimit, "EnableLimit");
ORVANE_LITERAL(kEnableSta, "EnableSta");
ORVANE_LITERAL(kStaticText1, "StaticText1");
ORVANE_LITERAL(kStaticText2, "StaticText2");
ORVANE_LITERAL(kScaleLabel, "ScaleLabel");

ORVANE_LITERAL(kLayoutSig, "_Layout%%o<Control>");
ORVANE_LITERAL(kSetWindowSig, "_SetWindow%%o<Control>o<Window>");
ORVANE_LITERAL(kIndexSig, "_Index%i%o<Control>");
ORVANE_LITERAL(kConstructorSig, "Constructor%%o<Control>i");
ORVANE_LITERAL(kGetterSig, "Control%o<RectControl>%o<Window1>");
ORVANE_LITERAL(kMouseDownEvent, "MouseDown");
ORVANE_LITERAL(kMouseDragEvent, "MouseDrag");
ORVANE_LITERAL(kMouseUpEvent, "MouseUp");
ORVANE_LITERAL(kPaintEvent, "Paint");
ORVANE_LITERAL(kActionEvent, "Action");
ORVANE_LITERAL(kValueChangedEvent, "ValueChanged");

// Offsets of the dialog fields module code stores into.
constexpr int32_t kDialogTitleAt = 40;
constexpr int32_t kDialogFilterAt = 60;
constexpr int32_t kDialogInitialDirectoryAt = 64;

ClassRecord* gClasses[int32_t(ControlId::kCount)];
int32_t gWindow1Methods;  // Window's method count: Window1's own slots follow

StringValue* NameOf(ControlId id) {
    switch (id) {
    case ControlId::kCanvas1: return ORVANE_STR(kCanvas1);
    case ControlId::kPushButton2: return ORVANE_STR(kPushButton2);
    case ControlId::kEnableFreeObj: return ORVANE_STR(kEnableFreeObj);
    case ControlId::kScaleSlider: return ORVANE_STR(kScaleSlider);
    case ControlId::kStartDistanceFld: return ORVANE_STR(kStartDistanceFld);
    case ControlId::kStartDirection: return ORVANE_STR(kStartDirection);
    case ControlId::kPushButton1: return ORVANE_STR(kPushButton1);
    case ControlId::kEnableCurve: return ORVANE_STR(kEnableCurve);
    case ControlId::kEnablePitch: return ORVANE_STR(kEnablePitch);
    case ControlId::kEnableLimit: return ORVANE_STR(kEnableLimit);
    case ControlId::kEnableSta: return ORVANE_STR(kEnableSta);
    case ControlId::kStaticText1: return ORVANE_STR(kStaticText1);
    case ControlId::kStaticText2: return ORVANE_STR(kStaticText2);
    default: return ORVANE_STR(kScaleLabel);
    }
}

StringValue* LayoutOf(ControlId id) {
    switch (id) {
    case ControlId::kCanvas1: return ORVANE_STR(kCanvas1Layout);
    case ControlId::kPushButton2: return ORVANE_STR(kPushButton2Layout);
    case ControlId::kEnableFreeObj: return ORVANE_STR(kEnableFreeObjLayout);
    case ControlId::kScaleSlider: return ORVANE_STR(kScaleSliderLayout);
    case ControlId::kStartDistanceFld: return ORVANE_STR(kStartDistanceFldLayout);
    case ControlId::kStartDirection: return ORVANE_STR(kStartDirectionLayout);
    case ControlId::kPushButton1: return ORVANE_STR(kPushButton1Layout);
    case ControlId::kEnableCurve: return ORVANE_STR(kEnableCurveLayout);
    case ControlId::kEnablePitch: return ORVANE_STR(kEnablePitchLayout);
    case ControlId::kEnableLimit: return ORVANE_STR(kEnableLimitLayout);
    case ControlId::kEnableSta: return ORVANE_STR(kEnableStaLayout);
    case ControlId::kStaticText1: return ORVANE_STR(kStaticText1Layout);
    case ControlId::kStaticText2: return ORVANE_STR(kStaticText2Layout);
    default: return ORVANE_STR(kScaleLabelLayout);
    }
}

// The intrinsic class a control's class extends.
ClassRecord* BaseOf(ControlId id) {
    switch (id) {
    case ControlId::kCanvas1: return BufferCanvasClass();
    case ControlId::kPushButton1:
    case ControlId::kPushButton2: return RuntimeLookupClass(ORVANE_STR(kPushButtonName));
    case ControlId::kScaleSlider: return RuntimeLookupClass(ORVANE_STR(kSliderName));
    case ControlId::kStartDistanceFld:
    case ControlId::kStartDirection: return RuntimeLookupClass(ORVANE_STR(kEditFieldName));
    case ControlId::kStaticText1:
    case ControlId::kStaticText2:
    case ControlId::kScaleLabel: return RuntimeLookupClass(ORVANE_STR(kStaticTextName));
    default: return RuntimeLookupClass(ORVANE_STR(kCheckBoxName));
    }
}

int32_t& IndexField(ObjectHeader* control) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(control) + kControlIndexAt);
}

// ---- What every control class has ---------------------------------------------------------

template <ControlId K>
void __cdecl ControlLayout(ObjectHeader* self) {
    RuntimeMassPropertySetter(self, LayoutOf(K));
}

void __cdecl ControlSetWindow(ObjectHeader*, ObjectHeader*) {}

int32_t __cdecl ControlIndex(ObjectHeader* self) { return IndexField(self); }

template <ControlId K>
void __cdecl ControlConstructor(ObjectHeader* self, int32_t index) {
    IndexField(self) = index;
    if (K == ControlId::kCanvas1)
        BufferCanvasConstructor(self);
    else
        RectControlDefaultConstructor(self);
}

// The control's window as a Window1, one reference; nil when the control
// has no window any more.
Object WindowOf(ObjectHeader* control) {
    Object window = Object::Adopt(controlWindowGetter(control, 0));
    if (!window) return window;
    return Object::Adopt(RuntimeCheckCast(window.Get(), Window1Class()));
}

void* WindowSlot(ObjectHeader* window, int32_t slot) { return window->methodTable[gWindow1Methods + slot].function; }

// ---- Forwarded events ---------------------------------------------------------------------

bool __cdecl Canvas1MouseDown(ObjectHeader* canvas, int32_t x, int32_t y) {
    Object w = WindowOf(canvas);
    if (!w) return false;
    return reinterpret_cast<bool(__cdecl*)(ObjectHeader*, ObjectHeader*, int32_t, int32_t)>(
        WindowSlot(w.Get(), kCanvas1MouseDownSlot))(w.Get(), canvas, x, y);
}

void __cdecl Canvas1MouseDrag(ObjectHeader* canvas, int32_t x, int32_t y) {
    Object w = WindowOf(canvas);
    if (!w) return;
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, ObjectHeader*, int32_t, int32_t)>(
        WindowSlot(w.Get(), kCanvas1MouseDragSlot))(w.Get(), canvas, x, y);
}

void __cdecl Canvas1MouseUp(ObjectHeader* canvas, int32_t x, int32_t y) {
    Object w = WindowOf(canvas);
    if (!w) return;
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, ObjectHeader*, int32_t, int32_t)>(
        WindowSlot(w.Get(), kCanvas1MouseUpSlot))(w.Get(), canvas, x, y);
}

void __cdecl Canvas1Paint(ObjectHeader* canvas, ObjectHeader* g) {
    Object w = WindowOf(canvas);
    if (!w) return;
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, ObjectHeader*, ObjectHeader*)>(
        WindowSlot(w.Get(), kCanvas1PaintSlot))(w.Get(), canvas, g);
}

template <int32_t Slot>
void __cdecl ForwardToWindow(ObjectHeader* control) {
    Object w = WindowOf(control);
    if (!w) return;
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, ObjectHeader*)>(WindowSlot(w.Get(), Slot))(w.Get(), control);
}

// ---- The classes --------------------------------------------------------------------------

template <ControlId K>
ClassRecord* ControlClass() {
    ClassRecord*& global = gClasses[int32_t(K)];
    if (global) return global;
    ClassRecord* base = BaseOf(K);
    if (!base) return nullptr;
    const int32_t m = base->methodCount, i = base->interfaceCount;
    ClassRecord* c = orvane::NewClass(global, base, {m + 1, i + 1, base->eventCount, base->staticMethodCount,
                                                     base->propertyCount},
                                      NameOf(K), base->instanceSize, nullptr, nullptr);
    orvane::SetMethod(c, m, reinterpret_cast<void*>(&ControlConstructor<K>), ORVANE_STR(kConstructorSig));
    MethodEntry* paneChild = orvane::SetInterface(c, i, ORVANE_STR(kPaneChildName), kPaneChildEntries);
    orvane::SetVtableEntry(paneChild, kPaneChildLayout, reinterpret_cast<void*>(&ControlLayout<K>),
                           ORVANE_STR(kLayoutSig));
    orvane::SetVtableEntry(paneChild, kPaneChildSetWindow, reinterpret_cast<void*>(&ControlSetWindow),
                           ORVANE_STR(kSetWindowSig));
    orvane::SetVtableEntry(paneChild, kPaneChildIndex, reinterpret_cast<void*>(&ControlIndex), ORVANE_STR(kIndexSig));
    switch (K) {
    case ControlId::kCanvas1:
        orvane::SetEvent(c, kCanvasMouseDown, reinterpret_cast<void*>(&Canvas1MouseDown), ORVANE_STR(kMouseDownEvent));
        orvane::SetEvent(c, kCanvasMouseDrag, reinterpret_cast<void*>(&Canvas1MouseDrag), ORVANE_STR(kMouseDragEvent));
        orvane::SetEvent(c, kCanvasMouseUp, reinterpret_cast<void*>(&Canvas1MouseUp), ORVANE_STR(kMouseUpEvent));
        orvane::SetEvent(c, kCanvasPaint, reinterpret_cast<void*>(&Canvas1Paint), ORVANE_STR(kPaintEvent));
        break;
    case ControlId::kPushButton1:
        orvane::SetEvent(c, kPushButtonAction, reinterpret_cast<void*>(&ForwardToWindow<kPushButton1ActionSlot>),
                         ORVANE_STR(kActionEvent));
        break;
    case ControlId::kPushButton2:
        orvane::SetEvent(c, kPushButtonAction, reinterpret_cast<void*>(&ForwardToWindow<kPushButton2ActionSlot>),
                         ORVANE_STR(kActionEvent));
        break;
    case ControlId::kScaleSlider:
        orvane::SetEvent(c, kSliderValueChanged,
                         reinterpret_cast<void*>(&ForwardToWindow<kScaleSliderValueChangedSlot>),
                         ORVANE_STR(kValueChangedEvent));
        break;
    default:
        break;
    }
    return c;
}

template <ControlId K>
void AddControl(ObjectHeader* window) {
    ClassRecord* c = ControlClass<K>();
    if (!c) return;
    Object control = Object::Adopt(WindowAllocateObject(window, c));
    if (!control) return;
    ControlConstructor<K>(control.Get(), -1);
    WindowAddControl(window, control.Get());
}

// A control of the window by name, one reference; nil when it is gone.
Object ControlNamed(ObjectHeader* window, ControlId id) {
    return Object::Adopt(window ? RuntimeControlReference(window, NameOf(id)) : nullptr);
}

template <ControlId K>
ObjectHeader* __cdecl ControlGetter(ObjectHeader* window) {
    return ControlNamed(window, K).Release();
}

}  // namespace

void CreateWindow1Controls(ObjectHeader* window) {
    AddControl<ControlId::kCanvas1>(window);
    AddControl<ControlId::kPushButton2>(window);
    AddControl<ControlId::kEnableFreeObj>(window);
    AddControl<ControlId::kScaleSlider>(window);
    AddControl<ControlId::kStartDistanceFld>(window);
    AddControl<ControlId::kStartDirection>(window);
    AddControl<ControlId::kPushButton1>(window);
    AddControl<ControlId::kEnableCurve>(window);
    AddControl<ControlId::kEnablePitch>(window);
    AddControl<ControlId::kEnableLimit>(window);
    AddControl<ControlId::kEnableSta>(window);
    AddControl<ControlId::kStaticText1>(window);
    AddControl<ControlId::kStaticText2>(window);
    AddControl<ControlId::kScaleLabel>(window);
}

void SetControlGetters(ClassRecord* c, int32_t m) {
    gWindow1Methods = m;
    StringValue* sig = ORVANE_STR(kGetterSig);
    orvane::SetMethod(c, m + 18, reinterpret_cast<void*>(&ControlGetter<ControlId::kCanvas1>), sig);
    orvane::SetMethod(c, m + 23, reinterpret_cast<void*>(&ControlGetter<ControlId::kPushButton2>), sig);
    orvane::SetMethod(c, m + 25, reinterpret_cast<void*>(&ControlGetter<ControlId::kEnableFreeObj>), sig);
    orvane::SetMethod(c, m + 26, reinterpret_cast<void*>(&ControlGetter<ControlId::kScaleSlider>), sig);
    orvane::SetMethod(c, m + 28, reinterpret_cast<void*>(&ControlGetter<ControlId::kStartDistanceFld>), sig);
    orvane::SetMethod(c, m + 29, reinterpret_cast<void*>(&ControlGetter<ControlId::kStartDirection>), sig);
    orvane::SetMethod(c, m + 30, reinterpret_cast<void*>(&ControlGetter<ControlId::kPushButton1>), sig);
    orvane::SetMethod(c, m + 32, reinterpret_cast<void*>(&ControlGetter<ControlId::kEnableCurve>), sig);
    orvane::SetMethod(c, m + 33, reinterpret_cast<void*>(&ControlGetter<ControlId::kEnablePitch>), sig);
    orvane::SetMethod(c, m + 34, reinterpret_cast<void*>(&ControlGetter<ControlId::kEnableLimit>), sig);
    orvane::SetMethod(c, m + 35, reinterpret_cast<void*>(&ControlGetter<ControlId::kEnableSta>), sig);
    orvane::SetMethod(c, m + 36, reinterpret_cast<void*>(&ControlGetter<ControlId::kStaticText1>), sig);
    orvane::SetMethod(c, m + 37, reinterpret_cast<void*>(&ControlGetter<ControlId::kStaticText2>), sig);
    orvane::SetMethod(c, m + 38, reinterpret_cast<void*>(&ControlGetter<ControlId::kScaleLabel>), sig);
}

Object Canvas1Of(ObjectHeader* window) { return ControlNamed(window, ControlId::kCanvas1); }

bool CheckBoxValue(ObjectHeader* window, ControlId id) {
    Object box = ControlNamed(window, id);
    if (!box) return id != ControlId::kEnableFreeObj;
    return checkBoxValueGetter(box.Get(), 0) != 0;
}

int32_t SliderValue(ObjectHeader* window) {
    Object slider = ControlNamed(window, ControlId::kScaleSlider);
    return slider ? scrollerPropGetter(slider.Get(), kSliderValueSelector) : -100;
}

Text FieldText(ObjectHeader* window, ControlId id) {
    Object field = ControlNamed(window, id);
    return Text::Adopt(field ? editTextGetter(field.Get(), 0) : nullptr);
}

void SetFieldText(ObjectHeader* window, ControlId id, StringValue* text) {
    Object field = ControlNamed(window, id);
    if (field) editTextSetter(field.Get(), 0, text);
}

void SetLabelText(ObjectHeader* window, ControlId id, StringValue* text) {
    Object label = ControlNamed(window, id);
    if (label) staticCaptionSetter(label.Get(), 0, text);
}

void PushButton(ObjectHeader* window, ControlId id) {
    Object button = ControlNamed(window, id);
    if (button) pushButtonPush(button.Get());
}

ObjectHeader* ShowOpenDialog(ObjectHeader* initialFolder, StringValue* title, StringValue* filter) {
    ClassRecord* c = RuntimeLookupClass(ORVANE_STR(kOpenDialogName));
    Object dialog = Object::Adopt(c ? RuntimeNewObject(c) : nullptr);
    if (!dialog) return nullptr;
    objSetter(dialog.Get(), kDialogInitialDirectoryAt, initialFolder);
    stringSetter(dialog.Get(), kDialogTitleAt, title);
    stringSetter(dialog.Get(), kDialogFilterAt, filter);
    return FolderItemDialogShowModal(dialog.Get());
}

}  // namespace viewer
