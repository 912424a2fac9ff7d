/*
 * Builds the main window's controls from one table. Each row gives a control's name, the name of
 * the class it extends and its design-time properties. The classes are declared on first use and
 * cached. These classes apply their properties at layout and pass their events on to the main
 * window through the slots the table names. Helpers then find a control by its table name to read
 * check boxes, the slider and fields, to set fields and labels, or to push a button. The open
 * dialog, with the file types and filter it offers, is also set up here.
 */
#include "routeviewer/ViewerControls.h"

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "route/MapScale.h"
#include "routeviewer/ControlClass.h"
#include "routeviewer/MapCanvas.h"
#include "routeviewer/Window1.h"

namespace viewer {

using namespace orvane::classes;
using namespace orvane::mass;

namespace {

// ---- Design-time properties ---------------------------------------------------------------

#define COMMON(left, top, width, height)                                                                       \
    Int(kControlLeft, left), Int(kControlTop, top), Int(kControlWidth, width), Int(kControlHeight, height),     \
        Bool(kControlVisible, true), Bool(kControlEnabled, true), Bool(kControlAutoDeactivate, true)
// Locks a control to the left and bottom edges, as for most of the controls along the bottom.
#define LOCK_LEFT_BOTTOM Bool(kControlLockLeft, true), Bool(kControlLockBottom, true)
#define BUTTON_FONT String(kButtonTextFont, "MS UI Gothic"), Int(kButtonTextSize, 10)
#define STATIC_FONT String(kStaticTextFont, "MS UI Gothic"), Int(kStaticTextSize, 10)
// Both number fields share one row at top 493, are 53 by 19, and start as "0". Only their left
// edge differs.
#define FIELD(left)                                                                                              \
    COMMON(left, 493, 53, 19), LOCK_LEFT_BOTTOM, String(kEditText, "0"), String(kEditTextFont, "MS UI Gothic"), \
        Int(kEditTextSize, 10), Bool(kEditBorder, true), Bool(kEditScrollBar, true),                           \
        Bool(kEditScrollBarVertical, true), Bool(kEditUseFocusRing, true), Color(kEditBackColor, 255, 255, 255)

// The canvas is locked to all four sides, so it follows the window's size. No top is set here.
ORVANE_MASS_DATA(kCanvas1Layout, Int(kControlLeft, 2), Int(kControlWidth, 656), Int(kControlHeight, 465),
                 Bool(kControlVisible, true), Bool(kControlEnabled, true), Bool(kControlAutoDeactivate, true),
                 Bool(kControlLockLeft, true), Bool(kControlLockTop, true), Bool(kControlLockRight, true),
                 Bool(kControlLockBottom, true), Bool(kCanvasUseFocusRing, true));
ORVANE_MASS_DATA(kPushButton2Layout, COMMON(2, 492, 69, 20), LOCK_LEFT_BOTTOM, String(kButtonCaption, "再描画"),
                 BUTTON_FONT);
// FreeObj starts unchecked and the other statement boxes start checked. CheckBoxValue assumes the
// same defaults when a box is missing.
ORVANE_MASS_DATA(kEnableFreeObjLayout, COMMON(217, 468, 56, 20), LOCK_LEFT_BOTTOM, String(kButtonCaption, "FreeObj"),
                 BUTTON_FONT, Bool(kCheckBoxValue, false));
// The range and start value come from the route scale constants. If the value goes through
// ScaleOfSlider, a page step of 20 changes the scale by a factor of 10^0.2, about 1.58.
ORVANE_MASS_DATA(kScaleSliderLayout, COMMON(354, 491, 304, 28), LOCK_LEFT_BOTTOM, Int(kSliderMinimum, route::kSliderMinimum),
                 Int(kSliderValue, route::kSliderDefault), Int(kSliderMaximum, route::kSliderMaximum), Int(kSliderLineStep, 1), Int(kSliderPageStep, 20));
ORVANE_MASS_DATA(kStartDistanceFldLayout, FIELD(146));
ORVANE_MASS_DATA(kStartDirectionLayout, FIELD(237));
// This button is locked to the right and bottom edges instead of the left.
ORVANE_MASS_DATA(kPushButton1Layout, COMMON(589, 468, 69, 20), Bool(kControlLockRight, true),
                 Bool(kControlLockBottom, true), String(kButtonCaption, "ホームポジション"), BUTTON_FONT);
ORVANE_MASS_DATA(kEnableCurveLayout, COMMON(2, 468, 49, 20), LOCK_LEFT_BOTTOM, String(kButtonCaption, "Curve"),
                 BUTTON_FONT, Bool(kCheckBoxValue, true));
ORVANE_MASS_DATA(kEnablePitchLayout, COMMON(56, 468, 49, 20), LOCK_LEFT_BOTTOM, String(kButtonCaption, "Pitch"),
                 BUTTON_FONT, Bool(kCheckBoxValue, true));
ORVANE_MASS_DATA(kEnableLimitLayout, COMMON(110, 468, 49, 20), LOCK_LEFT_BOTTOM, String(kButtonCaption, "Limit"),
                 BUTTON_FONT, Bool(kCheckBoxValue, true));
ORVANE_MASS_DATA(kEnableStaLayout, COMMON(164, 468, 49, 20), LOCK_LEFT_BOTTOM, String(kButtonCaption, "Sta"),
                 BUTTON_FONT, Bool(kCheckBoxValue, true));
ORVANE_MASS_DATA(kStaticText1Layout, COMMON(82, 491, 61, 20), LOCK_LEFT_BOTTOM, String(kStaticText, "描画開始距離"),
                 STATIC_FONT);
ORVANE_MASS_DATA(kStaticText2Layout, COMMON(211, 491, 22, 20), LOCK_LEFT_BOTTOM, String(kStaticText, "角度"),
                 STATIC_FONT);
// The scale label starts at its value for a scale of 1.
ORVANE_MASS_DATA(kScaleLabelLayout, COMMON(302, 491, 48, 20), LOCK_LEFT_BOTTOM, String(kStaticText, "倍率: 1.00"),
                 STATIC_FONT);

#undef COMMON
#undef LOCK_LEFT_BOTTOM
#undef BUTTON_FONT
#undef STATIC_FONT
#undef FIELD

// ---- The table ----------------------------------------------------------------------------

constexpr int32_t kControls = int32_t(ControlId::kCount);

// One control: its name, the name of the class its class extends and its
// design-time properties.
struct ControlRow {
    StringValue* name;
    StringValue* base;
    StringValue* layout;
};

// The rows come from the control list in Window1Controls.inc. That list must follow ControlId
// order, so that rows[id] is the control's own row. The array is rebuilt on every call.
ControlRow RowOf(ControlId id) {
    const ControlRow rows[] = {
#define WINDOW1_CONTROL(name, base) {ORVANE_TEXT(#name), ORVANE_TEXT(#base), ORVANE_STR(k##name##Layout)},
#include "routeviewer/Window1Controls.inc"
#undef WINDOW1_CONTROL
    };
    return rows[int32_t(id)];
}

// Indexed by ControlId; a slot stays nil until that control's class is first asked for.
ClassRecord* gClasses[kControls];  // built on first use

// The control of a class of the table.
int32_t IdOfClass(ClassRecord* c) {
    // Gives -1 for a class outside the table, so ControlLayout leaves such objects alone.
    for (int32_t i = 0; i < kControls; ++i)
        if (gClasses[i] && gClasses[i] == c) return i;
    return -1;
}

// ---- What every control class has ---------------------------------------------------------

void __cdecl ControlLayout(ObjectHeader* self) {
    // Only the table's classes take properties, and they take them from their own row.
    const int32_t id = IdOfClass(self->classPtr);
    if (id >= 0) RuntimeMassPropertySetter(self, RowOf(ControlId(id)).layout);
}

// The index is stored first. Objects that are a BufferCanvas get its constructor; all other
// controls get the default rect-control constructor.
void __cdecl ControlConstructor(ObjectHeader* self, int32_t index) {
    ControlIndexField(self) = index;
    if (RuntimeObjectIsa(self, BufferCanvasClass()))
        BufferCanvasConstructor(self);
    else
        RectControlDefaultConstructor(self);
}

// ---- Events handed on to the window -------------------------------------------------------

// The control's window as a Window1, one reference; nil when the control
// has no window any more.
Object WindowOf(ObjectHeader* control) {
    // A control that has left its window gets an empty object. Any window found is passed through
    // RuntimeCheckCast against Window1 before it is used.
    Object window = Object::Adopt(controlWindowGetter(control, 0));
    if (!window) return window;
    return Object::Adopt(RuntimeCheckCast(window.Get(), Window1Class()));
}

// The slot is a template argument, so each forward row gets its own entry point with the calling
// convention the runtime calls.
template <Window1Slot K>
void __cdecl ForwardAction(ObjectHeader* control) {
    Object w = WindowOf(control);
    if (w) CallWindow1<void>(w.Get(), K, control);
}

template <Window1Slot K>
bool __cdecl ForwardPress(ObjectHeader* control, int32_t x, int32_t y) {
    Object w = WindowOf(control);
    // With no window, the press counts as unhandled.
    return w ? CallWindow1<bool>(w.Get(), K, control, x, y) : false;
}

template <Window1Slot K>
void __cdecl ForwardPoint(ObjectHeader* control, int32_t x, int32_t y) {
    Object w = WindowOf(control);
    if (w) CallWindow1<void>(w.Get(), K, control, x, y);
}

template <Window1Slot K>
void __cdecl ForwardPaint(ObjectHeader* control, ObjectHeader* g) {
    Object w = WindowOf(control);
    if (w) CallWindow1<void>(w.Get(), K, control, g);
}

// An event a control hands on to its window.
struct ForwardRow {
    ControlId control;
    orvane::EventRow event;
};

// The class a control's class extends: the module's own canvas, or an
// intrinsic class.
ClassRecord* BaseNamed(StringValue* name) {
    // The module's own canvas class is matched by name first, and only then does the runtime's
    // intrinsic lookup take over.
    ClassRecord* canvas = BufferCanvasClass();
    if (canvas && RuntimeStringCompare(name, canvas->name) == 0) return canvas;
    return RuntimeLookupClass(name);
}

ClassRecord* BuildClass(ControlId id) {
    const ControlRow row = RowOf(id);
    ClassRecord* base = BaseNamed(row.base);
    // The same control list is read again with another macro. Each row names the control, the
    // event, the event index and the handler shape. The shape picks one of the four Forward
    // templates.
    const ForwardRow forwards[] = {
#define WINDOW1_FORWARD(control, Event, index, shape) \
    {ControlId::k##control, {index, orvane::Routine(&Forward##shape<k##control##_##Event##Slot>), ORVANE_TEXT(#Event)}},
#include "routeviewer/Window1Controls.inc"
#undef WINDOW1_FORWARD
    };
    // Room for every forward of the table: none can be left out.
    constexpr int32_t kForwards = int32_t(sizeof forwards / sizeof forwards[0]);
    orvane::EventRow events[kForwards];
    int32_t n = 0;
    // Only this control's rows are copied, in table order. A control with no forwards is declared
    // with no events.
    for (const ForwardRow& f : forwards)
        if (f.control == id) events[n++] = f.event;
    orvane::Rows<orvane::EventRow> handled;
    handled.first = events;
    handled.count = n;
    // The control's cache slot is handed over together with the shared constructor and layout
    // routines.
    return DeclareControlClass(gClasses[int32_t(id)],
                               {row.name, base, orvane::Routine(&ControlConstructor), orvane::Routine(&ControlLayout)},
                               handled);
}

}  // namespace

ClassRecord* ControlClassOf(ControlId id) {
    ClassRecord* c = gClasses[int32_t(id)];
    // The class is built only while the cache slot is still empty.
    return c ? c : BuildClass(id);
}

void CreateWindow1Controls(ObjectHeader* window) {
    // Controls are made in ControlId order with index -1. A control whose class or object cannot
    // be made is skipped, and the rest are still made.
    for (int32_t i = 0; i < kControls; ++i) {
        ClassRecord* c = ControlClassOf(ControlId(i));
        if (!c) continue;
        Object control = Object::Adopt(WindowAllocateObject(window, c));
        if (!control) continue;
        ControlConstructor(control.Get(), -1);
        WindowAddControl(window, control.Get());
    }
}

Object ControlOf(ObjectHeader* window, ControlId id) {
    // The control is found by its table name. A nil window gives an empty object.
    return Object::Adopt(window ? RuntimeControlReference(window, RowOf(id).name) : nullptr);
}

bool CheckBoxValue(ObjectHeader* window, ControlId id) {
    Object box = ControlOf(window, id);
    // Without the box, the layout defaults apply: only FreeObj counts as unchecked.
    if (!box) return id != ControlId::kEnableFreeObj;
    return checkBoxValueGetter(box.Get(), 0) != 0;
}

int32_t SliderValue(ObjectHeader* window) {
    Object slider = ControlOf(window, ControlId::kScaleSlider);
    // A missing slider gives the same default value that the layout starts with.
    return slider ? scrollerPropGetter(slider.Get(), kSliderValueSelector) : route::kSliderDefault;
}

Text FieldText(ObjectHeader* window, ControlId id) {
    Object field = ControlOf(window, id);
    // A missing field gives an empty Text.
    return Text::Adopt(field ? editTextGetter(field.Get(), 0) : nullptr);
}

void SetFieldText(ObjectHeader* window, ControlId id, StringValue* text) {
    Object field = ControlOf(window, id);
    if (field) editTextSetter(field.Get(), 0, text);
}

void SetLabelText(ObjectHeader* window, ControlId id, StringValue* text) {
    Object label = ControlOf(window, id);
    if (label) staticCaptionSetter(label.Get(), 0, text);
}

void PushButton(ObjectHeader* window, ControlId id) {
    Object button = ControlOf(window, id);
    if (button) pushButtonPush(button.Get());
}

namespace {

// A type's name is what the dialog shows for it; a filter names types,
// ";" between them.
ORVANE_LITERAL(kRouteFilesType, "路線ファイル (*.csv, *.txt, *.rw)");
ORVANE_LITERAL(kRouteFilesExtensions, ".csv;.txt;.rw");
ORVANE_LITERAL(kAllFilesType, "すべてのファイル (*.*)");
// The filter joins the two type names above with ";".
ORVANE_LITERAL(kRouteFileFilter, "路線ファイル (*.csv, *.txt, *.rw);すべてのファイル (*.*)");
ORVANE_LITERAL(kViewerCreator, "R*ch");
ORVANE_LITERAL(kTextFileType, "TEXT");
ORVANE_LITERAL(kAnyFileType, "????");  // with no extensions: every file

}  // namespace

// Two types are registered: route files by their three extensions, and a catch-all type with no
// extensions.
void RegisterRouteFileTypes() {
    RuntimeRegisterFileType(ORVANE_STR(kRouteFilesType), ORVANE_STR(kViewerCreator), ORVANE_STR(kTextFileType),
                            ORVANE_STR(kRouteFilesExtensions));
    RuntimeRegisterFileType(ORVANE_STR(kAllFilesType), ORVANE_STR(kViewerCreator), ORVANE_STR(kAnyFileType), nullptr);
}

StringValue* RouteFileFilter() { return ORVANE_STR(kRouteFileFilter); }

ObjectHeader* ShowOpenDialog(ObjectHeader* initialFolder, StringValue* title, StringValue* filter) {
    // Offsets of the dialog fields module code stores into.
    constexpr int32_t kDialogTitleAt = 40, kDialogFilterAt = 60, kDialogInitialDirectoryAt = 64;
    // The dialog is the runtime's OpenDialog. Its initial folder, title and filter are stored by
    // raw offset, so these offsets must match that class's object layout.
    ClassRecord* c = RuntimeLookupClass(ORVANE_TEXT("OpenDialog"));
    Object dialog = Object::Adopt(c ? RuntimeNewObject(c) : nullptr);
    // Nothing is shown when the class or the object cannot be had.
    if (!dialog) return nullptr;
    objSetter(dialog.Get(), kDialogInitialDirectoryAt, initialFolder);
    stringSetter(dialog.Get(), kDialogTitleAt, title);
    stringSetter(dialog.Get(), kDialogFilterAt, filter);
    // The result of the modal dialog is returned as it comes.
    return FolderItemDialogShowModal(dialog.Get());
}

}  // namespace viewer
