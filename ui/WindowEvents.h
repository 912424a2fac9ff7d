// The events of Window: their rows, and raising them with the window
// object and its native window locked, so that a window closed inside a
// handler is destroyed when the handler returns.
#pragma once

#include <cstdint>

#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "orvane/abi.h"

struct ViewWindow;

// Events of Window in table order: the index of each in a class's event table.
enum WindowEvent : int32_t {
    kWindowLayout, kWindowCreateControls, kWindowSetupBindings, kWindowOpen, kWindowClose, kWindowCancelClose,
    kWindowKeyDown, kWindowMouseMove, kWindowMouseEnter, kWindowMouseExit, kWindowPaint, kWindowMouseDown,
    kWindowMouseDrag, kWindowMouseUp, kWindowEnableMenuItems, kWindowResized, kWindowResizing, kWindowMoved,
    kWindowDropObject, kWindowActivate, kWindowDeactivate,
    kWindowEventCount
};

EventRow* WindowEventRows();  // kWindowEventCount rows
const EventRow* WindowEventRow(WindowEvent event);

// Holds the window object and locks its native window for the scope.
class WindowEventLock {
public:
    explicit WindowEventLock(ObjectHeader* window);
    ~WindowEventLock();
    WindowEventLock(const WindowEventLock&) = delete;
    WindowEventLock& operator=(const WindowEventLock&) = delete;

private:
    ObjectHandle object_;
    ViewWindow* view_;
};

// Plain events; nothing for a nil window or a class without a handler.
void RaiseWindowEvent(ObjectHeader* window, WindowEvent event);
// Boolean events: false without a handler.
bool RaiseWindowBooleanEvent(ObjectHeader* window, WindowEvent event);
// The mouse events with window coordinates (true when MouseDown returned true).
bool RaiseWindowPointEvent(ObjectHeader* window, WindowEvent event, int32_t x, int32_t y);
