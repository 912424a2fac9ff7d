// The intrinsic class Screen: one display of the system, its whole rectangle
// and the part of it not covered by task bars ("available"), in
// virtual-screen pixels, and its colour depth. The Screen objects are made
// from the screen cache on first use and kept with it: a display change
// releases both, and the next use asks the system again.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "orvane/abi.h"

struct ObjectDefinition;

struct ScreenObject {
    ObjectHeader header;
    RECT bounds;  // the whole screen
    RECT work;    // the available area
    int32_t depth;  // bits per pixel
};
static_assert(offsetof(ScreenObject, bounds) == 28, "Screen.bounds");
static_assert(offsetof(ScreenObject, work) == 44, "Screen.work");
static_assert(offsetof(ScreenObject, depth) == 60, "Screen.depth");
static_assert(sizeof(ScreenObject) == 64, "Screen instance size");

ObjectDefinition* ScreenDefinition();

// Forgets the screens and their objects (the display changed).
void ReleaseScreens();

extern "C" {
// Screen(index): the screen at index (0 the main one), one reference for the
// caller; an index outside 0..ScreenCount-1 raises OutOfBoundsException.
ObjectHeader* __cdecl RuntimeScreen(int32_t index);
int32_t __cdecl RuntimeScreenCount(void);
// Left, Top, Width, Height (selectors 0-3) and AvailableLeft, AvailableTop,
// AvailableWidth, AvailableHeight (4-7); nil raises NilObjectException.
int32_t __cdecl screenRectGetter(ObjectHeader* screen, int32_t selector);
}
