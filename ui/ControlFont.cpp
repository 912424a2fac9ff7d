/*
 * Turns a control's TextFont, TextSize and style flags into a font from the cache, gives it to the
 * control's window and tracks the one reference the control holds.
 */
#include "ui/ControlFont.h"

#include "graphics/FontCache.h"

HFONT AcquireControlFont(const ControlFontFields& f) {
    // For example, bold and underline set gives kStyleBold | kStyleUnderline.
    uint32_t style = (f.bold ? uint32_t(kStyleBold) : 0u) | (f.italic ? uint32_t(kStyleItalic) : 0u) |
                     (f.underline ? uint32_t(kStyleUnderline) : 0u);
    return FontCacheAcquire(f.textFont, f.textSize, style);
}

void ApplyControlFont(HWND handle, const ControlFontFields& fields, HFONT* held) {
    HFONT font = AcquireControlFont(fields);
    if (handle) SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The old font is released only after the window has switched to the new one.
    FontCacheRelease(*held);
    *held = font;
}

void ReleaseControlFont(HWND handle, HFONT* held) {
    if (handle && *held) SendMessageW(handle, WM_SETFONT, 0, FALSE);
    FontCacheRelease(*held);
    *held = nullptr;
}
