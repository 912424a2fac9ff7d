// Drawing on a window and from it: the window's own Graphics (property
// Graphics) and the copy of its client area into another Graphics (method
// DrawInto).
#pragma once

#include <cstdint>

#include "orvane/abi.h"

struct ViewWindow;

extern "C" {
// A Graphics drawing on the window's client area, at once (outside Paint),
// with (0, 0) at its top-left corner; the same object on every call, with
// one more reference for the caller. Nil for a window that is closed. Once
// the window is closed, it draws nothing.
ObjectHeader* __cdecl windowGraphicsGetter(ObjectHeader* window, int32_t parameter);
// Draws the window's client area, as it is on the screen after its pending
// paints, into g with its top-left corner at (x, y). A closed window draws
// nothing; a nil g raises NilObjectException.
void __cdecl windowDrawInto(ObjectHeader* window, ObjectHeader* g, int32_t x, int32_t y);
}

// The window is going: its Graphics draws nothing from now on and is let go.
void ForgetWindowGraphics(ViewWindow* view);
