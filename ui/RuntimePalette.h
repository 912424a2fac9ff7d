// The runtime's palette: the colour cube of its 8-bit pictures (six levels
// of red, green and blue). A window selects and realises it before it
// paints and when it may realise its palette in the foreground, so that on a
// display of 256 colours drawings keep their colours.
#pragma once

#include <windows.h>

// Made on first use; lives as long as the process.
HPALETTE RuntimePalette();
// Selects the palette into the device context (as a foreground palette) and
// realises it: the number of entries mapped, or GDI_ERROR.
UINT SelectRuntimePalette(HDC dc);
