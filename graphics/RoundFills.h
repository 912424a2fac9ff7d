// Filled ellipses and rounded rectangles with the pen and brush selected in
// a device context, as Ellipse and RoundRect draw them, but safe where the
// platform's own inside is not.
#pragma once

#include <windows.h>

#include <cstdint>

// True when the platform's inside of a filled round shape with this corner
// ellipse (device pixels, clamped to the rectangle) cannot be trusted: its
// region leaves rows unset, which then paint whatever the memory held
// before. Measured on Wine 8: it happens for corner ellipses at least twice
// as tall as wide, and only for those; corners two pixels wide or less are
// drawn as plain rectangles, without that region.
bool RoundFillNeedsOwnInside(int32_t ellipseWidth, int32_t ellipseHeight);

// Ellipse and RoundRect with the selected pen and brush. Where the
// platform's inside cannot be trusted, the whole shape is one polygon
// through the corner ellipses instead, drawn with the same pen and brush.
void FillEllipseShape(HDC hdc, const RECT& r);
void FillRoundRectShape(HDC hdc, const RECT& r, int32_t ellipseWidth, int32_t ellipseHeight);
