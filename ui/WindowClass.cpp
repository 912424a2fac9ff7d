// The Window class: its properties, the menu handlers a window holds, and
// the class rows. The methods are the lifecycle's (ui/WindowLifecycle.cpp)
// and the controls' and drawing's routines.
#include "ui/window.h"

#include <cstddef>

#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/StringMap.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "startup/ProcessState.h"
#include "startup/SystemVersion.h"
#include "strings/string.h"
#include "ui/NilArgument.h"
#include "ui/ViewWindow.h"
#include "ui/WindowDrawing.h"
#include "ui/WindowEvents.h"
#include "ui/WindowFrames.h"
#include "ui/WindowGeometry.h"
#include "ui/WindowLifecycle.h"
#include "ui/WindowObject.h"

// ---- Properties --------------------------------------------------------------------------

extern "C" int32_t windowPosGetter(ObjectHeader* window, int32_t selector) {
    // Serves Left, Top, Width and Height through selectors 0 to 3, and any other selector answers
    // 0. Width and height come from the edges: a client area from (100,50) to (740,530) gives 640
    // and 480.
    if (!window) RUNCTL_NIL("self", 0);
    WindowObject* w = AsWindow(window);
    Rect16 r = w->bounds;
    // Once the native window exists, its live client rectangle in screen coordinates is read
    // instead of the stored bounds, so a move or resize by the user shows at once.
    if (ViewWindow* view = w->native) r = ToRect16(ClientScreenRect(view->handle.Get()));
    switch (selector) {
        case 0: return r.left;
        case 1: return r.top;
        case 2: return r.right - r.left;
        case 3: return r.bottom - r.top;
        default: return 0;
    }
}

extern "C" void windowPosSetter(ObjectHeader* window, int32_t selector, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    // A full-screen window ignores position changes, and the stored bounds stay as they were.
    if (w->fullScreen) return;
    Rect16& b = w->bounds;
    // Left and Top move the whole rectangle and keep its size, while Width and Height move only
    // the right or bottom edge. With bounds (10,20)-(110,70), Left = 50 shifts by 40 to
    // (50,20)-(150,70), and then Width = 200 sets right to 250; the sums are narrowed to int16_t
    // like the rectangle's fields.
    switch (selector) {
        case 0: b = OffsetRect16(b, value - b.left, 0); break;
        case 1: b = OffsetRect16(b, 0, value - b.top); break;
        case 2: b.right = int16_t(b.left + value); break;
        case 3: b.bottom = int16_t(b.top + value); break;
        default: return;
    }
    // Only the bounds change here; with a native window a pending move is flagged for the loop's
    // next iteration, except for frames 2 and 4.
    if (w->native && w->frame != 2 && w->frame != 4) w->native->pendingGeometry = true;
}

extern "C" void windowVisibleSetter(ObjectHeader* window, int32_t, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    // Without a native window only the field is recorded, for when the window is made.
    if (!AsWindow(window)->native) {
        AsWindow(window)->visible = value != 0;
        return;
    }
    // Showing is left to the loop through the shown flag, while hiding goes through
    // RuntimeHideWindow at once.
    if (value) {
        AsWindow(window)->visible = 1;
        AsWindow(window)->native->shown = true;  // shown on the next iteration
    } else {
        RuntimeHideWindow(window);
    }
}

extern "C" void windowFullScreenSetter(ObjectHeader* window, int32_t, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    bool on = value != 0;
    ViewWindow* view = w->native;
    if (!view) {  // applied when the native window is made
        w->fullScreen = on;
        w->fullScreenPending = on;
        return;
    }
    // A window that has begun closing keeps its current mode.
    if (view->closing) return;
    // The field changes before the native switch, so it already holds the new mode while
    // EnterFullScreen or LeaveFullScreen runs.
    if (on) {
        w->fullScreen = 1;  // the position setters do nothing from now on
        EnterFullScreen(w, view);
    } else {
        w->fullScreen = 0;
        LeaveFullScreen(w, view);
    }
}

extern "C" void windowTitleSetter(ObjectHeader* window, int32_t, StringValue* title) {
    // A nil window gives an assertion report here rather than the nil-argument report the other
    // setters use.
    if (!window) {
        RuntimeAssertionReport(0, 0, "runctl", __LINE__, "window",
                               "Trying to set the window's title, but there was no window");
        return;
    }
    WindowObject* w = AsWindow(window);
    // The string references move from the old title to the new one before the field changes; the
    // native text follows only when the window exists.
    RuntimeLockUnlockStrings(title, w->title);
    w->title = title;
    if (!w->native) return;
    // Windows NT gets the title as wide text, and other systems get the string's bytes through the
    // ANSI call.
    if (IsWindowsNT())
        SetWindowTextW(w->native->handle.Get(), WideTitle(title).data());
    else
        SetWindowTextA(w->native->handle.Get(), StringText(title));
}

// MenuBarVisible: the window in front shows or hides its menu bar at once;
// any other does so when it is next activated.
extern "C" void windowMenuBarVisibleSetter(ObjectHeader* window, int32_t, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    w->menuBarVisible = value != 0;
    // Being in front is judged by comparing the handle with GetForegroundWindow, so a runtime
    // window that is not the system's foreground window only records the flag.
    if (w->native && w->native->handle.Get() == GetForegroundWindow()) ShowMenuBar(w, w->menuBarVisible != 0);
}

// HasBackColor and BackColor: the row's parameter is the field's offset.
extern "C" void windowBackColorSetter(ObjectHeader* window, int32_t field, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    // The HasBackColor row's parameter equals that field's offset; any other parameter writes
    // BackColor, with the integer taken as an unsigned colour value.
    if (field == int32_t(offsetof(WindowObject, hasBackColor)))
        w->hasBackColor = value != 0;
    else
        w->backColor = uint32_t(value);
    // Without a native window only the fields change; otherwise ApplyBackground passes them on to
    // it.
    if (!w->native) return;
    ApplyBackground(w, w->native);
    // The controls that show the window's colour behind them paint again too.
    RedrawWindow(w->native->handle.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

extern "C" void windowBackdropSetter(ObjectHeader* window, int32_t, ObjectHeader* picture) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    // The window object holds the picture's reference; the native window's copy below is borrowed,
    // as ViewWindow declares, and the erasing invalidation repaints the whole client area with it.
    RuntimeLockUnlockObjects(picture, w->backdrop);
    w->backdrop = picture;
    if (!w->native) return;
    w->native->backdrop = picture;
    InvalidateRect(w->native->handle.Get(), nullptr, TRUE);
}

extern "C" int32_t windowHandleGetter(ObjectHeader* window, int32_t) {
    if (!window) RUNCTL_NIL("self", 0);
    ViewWindow* view = AsWindow(window)->native;
    // Without a native window the answer is 0; otherwise the handle's value passes through
    // intptr_t into the int32_t result.
    return view ? int32_t(reinterpret_cast<intptr_t>(view->handle.Get())) : 0;
}

extern "C" int32_t windowControlCountGetter(ObjectHeader* window, int32_t) {
    if (!window) RUNCTL_NIL("self", 0);
    StringMap* controls = AsWindow(window)->controls;
    // A window whose control map is gone, as after finalizing, counts 0 controls.
    return controls ? controls->Count() : 0;
}

extern "C" int32_t windowMouseGetter(ObjectHeader* window, int32_t which) {
    if (!window) RUNCTL_NIL("self", 0);
    // Parameter 0 (MouseX) answers x and any other parameter answers y. The point is converted to
    // the native window's client coordinates when there is one and is otherwise left in screen
    // coordinates; if GetCursorPos fails it stays at 0,0.
    POINT p = {0, 0};
    GetCursorPos(&p);
    if (ViewWindow* view = AsWindow(window)->native) ScreenToClient(view->handle.Get(), &p);
    return which == 0 ? p.x : p.y;
}

// MacWindowPtr and DockItem read through this getter and always get 0.
extern "C" int32_t windowNoValueGetter(ObjectHeader*, int32_t) { return 0; }

extern "C" ObjectHeader* WindowMenuBarGetter(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self", nullptr);
    ObjectHeader* menu = AsWindow(window)->menuBar;
    // The menu bar is returned with one more lock, which the caller then owns.
    RuntimeLockObject(menu);
    return menu;
}

extern "C" void WindowMenuBarSetter(ObjectHeader* window, ObjectHeader* menu) {
    if (!window) RUNCTL_NIL("self");
    // A missing application object is reported, but the menu bar is still set.
    if (!gApplicationObject)
        RuntimeAssertionReport(0, 0, "runctl", __LINE__, "app",
                               "You don't have an application object and we're expecting one");
    WindowObject* w = AsWindow(window);
    RuntimeLockUnlockObjects(menu, w->menuBar);
    w->menuBar = menu;
    // The window in front with its bar hidden keeps it hidden: the new bar
    // shows when MenuBarVisible or an activation asks for it.
    if (!gMDIMode && w->native && !w->menuBarVisible && w->native->handle.Get() == GetForegroundWindow()) return;
    // In MDI mode, or for a window that is not in front or shows its bar, the bar is attached at
    // once.
    AttachMenuBar(w);
}

// Method _AddMenuHandler: the handler answers the menu item of that name
// while the window is in front (locked; a later one for the name replaces it).
extern "C" void WindowAddMenuHandler(ObjectHeader* window, StringValue* name, ObjectHeader* handler) {
    if (!window) RUNCTL_NIL("self");
    // A nil name or handler is ignored without a report.
    if (!name || !handler) return;
    WindowObject* w = AsWindow(window);
    if (!w->menuHandlers) return;  // closed: the window answers no menu any more
    void* old = nullptr;
    // The old handler is looked up before the insert replaces it, and the new one is locked before
    // the old is unlocked, so registering the same handler again under its name never drops its
    // count to zero in between.
    const bool had = w->menuHandlers->Find(name, &old);
    RuntimeLockObject(handler);
    w->menuHandlers->Insert(name, handler);
    if (had) RuntimeUnlockObject(static_cast<ObjectHeader*>(old));
}

// The MenuBar row: property routines take (object, parameter[, value]).
extern "C" ObjectHeader* windowMenuBarPropertyGetter(ObjectHeader* window, int32_t) {
    // Both adapters drop the row's parameter and call the plain getter or setter.
    return WindowMenuBarGetter(window);
}
extern "C" void windowMenuBarPropertySetter(ObjectHeader* window, int32_t, ObjectHeader* menu) {
    WindowMenuBarSetter(window, menu);
}

namespace {

void __cdecl FinalizeWindow(ObjectHeader* window) {
    // Runs when the window object goes and gives up every reference it holds: the menu bar, each
    // stored control and menu handler, the backdrop, the mouse cursor, reserved3 and the three
    // strings.
    WindowObject* w = AsWindow(window);
    RuntimeUnlockObject(w->menuBar);
    w->menuBar = nullptr;
    // Each map is detached from the object before it is walked and deleted, so the object never
    // points at a deleted map, and a menu handler added afterwards finds none and is refused.
    if (StringMap* controls = w->controls) {
        w->controls = nullptr;
        controls->ForEach([](StringValue*, void* c) { RuntimeUnlockObject(static_cast<ObjectHeader*>(c)); });
        delete controls;
    }
    if (StringMap* handlers = w->menuHandlers) {
        w->menuHandlers = nullptr;
        handlers->ForEach([](StringValue*, void* h) { RuntimeUnlockObject(static_cast<ObjectHeader*>(h)); });
        delete handlers;
    }
    RuntimeUnlockObject(w->backdrop);
    RuntimeUnlockObject(w->mouseCursor);
    RuntimeUnlockObject(w->reserved3);
    StringRelease(w->title);
    StringRelease(w->balloonHelp);
    StringRelease(w->floaterProcess);
    w->backdrop = w->mouseCursor = w->reserved3 = nullptr;
    w->title = w->balloonHelp = w->floaterProcess = nullptr;
}

// Class types looked up by name, used below as the types of properties and parameters.
const ClassTypeRef kPictureType = ORVANE_CLASS_TYPE("Picture");
const ClassTypeRef kGraphicsType = ORVANE_CLASS_TYPE("Graphics");
const ClassTypeRef kMouseCursorType = ORVANE_CLASS_TYPE("MouseCursor");
const ClassTypeRef kDockItemType = ORVANE_CLASS_TYPE("DockItem");
const ClassTypeRef kMenuItemType = ORVANE_CLASS_TYPE("MenuItem");
const ClassTypeRef kWindowType = ORVANE_CLASS_TYPE("Window");
const ClassTypeRef kObjectType = ORVANE_CLASS_TYPE("Object");

#define FIELD_ROWS_OF WindowObject
// One getter and one setter serve all four position rows; the row's last value is the selector: 0
// Left, 1 Top, 2 Width, 3 Height.
#define POSITION(name, selector) \
    {0, name, &kIntegerType, Fn(&windowPosGetter), "windowPosGetter", Fn(&windowPosSetter), "windowPosSetter", selector}

// Each row's last value is the parameter its routines get: a selector for computed rows such as
// MouseX (0) and MouseY (1), or the field's offset from FIELD_AT for rows over a field, so that
// one setter such as windowBackColorSetter can tell HasBackColor from BackColor.
PropertyRow kWindowProperties[] = {
    {0, "Visible", &kBooleanType, nullptr, "boolGetter", Fn(&windowVisibleSetter), "windowVisibleSetter",
     FIELD_AT(visible)},
    POSITION("Left", 0),
    POSITION("Top", 1),
    POSITION("Width", 2),
    POSITION("Height", 3),
    INT_FIELD("Placement", placement),
    {0, "Title", &kStringType, nullptr, "stringGetter", Fn(&windowTitleSetter), "windowTitleSetter", FIELD_AT(title)},
    {0, "FullScreen", &kBooleanType, nullptr, "boolGetter", Fn(&windowFullScreenSetter), "windowFullScreenSetter",
     FIELD_AT(fullScreen)},
    {0, "MenuBarVisible", &kBooleanType, nullptr, "boolGetter", Fn(&windowMenuBarVisibleSetter),
     "windowMenuBarVisibleSetter", FIELD_AT(menuBarVisible)},
    BOOL_FIELD("CloseBox", closeBox),
    BOOL_FIELD("GrowIcon", growIcon),
    BOOL_FIELD("ZoomIcon", zoomIcon),
    INT_FIELD("Frame", frame),
    BOOL_FIELD("Composite", composite),
    BOOL_FIELD("LiveResize", liveResize),
    {0, "Backdrop", &kPictureType.header, nullptr, "objGetter", Fn(&windowBackdropSetter), "windowBackdropSetter",
     FIELD_AT(backdrop)},
    {0, "Graphics", &kGraphicsType.header, Fn(&windowGraphicsGetter), "windowGraphicsGetter", nullptr, nullptr, 0},
    {0, "HasBackColor", &kBooleanType, nullptr, "boolGetter", Fn(&windowBackColorSetter), "windowBackColorSetter",
     FIELD_AT(hasBackColor)},
    {0, "BackColor", &kColorType, nullptr, "intGetter", Fn(&windowBackColorSetter), "windowBackColorSetter",
     FIELD_AT(backColor)},
    STRING_FIELD("BalloonHelp", balloonHelp),
    SHORT_FIELD("MinWidth", minWidth),
    SHORT_FIELD("MinHeight", minHeight),
    SHORT_FIELD("MaxWidth", maxWidth),
    SHORT_FIELD("MaxHeight", maxHeight),
    INT_FIELD("MacProcId", macProcId),
    OBJECT_FIELD("MouseCursor", &kMouseCursorType.header, mouseCursor),
    {0, "ControlCount", &kIntegerType, Fn(&windowControlCountGetter), "windowControlCountGetter", nullptr, nullptr, 0},
    STRING_FIELD("FloaterProcess", floaterProcess),
    {0, "MouseX", &kIntegerType, Fn(&windowMouseGetter), "windowMouseGetter", nullptr, nullptr, 0},
    {0, "MouseY", &kIntegerType, Fn(&windowMouseGetter), "windowMouseGetter", nullptr, nullptr, 1},
    {0, "MacWindowPtr", &kIntegerType, Fn(&windowNoValueGetter), "windowNoValueGetter", nullptr, nullptr, 0},
    {0, "WinHWND", &kIntegerType, Fn(&windowHandleGetter), "windowHandleGetter", nullptr, nullptr, 0},
    {0, "DockItem", &kDockItemType.header, Fn(&windowNoValueGetter), nullptr, nullptr, nullptr, 0},
    {0, "MenuBar", &kMenuItemType.header, Fn(&windowMenuBarPropertyGetter), "windowMenuBarPropertyGetter",
     Fn(&windowMenuBarPropertySetter), "windowMenuBarPropertySetter", 0},
};

#undef FIELD_ROWS_OF
#undef POSITION

// Parameter lists of the methods below; the count given in each method row matches the number of
// records here.
const ParameterRecord kShowWithinParams[] = {{"parentWindow", &kWindowType.header, 0, {}, {}},
                                             {"facing", &kIntegerType, 0, {}, {}}};
const ParameterRecord kParentParams[] = {{"parentWindow", &kWindowType.header, 0, {}, {}}};
const ParameterRecord kRectParams[] = {{"x", &kIntegerType, 0, {}, {}},
                                       {"y", &kIntegerType, 0, {}, {}},
                                       {"width", &kIntegerType, 0, {}, {}},
                                       {"height", &kIntegerType, 0, {}, {}}};
const ParameterRecord kTypeParams[] = {{"type", &kStringType, 0, {}, {}}};
const ParameterRecord kIndexParams[] = {{"Index", &kIntegerType, 0, {}, {}}};
const ParameterRecord kNameParams[] = {{"str", &kStringType, 0, {}, {}}};
const ParameterRecord kNameIndexParams[] = {{"name", &kStringType, 0, {}, {}}, {"index", &kIntegerType, 0, {}, {}}};
const ParameterRecord kDrawIntoParams[] = {{"g", &kGraphicsType.header, 0, {}, {}},
                                           {"x", &kIntegerType, 0, {}, {}},
                                           {"y", &kIntegerType, 0, {}, {}}};
const ParameterRecord kObjectParams[] = {{"obj", &kObjectType.header, 0, {}, {}}};
const ParameterRecord kMenuHandlerParams[] = {{"name", &kStringType, 0, {}, {}},
                                              {"handler", &kObjectType.header, 0, {}, {}}};

// Fills a method row with its name, parameters, count and routine, and leaves the remaining fields
// empty.
#define METHOD(name, params, count, function, entryName) \
    {name, nullptr, params, count, function, entryName, {}, nullptr, nullptr, {}, 0}

// One routine may serve several rows: Show and ShowWithin both call RuntimeShowWindow, ShowModal
// and ShowModalWithin both call RuntimeShowModal, and the three Control rows differ only in their
// parameters (an index, a name, or a name with an index). The Window row is the default
// constructor.
MethodRow kWindowMethods[] = {
    METHOD("Show", nullptr, 0, Fn(&RuntimeShowWindow), "RuntimeShowWindow"),
    METHOD("ShowWithin", kShowWithinParams, 2, Fn(&RuntimeShowWindow), nullptr),
    METHOD("ShowModalWithin", kParentParams, 1, Fn(&RuntimeShowModal), nullptr),
    METHOD("Hide", nullptr, 0, Fn(&RuntimeHideWindow), "RuntimeHideWindow"),
    METHOD("Close", nullptr, 0, Fn(&RuntimeCloseWindow), "RuntimeCloseWindow"),
    METHOD("Refresh", nullptr, 0, Fn(&formRefresh), "formRefresh"),
    METHOD("RefreshRect", kRectParams, 4, Fn(&formRefreshRect), "formRefreshRect"),
    METHOD("ShowModal", nullptr, 0, Fn(&RuntimeShowModal), "RuntimeShowModal"),
    METHOD("NewDragItem", kRectParams, 4, nullptr, nullptr),
    METHOD("AcceptTextDrop", nullptr, 0, nullptr, nullptr),
    METHOD("AcceptPictureDrop", nullptr, 0, nullptr, nullptr),
    METHOD("AcceptFileDrop", kTypeParams, 1, Fn(&WindowAcceptFileDrop), "WindowAcceptFileDrop"),
    METHOD("AcceptMacDataDrop", kTypeParams, 1, nullptr, nullptr),
    METHOD("Control", kIndexParams, 1, Fn(&RuntimeControlAtIndex), "RuntimeControlAtIndex"),
    METHOD("Control", kNameParams, 1, Fn(&RuntimeControlReference), "RuntimeControlReference"),
    METHOD("Control", kNameIndexParams, 2, Fn(&RuntimeControlArrayItemReference), "RuntimeControlArrayItemReference"),
    METHOD("SetFocus", nullptr, 0, Fn(&WindowSetFocus), "WindowSetFocus"),
    METHOD("DrawInto", kDrawIntoParams, 3, Fn(&windowDrawInto), "windowDrawInto"),
    METHOD("UpdateNow", nullptr, 0, Fn(&WindowForceUpdateFrontBuffer), "WindowForceUpdateFrontBuffer"),
    METHOD("_AddControl", kObjectParams, 1, Fn(&WindowAddControl), "WindowAddControl"),
    METHOD("_AddMenuHandler", kMenuHandlerParams, 2, Fn(&WindowAddMenuHandler), "WindowAddMenuHandler"),
    METHOD("Window", nullptr, 0, Fn(&WindowDefaultConstructor), "WindowDefaultConstructor"),
};

#undef METHOD

}  // namespace

ObjectDefinition* WindowDefinition() {
    // The class is defined once, on the first call, from WindowObject's size, RuntimeCreateWindow,
    // FinalizeWindow, and the property, method and event rows.
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "Window", nullptr, int32_t(sizeof(WindowObject)), RuntimeCreateWindow, FinalizeWindow,
        ORVANE_ROWS(kWindowProperties), ORVANE_ROWS(kWindowMethods), WindowEventRows(), kWindowEventCount});
    return d;
}
