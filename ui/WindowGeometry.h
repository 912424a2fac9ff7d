// A runtime window's rectangles: the client area on the screen, the window
// rectangle for a client area, and the frame as the menu bar and full screen
// change it.
#pragma once

#include <windows.h>

#include "orvane/abi.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"

// The client area in screen coordinates.
RECT ClientScreenRect(HWND handle);
Rect16 ToRect16(const RECT& r);
// The window rectangle whose client area is bounds, for the window's styles.
RECT WindowRectFor(HWND handle, const Rect16& bounds);

// The menu bar on or off: off, the window's menu is detached (the window
// keeps it); on, it is attached again. Either way the window changes its
// height by the bar, so that the client area keeps its size.
void ShowMenuBar(WindowObject* w, bool show);
// Attaches the window's menu bar (in MDI mode, to the frame); the first menu
// makes the window taller by the bar, so that the client area keeps its size.
void AttachMenuBar(WindowObject* w);
// Full screen on: the screen that holds the largest part of the window is
// covered, without caption or frame; the windowed rectangle is kept.
void EnterFullScreen(WindowObject* w, ViewWindow* view);
// Full screen off: the styles of the frame come back and the client area
// lies at the windowed rectangle again.
void LeaveFullScreen(WindowObject* w, ViewWindow* view);
