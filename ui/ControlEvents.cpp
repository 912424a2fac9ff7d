/*
 * Raises a control's events through the rows of its class. Each Raise function asks HandlerFor for
 * the handler, which gives nil for a nil control or row or a closing pane. It then locks the
 * control's pane and keeps the control in an ObjectHandle while it calls the handler, cast to the
 * signature the event takes. The two row tables list the events of Control and RectControl in the
 * order of the header's enums, and the accessors index them by those enums. ControlMenuHandler
 * looks a name up in the control's menu handler map.
 */
#include "ui/ControlEvents.h"

#include "objects/ObjectHandle.h"
#include "objects/StringMap.h"
#include "strings/string.h"
#include "ui/ControlObject.h"
#include "ui/SubPane.h"

namespace {

// Each row holds the event name and, for events with arguments, their parameter text, such as "X
// As Integer, Y As Integer" for MouseMove.
EventRow kControlEvents[] = {
    {0, "CreatePane", nullptr, nullptr, nullptr},
    {0, "Open", nullptr, nullptr, nullptr},
    {0, "Close", nullptr, nullptr, nullptr},
};
// Ties the table length to the enum count, so ControlEventRow and RectControlEventRow stay inside
// the table for every enum value below the count.
static_assert(sizeof kControlEvents / sizeof kControlEvents[0] == kControlEventCount, "one row per event");
EventRow kRectControlEvents[] = {
    {0, "MouseMove", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "MouseEnter", nullptr, nullptr, nullptr},
    {0, "MouseExit", nullptr, nullptr, nullptr},
    {0, "DropObject", "obj As DragItem", nullptr, nullptr},
};
static_assert(sizeof kRectControlEvents / sizeof kRectControlEvents[0] == kRectControlEventCount,
              "one row per event");

using PlainHandler = void(__cdecl*)(ObjectHeader*);
using BooleanHandler = bool(__cdecl*)(ObjectHeader*);
using PointHandler = void(__cdecl*)(ObjectHeader*, int32_t, int32_t);
using PointBooleanHandler = bool(__cdecl*)(ObjectHeader*, int32_t, int32_t);
using KeyHandler = bool(__cdecl*)(ObjectHeader*, StringValue*);

// The handler of the row, or nil when there is none or the pane is closing.
void* HandlerFor(ObjectHeader* control, const EventRow* row) {
    if (!control || !row) return nullptr;
    Pane* pane = AsControl(control)->pane;
    // A pane that is closing suppresses every event. A nil pane does not, and the lookup goes on.
    if (pane && pane->closing) return nullptr;
    return EventHandlerFor(control, *row);
}

}  // namespace

EventRow* ControlEventRows() { return kControlEvents; }
EventRow* RectControlEventRows() { return kRectControlEvents; }
// There is no bounds check: event must be below kControlEventCount, and RectControlEventRow's
// below kRectControlEventCount.
const EventRow* ControlEventRow(ControlEvent event) { return &kControlEvents[event]; }
const EventRow* RectControlEventRow(RectControlEvent event) { return &kRectControlEvents[event]; }

bool ControlHandles(ObjectHeader* control, const EventRow* row) { return HandlerFor(control, row) != nullptr; }

void RaiseControlEvent(ObjectHeader* control, const EventRow* row) {
    void* handler = HandlerFor(control, row);
    if (!handler) return;
    // The lock and the handle live until the handler returns. Locals are destroyed in reverse
    // order, so the handle goes first, then the lock.
    PaneLock lock(AsControl(control)->pane);
    ObjectHandle held = ObjectHandle::Borrow(control);
    reinterpret_cast<PlainHandler>(handler)(control);
}

bool RaiseControlBooleanEvent(ObjectHeader* control, const EventRow* row) {
    void* handler = HandlerFor(control, row);
    if (!handler) return false;
    PaneLock lock(AsControl(control)->pane);
    ObjectHandle held = ObjectHandle::Borrow(control);
    return reinterpret_cast<BooleanHandler>(handler)(control);
}

void RaiseControlPointEvent(ObjectHeader* control, const EventRow* row, int32_t x, int32_t y) {
    void* handler = HandlerFor(control, row);
    if (!handler) return;
    PaneLock lock(AsControl(control)->pane);
    ObjectHandle held = ObjectHandle::Borrow(control);
    reinterpret_cast<PointHandler>(handler)(control, x, y);
}

bool RaiseControlPointBooleanEvent(ObjectHeader* control, const EventRow* row, int32_t x, int32_t y) {
    void* handler = HandlerFor(control, row);
    if (!handler) return false;
    PaneLock lock(AsControl(control)->pane);
    ObjectHandle held = ObjectHandle::Borrow(control);
    bool handled = reinterpret_cast<PointBooleanHandler>(handler)(control, x, y);
    // A true result from the handler counts only when the lock does not report Gone after the
    // call. Otherwise the caller gets false.
    return handled && !lock.Gone();
}

bool RaiseControlKeyEvent(ObjectHeader* control, const EventRow* row, uint8_t key) {
    void* handler = HandlerFor(control, row);
    if (!handler) return false;
    PaneLock lock(AsControl(control)->pane);
    ObjectHandle held = ObjectHandle::Borrow(control);
    // The buffer has no terminator; StringMake is given the length 1 explicitly. s keeps the
    // one-character string for the duration of the handler call.
    char text[1] = {char(key)};
    StringHandle s = StringHandle::Adopt(StringMake(text, 1));
    return reinterpret_cast<KeyHandler>(handler)(control, s.Get());
}

ObjectHeader* ControlMenuHandler(ObjectHeader* control, StringValue* name) {
    StringMap* handlers = control ? ControlMenuHandlers(control) : nullptr;
    void* handler = nullptr;
    // The result is nil when the control is nil, when it has registered no menu handler yet
    // (reserved[0] is nil), or when the name is not in the map.
    if (!handlers || !handlers->Find(name, &handler)) return nullptr;
    return static_cast<ObjectHeader*>(handler);
}

