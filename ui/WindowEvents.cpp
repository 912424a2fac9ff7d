/*
 * Holds the table of Window events and raises them on a window object. Each Raise function finds
 * the class's handler for the event's row and calls it through a function type matching the
 * event's signature. A WindowEventLock keeps the object and its native view locked during the
 * call. The row order must follow the WindowEvent enum; the static_assert checks only the count.
 */
#include "ui/WindowEvents.h"

#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"

namespace {

// The three rows flagged kEventWindowSetup are the creation steps raised by RuntimeCreateWindow.
// The string columns give each event's parameters and result type.
EventRow kWindowEvents[] = {
    {kEventWindowSetup, "Layout", nullptr, nullptr, nullptr},
    {kEventWindowSetup, "CreateControls", nullptr, nullptr, nullptr},
    {kEventWindowSetup, "SetupBindings", nullptr, nullptr, nullptr},
    {0, "Open", nullptr, nullptr, nullptr},
    {0, "Close", nullptr, nullptr, nullptr},
    {0, "CancelClose", nullptr, "Boolean", nullptr},
    {0, "KeyDown", "Key As String", "Boolean", nullptr},
    {0, "MouseMove", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "MouseEnter", nullptr, nullptr, nullptr},
    {0, "MouseExit", nullptr, nullptr, nullptr},
    {0, "Paint", "g As Graphics", nullptr, nullptr},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr},
    {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "EnableMenuItems", nullptr, nullptr, nullptr},
    {0, "Resized", nullptr, nullptr, nullptr},
    {0, "Resizing", nullptr, nullptr, nullptr},
    {0, "Moved", nullptr, nullptr, nullptr},
    {0, "DropObject", "obj As DragItem", nullptr, nullptr},
    {0, "Activate", nullptr, nullptr, nullptr},
    {0, "Deactivate", nullptr, nullptr, nullptr},
};
static_assert(sizeof kWindowEvents / sizeof kWindowEvents[0] == kWindowEventCount, "one row per event");

using PlainHandler = void(__cdecl*)(ObjectHeader* window);
using BooleanHandler = bool(__cdecl*)(ObjectHeader* window);
using PointHandler = void(__cdecl*)(ObjectHeader* window, int32_t x, int32_t y);
using PointBooleanHandler = bool(__cdecl*)(ObjectHeader* window, int32_t x, int32_t y);

ViewWindow* ViewOf(ObjectHeader* window) { return window ? AsWindow(window)->native : nullptr; }

}  // namespace

EventRow* WindowEventRows() { return kWindowEvents; }
const EventRow* WindowEventRow(WindowEvent event) { return &kWindowEvents[event]; }

WindowEventLock::WindowEventLock(ObjectHeader* window)
    : object_(ObjectHandle::Borrow(window)), view_(ViewOf(window)) {
    if (view_) LockViewWindow(view_);
}

WindowEventLock::~WindowEventLock() {
    if (view_) UnlockViewWindow(view_);
}

void RaiseWindowEvent(ObjectHeader* window, WindowEvent event) {
    if (!window) return;
    WindowEventLock lock(window);
    if (void* handler = EventHandlerFor(window, kWindowEvents[event])) reinterpret_cast<PlainHandler>(handler)(window);
}

bool RaiseWindowBooleanEvent(ObjectHeader* window, WindowEvent event) {
    if (!window) return false;
    WindowEventLock lock(window);
    void* handler = EventHandlerFor(window, kWindowEvents[event]);
    return handler && reinterpret_cast<BooleanHandler>(handler)(window);
}

bool RaiseWindowPointEvent(ObjectHeader* window, WindowEvent event, int32_t x, int32_t y) {
    if (!window) return false;
    WindowEventLock lock(window);
    void* handler = EventHandlerFor(window, kWindowEvents[event]);
    if (!handler) return false;
    // Only MouseDown has a Boolean result. Every other event passed here is called as returning
    // nothing and yields false.
    if (event == kWindowMouseDown) return reinterpret_cast<PointBooleanHandler>(handler)(window, x, y);
    reinterpret_cast<PointHandler>(handler)(window, x, y);
    return false;
}
