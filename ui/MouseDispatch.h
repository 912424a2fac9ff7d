// Mouse input of runtime windows: hit testing from the last pane, the
// tracking pane that follows a held button, enter/exit/move by polling,
// the wheel and the cursor.
#pragma once

#include <windows.h>

#include <cstdint>

struct Pane;
struct ViewWindow;

// A button went down at a point of the window's client area (panes forward
// theirs converted); modifiers as the event modifiers take them.
void WindowMouseDown(ViewWindow* view, POINT point, bool right, bool doubleClick, int32_t modifiers);
// A press on a standard control's own window (the point in the window's
// client area): the control's MouseDown as for any pane, with its pane and
// window locked, and the tracking when it returns true. False when the
// control did not take it: the native control's own procedure then has the
// press. True also when the window or the control went inside the handler,
// so that the native control never sees a press meant for something gone.
bool NativePaneMouseDown(Pane* pane, POINT windowPoint, bool right, int32_t modifiers);
// A button came up anywhere: the tracking pane gets its MouseUp.
void WindowMouseUp(POINT screenPoint);
// The main loop's hooks: whether a pane tracks the button, and the poll.
bool MouseTracking();
void PollMouse(POINT cursor);
// WM_MOUSEWHEEL on the window; true when a pane took the scroll.
bool WindowMouseWheel(ViewWindow* view, WPARAM wParam, LPARAM lParam);
// WM_SETCURSOR in the client area, the pointer over the child window under
// (or the window itself); true when a cursor other than the arrow was set.
bool WindowSetCursor(ViewWindow* view, HWND under);
// The modifier bits of a mouse message.
int32_t MouseMessageModifiers(WPARAM wParam);
// A pane or window is going: it neither tracks nor stays entered.
void ForgetPaneInput(Pane* pane);
void ForgetWindowInput(ViewWindow* view);
