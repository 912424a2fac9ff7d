// The font of a standard control: taken from the font cache by the
// control's TextFont, TextSize, Bold, Italic and Underline, and given to its
// window with WM_SETFONT. The control holds the font while its pane exists.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orvane/abi.h"

struct ControlFontFields {
    StringValue* textFont;
    int32_t textSize;
    bool bold, italic, underline;
};

// Gives the window the font of the fields; *held is the font the control
// held before (released) and receives the new one.
void ApplyControlFont(HWND handle, const ControlFontFields& fields, HFONT* held);
// The window lets go of its font, and the control of the one it held.
void ReleaseControlFont(HWND handle, HFONT* held);
// The cache's font for the fields, one reference (FontCacheRelease).
HFONT AcquireControlFont(const ControlFontFields& fields);
