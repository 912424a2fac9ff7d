// Control and RectControl: their rows, control-list keys, pane creation,
// position, locks, Enabled and Visible with their propagation, the window
// and mouse getters, refreshing and closing a single control.
#include <string>
#include <vector>

#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectFields.h"
#include "objects/ObjectHandle.h"
#include "objects/StringMap.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/Focus.h"
#include "ui/HelpTags.h"
#include "ui/NilArgument.h"
#include "ui/ReceiverList.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowFrames.h"

namespace {

// Null when the control has no window.
ViewWindow* ViewOfControl(ObjectHeader* control) {
    ObjectHeader* window = AsControl(control)->m_view;
    return window ? AsWindow(window)->native : nullptr;
}

// Controls of the same window whose rect lies inside this one's.
std::vector<ObjectHeader*> ContainedControls(ObjectHeader* control) {
    // Judged by rectangles only: every other control of the window whose rect lies inside this
    // one's is included, at any depth of nesting.
    std::vector<ObjectHeader*> inside;
    ControlObject* c = AsControl(control);
    ForEachWindowControl(c->m_view, [&](ObjectHeader* other) {
        if (other != control && RectInside(AsControl(other)->rect, c->rect)) inside.push_back(other);
    });
    return inside;
}

// A pane inside a hidden or disabled control's pane takes that state too.
void InheritContainerStates(ObjectHeader* control) {
    ControlObject* c = AsControl(control);
    // Only hides or disables the pane; it never shows or enables it, and it leaves the control's
    // own flags unchanged.
    ForEachWindowControl(c->m_view, [&](ObjectHeader* other) {
        ControlObject* o = AsControl(other);
        // Here the rect test is the other way round: the other control must hold this one.
        if (other == control || !o->pane || !RectInside(c->rect, o->rect)) return;
        if (!PaneIsVisible(o->pane)) SetPaneState(c->pane, kPaneHide);
        if (!o->pane->enabled) SetPaneState(c->pane, kPaneDisable);
    });
}

StringValue* ControlKeyText(StringValue* name, int32_t index) {
    std::string key(StringText(name), size_t(StringLength(name)));
    // For example, name "PushButton" with index 2 gives "PushButton$2"; a negative index gives the
    // bare name.
    if (index >= 0) key += "$" + std::to_string(index);
    return StringMake(key.data(), int32_t(key.size()));
}

// Defaults: not a member of a control array, visible and enabled.
void __cdecl InitializeControl(ObjectHeader* control) {
    ControlObject* c = AsControl(control);
    c->index = kNoControlIndex;
    c->visible = 1;
    c->enabled = 1;
}

}  // namespace

bool IsControl(ObjectHeader* object) {
    // The class record is looked up once; a nil object is never a control.
    static ClassRecord* control = ClassOfDefinition(ControlDefinition());
    return object && RuntimeObjectIsa(object, control);
}

void CreateControlPane(ObjectHeader* control) {
    ControlObject* c = AsControl(control);
    // Runs at most once for each control and only when the control's window has a pane to put it
    // in.
    if (c->pane || !c->windowPane) return;
    // For a CheckBox this is CheckBoxCreatePane, which sets c->pane; a class without the handler
    // gets no pane.
    void* create = EventHandlerFor(control, *ControlEventRow(kControlCreatePane));
    if (create) reinterpret_cast<void(__cdecl*)(ObjectHeader*)>(create)(control);
    Pane* pane = c->pane;
    if (!pane) return;
    pane->autoDeactivate = c->autoDeactivate != 0;
    // Applies flags stored before the pane existed, then the states of the controls that hold it.
    if (!c->visible) SetPaneState(pane, kPaneHide);
    if (!c->enabled) SetPaneState(pane, kPaneDisable);
    InheritContainerStates(control);
    c->pane = nullptr;  // the delegate sets it again and takes its reference
    AttachDelegate(pane, control);
    SetPaneHelpTag(pane, c->helpTag);
}

// Returns the rect after a window size change of dW by dH without changing the control. With left
// 10 and right 60 and dW 20, LockRight alone moves the control to 30 and 80, LockLeft with
// LockRight stretches it to 10 and 80, and neither leaves it as it is.
Rect16 LockedRect(const ControlObject& c, int32_t dW, int32_t dH) {
    Rect16 r = c.rect;
    if (c.lockRight) {
        r.right = int16_t(r.right + dW);
        if (!c.lockLeft) r.left = int16_t(r.left + dW);
    }
    if (c.lockBottom) {
        r.bottom = int16_t(r.bottom + dH);
        if (!c.lockTop) r.top = int16_t(r.top + dH);
    }
    return r;
}

StringValue* ControlKey(StringValue* className, int32_t index) { return ControlKeyText(className, index); }

// Keys use the class name, not the Name property.
StringValue* ControlListKey(ObjectHeader* object, int32_t index) { return ControlKey(ClassNameOf(object), index); }

void RemoveWindowControl(ObjectHeader* window, ObjectHeader* control) {
    StringMap* controls = AsWindow(window)->controls;
    if (!controls) return;
    StringValue* cls = ClassNameOf(control);
    int32_t index = IsControl(control) ? AsControl(control)->index : kNoControlIndex;
    // Found by its entry: the key it was added under may not be made again.
    StringHandle key;
    // The first map entry whose value is this control gives the key to remove.
    controls->ForEach([&](StringValue* k, void* value) {
        if (value == control && key.IsEmpty()) key = StringHandle::Borrow(k);
    });
    if (key.IsEmpty()) return;
    controls->Remove(key.Get());
    // The members of its control array after it close the gap.
    if (index >= 0) {
        std::vector<ObjectHeader*> later;
        controls->ForEach([&](StringValue*, void* value) {
            auto* o = static_cast<ObjectHeader*>(value);
            // Members are matched by class name and an index greater than the removed one.
            if (IsControl(o) && RuntimeStringCompare(ClassNameOf(o), cls) == 0 && AsControl(o)->index > index)
                later.push_back(o);
        });
        for (ObjectHeader* o : later) {
            StringHandle oldKey = StringHandle::Adopt(ControlKey(cls, AsControl(o)->index));
            controls->Remove(oldKey.Get());
            --AsControl(o)->index;
            StringHandle newKey = StringHandle::Adopt(ControlKey(cls, AsControl(o)->index));
            controls->Insert(newKey.Get(), o);
        }
    }
    RuntimeUnlockObject(control);  // the window's reference
}

// Releases the menu handler map, each handler's lock taken in RectControlAddMenuHandler, the
// receiver lists, the cursor and the strings.
void __cdecl FinalizeControl(ObjectHeader* control) {
    ControlObject* c = AsControl(control);
    if (StringMap* handlers = ControlMenuHandlers(control)) {
        // The map pointer lives in reserved[0]; zeroing it first means the map is no longer found
        // while it is being torn down.
        c->reserved[0] = 0;
        handlers->ForEach([](StringValue*, void* h) { RuntimeUnlockObject(static_cast<ObjectHeader*>(h)); });
        delete handlers;
    }
    ReceiverListClear(&c->actionReceivers);
    ReceiverListClear(&c->dataReceivers);
    RuntimeUnlockObject(c->mouseCursor);
    StringRelease(c->name);
    StringRelease(c->balloonHelp);
    StringRelease(c->disabledBalloonHelp);
    StringRelease(c->helpTag);
    c->mouseCursor = nullptr;
    c->name = c->balloonHelp = c->disabledBalloonHelp = c->helpTag = nullptr;
    c->m_view = nullptr;  // the window is not held: it holds its controls
}

// ---- Entry points -------------------------------------------------------------------------

extern "C" void RectControlDefaultConstructor(ObjectHeader* control) {
    if (!control) RUNCTL_NIL("self");  // all set-up happens when the window makes the pane
}

extern "C" int32_t ctlPosGetter(ObjectHeader* control, int32_t selector) {
    if (!control) RUNCTL_NIL("self", 0);
    const Rect16& r = AsControl(control)->rect;
    // Width and height come from the edges: left 10 and right 60 give width 50. Any other selector
    // gives 0.
    switch (selector) {
        case 0: return r.left;
        case 1: return r.top;
        case 2: return r.right - r.left;
        case 3: return r.bottom - r.top;
        default: return 0;
    }
}

extern "C" void ctlPosSetter(ObjectHeader* control, int32_t selector, int32_t value) {
    if (!control) RUNCTL_NIL("self");
    ControlObject* c = AsControl(control);
    Rect16 r = c->rect;
    int32_t dx = 0, dy = 0;
    // Left and Top move the whole rect and keep its size: setting Left to 30 when left is 10 gives
    // dx 20. Width and Height move only the right or bottom edge.
    switch (selector) {
        case 0: dx = value - r.left; break;
        case 1: dy = value - r.top; break;
        case 2: r.right = int16_t(r.left + value); break;
        case 3: r.bottom = int16_t(r.top + value); break;
        default: return;
    }
    std::vector<ObjectHeader*> inside;
    // Collected before the rect changes, because what lies inside is judged by the old rect.
    if (dx || dy) inside = ContainedControls(control);
    r = OffsetRect16(r, dx, dy);
    bool changed = r.top != c->rect.top || r.left != c->rect.left || r.bottom != c->rect.bottom ||
                   r.right != c->rect.right;
    c->rect = r;
    if (changed && c->pane) SetPaneRect(c->pane, r);
    // Each contained control, at any depth, moves once by the same offset; they are not moved
    // through their own contained controls.
    for (ObjectHeader* other : inside) {
        ControlObject* o = AsControl(other);
        o->rect = OffsetRect16(o->rect, dx, dy);
        if (o->pane) SetPaneRect(o->pane, o->rect);
    }
}

namespace {

// Enabled and Visible: the control's own state, then each control inside it
// takes the new one only where its own flag agrees.
void PropagateState(ObjectHeader* control, bool value, uint8_t ControlObject::*flag, PaneState on,
                    PaneState off) {
    ControlObject* c = AsControl(control);
    // The flag is stored even with no pane; CreateControlPane applies it when the pane is made.
    c->*flag = value ? 1 : 0;
    if (!c->pane) return;
    SetPaneState(c->pane, value ? on : off);
    for (ObjectHeader* other : ContainedControls(control)) {
        ControlObject* o = AsControl(other);
        // An inner pane is turned on only when the new value and its own flag are both set. Hiding
        // a container hides everything inside it, and showing it again leaves an inner control
        // whose Visible is false hidden.
        if (o->pane) SetPaneState(o->pane, value && o->*flag ? on : off);
    }
}

}  // namespace

extern "C" void controlEnabledSetter(ObjectHeader* control, int32_t, int32_t value) {
    if (!control) RUNCTL_NIL("self");
    PropagateState(control, value != 0, &ControlObject::enabled, kPaneEnable, kPaneDisable);
}

extern "C" void ControlVisibleSetter(ObjectHeader* control, int32_t, int32_t value) {
    if (!control) RUNCTL_NIL("self");
    PropagateState(control, value != 0, &ControlObject::visible, kPaneShow, kPaneHide);
}

extern "C" ObjectHeader* controlWindowGetter(ObjectHeader* control, int32_t) {
    if (!control) RUNCTL_NIL("self", nullptr);
    ObjectHeader* window = AsControl(control)->m_view;
    // The window is locked for the caller before it is returned, as Parent is.
    RuntimeLockObject(window);
    return window;
}

extern "C" int32_t controlHandleGetter(ObjectHeader* control, int32_t) {
    if (!control) RUNCTL_NIL("self", 0);
    Pane* pane = AsControl(control)->pane;
    // The native handle is returned as a 32-bit integer, or 0 when there is no pane.
    return pane ? int32_t(reinterpret_cast<intptr_t>(pane->handle.Get())) : 0;
}

namespace {
int32_t ControlMouse(ObjectHeader* control, bool vertical) {
    ViewWindow* view = ViewOfControl(control);
    if (!AsControl(control)->pane || !view) return 0;
    POINT p = {0, 0};
    GetCursorPos(&p);
    // Coordinates are relative to the client area of the control's window, not of the control's
    // own pane.
    ScreenToClient(view->handle.Get(), &p);
    return vertical ? p.y : p.x;
}
}  // namespace

extern "C" int32_t controlMouseXGetter(ObjectHeader* control, int32_t) {
    if (!control) RUNCTL_NIL("self", 0);
    return ControlMouse(control, false);
}

extern "C" int32_t controlMouseYGetter(ObjectHeader* control, int32_t) {
    if (!control) RUNCTL_NIL("self", 0);
    return ControlMouse(control, true);
}

extern "C" int32_t controlActiveGetter(ObjectHeader* control, int32_t) {
    if (!control) RUNCTL_NIL("self", 0);
    ViewWindow* view = ViewOfControl(control);
    // True when the control's window is the system's active window.
    return view && GetActiveWindow() == view->handle.Get();
}

// Parent: the innermost other control of the window whose rect holds this one's.
extern "C" ObjectHeader* controlParentGetter(ObjectHeader* control, int32_t) {
    if (!control) RUNCTL_NIL("self", nullptr);
    ObjectHeader* parent = nullptr;
    ControlObject* c = AsControl(control);
    ForEachWindowControl(c->m_view, [&](ObjectHeader* other) {
        if (other == control || !RectInside(c->rect, AsControl(other)->rect)) return;
        // Keeps the candidate whose rect lies inside the current one, so the result does not
        // depend on visiting order. With A holding B and B holding C, C's parent is B.
        if (!parent || RectInside(AsControl(other)->rect, AsControl(parent)->rect)) parent = other;
    });
    RuntimeLockObject(parent);
    return parent;
}

// Containment follows the rectangles; an explicit parent changes nothing.
extern "C" void controlParentSetter(ObjectHeader*, int32_t, ObjectHeader*) {}

extern "C" void RuntimeControlRefresh(ObjectHeader* control) {
    if (!control) RUNCTL_NIL("self");
    ControlObject* c = AsControl(control);
    Pane* pane = c->pane;
    // Nothing is redrawn for a control that is hidden, disabled or has no pane or view.
    if (!c->visible || !pane || !PaneIsVisible(pane) || !pane->enabled || !pane->view) return;
    InvalidateRect(pane->handle.Get(), nullptr, TRUE);
    // Updating the window paints the invalidated area at once instead of waiting for a later paint
    // message.
    UpdateWindow(pane->view->handle.Get());
}

extern "C" void RuntimeControlRefreshRect(ObjectHeader* control, int32_t x, int32_t y, int32_t width,
                                          int32_t height) {
    if (!control) RUNCTL_NIL("self");
    Pane* pane = AsControl(control)->pane;
    if (!pane || !pane->view) return;
    // The pane's own window has its origin at the control's top-left corner.
    RECT r = {x, y, x + width, y + height};
    InvalidateRect(pane->handle.Get(), &r, TRUE);
    UpdateWindow(pane->view->handle.Get());
}

extern "C" void RuntimeSetFocus(ObjectHeader* control) {
    if (!control) RUNCTL_NIL("self");
    // A control with no pane does not take focus.
    if (Pane* pane = AsControl(control)->pane) GiveFocus(pane);
}

extern "C" void RectControlAddMenuHandler(ObjectHeader* control, StringValue* name, ObjectHeader* handler) {
    if (!control) RUNCTL_NIL("self");
    StringMap* handlers = ControlMenuHandlers(control);
    // The map is made on first use and its pointer is kept as a 32-bit word in reserved[0].
    if (!handlers) {
        handlers = new StringMap;
        AsControl(control)->reserved[0] = uint32_t(reinterpret_cast<uintptr_t>(handlers));
    }
    void* old = nullptr;
    handlers->Find(name, &old);
    // The new handler is locked before the old one is unlocked, so adding the same handler again
    // under the same name never drops its last reference in between.
    RuntimeLockObject(handler);
    handlers->Insert(name, handler);
    RuntimeUnlockObject(static_cast<ObjectHeader*>(old));
}

namespace {

// Closes the control and those whose panes lie inside its pane.
void CloseControl(ObjectHeader* control) {
    ControlObject* c = AsControl(control);
    Pane* pane = c->pane;
    if (!pane) return;
    // Keeps the control alive through its Close handler and RemoveWindowControl, which releases
    // the window's reference.
    ObjectHandle held = ObjectHandle::Borrow(control);
    DropFocusFrom(pane);
    RaiseControlEvent(control, ControlEventRow(kControlClose));
    // Taken after the Close event and held, so the contained controls survive while each is closed
    // in turn.
    std::vector<ObjectHeader*> inside = ContainedControls(control);
    std::vector<ObjectHandle> keep;
    for (ObjectHeader* other : inside) keep.push_back(ObjectHandle::Borrow(other));
    // The pane is read again because the Close handler may have changed it.
    if ((pane = c->pane)) ClosePane(pane);
    for (ObjectHandle& other : keep) CloseControl(other.Get());
    ObjectHeader* window = c->m_view;
    if (!window) {
        RuntimeAssertionReport(0, 0, "runctl", __LINE__, "ctl->m_view", nullptr);
        return;
    }
    RemoveWindowControl(window, control);
}

}  // namespace

// HelpTag: stored; a control with a pane shows the new tag from now on.
extern "C" void controlHelpTagSetter(ObjectHeader* control, int32_t, StringValue* text) {
    if (!control) RUNCTL_NIL("self");
    ControlObject* c = AsControl(control);
    // A control with a pane shows the new tag at once.
    RuntimeLockUnlockStrings(text, c->helpTag);
    c->helpTag = text;
    if (c->pane) SetPaneHelpTag(c->pane, text);
}

extern "C" void ControlClose(ObjectHeader* control) {
    if (!control) RUNCTL_NIL("self");
    CloseControl(control);
}

// ---- Rows ------------------------------------------------------------------------------

namespace {

const ClassTypeRef kWindowType = ORVANE_CLASS_TYPE("Window");
const ClassTypeRef kMouseCursorType = ORVANE_CLASS_TYPE("MouseCursor");
const ClassTypeRef kRectControlType = ORVANE_CLASS_TYPE("RectControl");
const ClassTypeRef kObjectType = ORVANE_CLASS_TYPE("Object");
const ClassTypeRef kDragItemType = ORVANE_CLASS_TYPE("DragItem");

#define FIELD_ROWS_OF ControlObject
// The selector becomes the row's parameter, which ctlPosGetter and ctlPosSetter switch on.
#define POSITION(name, selector) \
    {0, name, &kIntegerType, Fn(&ctlPosGetter), "ctlPosGetter", Fn(&ctlPosSetter), "ctlPosSetter", selector}

PropertyRow kControlProperties[] = {
    STRING_FIELD("Name", name),
    INT_FIELD("Index", index),
    INT_FIELD("TabPanelIndex", tabPanelIndex),
    {0, "MouseX", &kIntegerType, Fn(&controlMouseXGetter), "controlMouseXGetter", nullptr, nullptr, 0},
    {0, "MouseY", &kIntegerType, Fn(&controlMouseYGetter), "controlMouseYGetter", nullptr, nullptr, 0},
    {0, "Window", &kWindowType.header, Fn(&controlWindowGetter), "controlWindowGetter", nullptr, nullptr, 0},
    {0, "Handle", &kIntegerType, Fn(&controlHandleGetter), "controlHandleGetter", nullptr, nullptr, 0},
};

PropertyRow kRectControlProperties[] = {
    {0, "HelpTag", &kStringType, nullptr, "stringGetter", Fn(&controlHelpTagSetter), "controlHelpTagSetter",
     FIELD_AT(helpTag)},
    STRING_FIELD("BalloonHelp", balloonHelp),
    STRING_FIELD("DisabledBalloonHelp", disabledBalloonHelp),
    OBJECT_FIELD("MouseCursor", &kMouseCursorType.header, mouseCursor),
    {0, "Visible", &kBooleanType, nullptr, "boolGetter", Fn(&ControlVisibleSetter), "ControlVisibleSetter",
     FIELD_AT(visible)},
    POSITION("Left", 0),
    POSITION("Top", 1),
    POSITION("Width", 2),
    POSITION("Height", 3),
    {0, "Enabled", &kBooleanType, nullptr, "boolGetter", Fn(&controlEnabledSetter), "controlEnabledSetter",
     FIELD_AT(enabled)},
    {0, "Active", &kBooleanType, Fn(&controlActiveGetter), "controlActiveGetter", nullptr, nullptr, 0},
    BOOL_FIELD("AutoDeactivate", autoDeactivate),
    BOOL_FIELD("LockLeft", lockLeft),
    BOOL_FIELD("LockTop", lockTop),
    BOOL_FIELD("LockRight", lockRight),
    BOOL_FIELD("LockBottom", lockBottom),
    {0, "Parent", &kRectControlType.header, Fn(&controlParentGetter), "controlParentGetter",
     Fn(&controlParentSetter), "controlParentSetter", 0},
    {0, "InitialParent", &kRectControlType.header, nullptr, nullptr, Fn(&controlParentSetter), nullptr, 0},
};

#undef FIELD_ROWS_OF
#undef POSITION

const ParameterRecord kRectParams[] = {{"x", &kIntegerType, 0, {}, {}},
                                       {"y", &kIntegerType, 0, {}, {}},
                                       {"width", &kIntegerType, 0, {}, {}},
                                       {"height", &kIntegerType, 0, {}, {}}};
const ParameterRecord kTypeParams[] = {{"type", &kStringType, 0, {}, {}}};
const ParameterRecord kMenuHandlerParams[] = {{"name", &kStringType, 0, {}, {}},
                                              {"handler", &kObjectType.header, 0, {}, {}}};

#define METHOD(name, params, count, function, entryName) \
    {name, nullptr, params, count, function, entryName, {}, nullptr, nullptr, {}, 0}

MethodRow kControlMethods[] = {METHOD("Close", nullptr, 0, Fn(&ControlClose), "ControlClose")};

// Rows with no function have no entry point in this code.
MethodRow kRectControlMethods[] = {
    METHOD("Refresh", nullptr, 0, Fn(&RuntimeControlRefresh), "RuntimeControlRefresh"),
    METHOD("RefreshRect", kRectParams, 4, Fn(&RuntimeControlRefreshRect), "RuntimeControlRefreshRect"),
    METHOD("SetFocus", nullptr, 0, Fn(&RuntimeSetFocus), "RuntimeSetFocus"),
    METHOD("AcceptTextDrop", nullptr, 0, nullptr, nullptr),
    METHOD("AcceptPictureDrop", nullptr, 0, nullptr, nullptr),
    METHOD("AcceptFileDrop", kTypeParams, 1, Fn(&RectControlAcceptFileDrop), "RectControlAcceptFileDrop"),
    METHOD("AcceptMacDataDrop", kTypeParams, 1, nullptr, nullptr),
    METHOD("NewDragItem", kRectParams, 4, nullptr, nullptr),
    METHOD("_AddMenuHandler", kMenuHandlerParams, 2, Fn(&RectControlAddMenuHandler), "RectControlAddMenuHandler"),
    METHOD("RectControl", nullptr, 0, Fn(&RectControlDefaultConstructor), "RectControlDefaultConstructor"),
};

#undef METHOD

}  // namespace

ObjectDefinition* ControlDefinition() {
    // Control sets the initial flags and releases its fields. RectControl below has the same
    // instance size and adds no set-up or release of its own.
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "Control", nullptr, int32_t(sizeof(ControlObject)), InitializeControl, FinalizeControl,
        ORVANE_ROWS(kControlProperties), ORVANE_ROWS(kControlMethods), ControlEventRows(), kControlEventCount});
    return d;
}

ObjectDefinition* RectControlDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "RectControl", ControlDefinition, int32_t(sizeof(ControlObject)), nullptr, nullptr,
        ORVANE_ROWS(kRectControlProperties), ORVANE_ROWS(kRectControlMethods), RectControlEventRows(),
        kRectControlEventCount});
    return d;
}

// ---- Drops ---------------------------------------------------------------------------------

extern "C" void RectControlAcceptFileDrop(ObjectHeader* control, StringValue*) {
    // The type string is ignored. With no pane nothing happens, and the flag is not kept for a
    // pane made later.
    Pane* pane = control ? AsControl(control)->pane : nullptr;
    if (pane) pane->acceptsFiles = true;
}

// Returns 1 when the routine is stored on a control's pane or on an open window, and 0 for a nil
// object, a closing pane or window, or any other object.
extern "C" int32_t RuntimeDropHandler(ObjectHeader* object, void* routine) {
    if (!object) return 0;
    if (IsControl(object)) {
        Pane* pane = AsControl(object)->pane;
        if (!pane || pane->closing) return 0;
        pane->dropRoutine = routine;
        return 1;
    }
    // A window only when it is one of the open runtime windows.
    for (int i = 0; i < ViewWindowListCount(); ++i) {
        ViewWindow* view = ViewWindowListAt(i);
        if (view->window != object) continue;
        if (view->closing) return 0;
        view->dropRoutine = routine;
        return 1;
    }
    return 0;
}
