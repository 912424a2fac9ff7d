// Filled ellipses and rounded rectangles with the pen and brush selected in
// a device context, as Ellipse and RoundRect draw them, but safe where the
// platform's own inside is not.
#pragma once

#include <windows.h>

#include <cstdint>

// True when the platform's inside of a filled round shape with this corner
// ellipse (device pixels, clamped to the rectangle) cannot be trusted: its
// region leaves rows unset, which then paint whatever the memory held
// before. Measured on Wine 8: it happens for corner ellipses more than two
// pixels wide and at least twice as tall as wide, and only for those.
bool RoundFillNeedsOwnInside(int32_t ellipseWidth, int32_t ellipseHeight);

// Ellipse and RoundRect with the selected pen and brush. Where the
// platform's inside cannot be trusted, the inside is a polygon through the
// corner ellipses, painted with the brush and no pen, and the platform
// draws only the outline over it.
void FillEllipseShape(HDC hdc, const RECT& r);
void FillRoundRectShape(HDC hdc, const RECT& r, int32_t ellipseWidth, int32_t ellipseHeight);
