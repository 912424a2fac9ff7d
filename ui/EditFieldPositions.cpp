// EditField's lines, characters and scroll, counted as the rich edit counts
// them; without a pane, the answers of an empty field.
#include "ui/EditFieldPositions.h"

#include <windows.h>

#include <richedit.h>

#include "startup/Win32Owners.h"
#include "ui/EditFieldNative.h"
#include "ui/NilArgument.h"
#include "ui/SubPane.h"

// The first line shown (0 without a pane).
extern "C" int32_t editScrollPosition(ObjectHeader* edit) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    EditPane* s = StateOfControl(edit);
    return s ? int32_t(SendMessageW(s->control, EM_GETFIRSTVISIBLELINE, 0, 0)) : 0;
}

// How far the text is scrolled to the left, in pixels (0 without a pane).
extern "C" int32_t editScrollPositionX(ObjectHeader* edit) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    EditPane* s = StateOfControl(edit);
    if (!s) return 0;
    POINT scroll = {0, 0};
    SendMessageW(s->control, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    return scroll.x;
}

// The line (0-based, wrapped lines counted) holding the character; a
// position past the end gives the last line, a negative one the first.
// 0 without a pane.
extern "C" int32_t editLineNumAtCharPos(ObjectHeader* edit, int32_t position) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    EditPane* s = StateOfControl(edit);
    if (!s) return 0;
    int32_t length = NativeLength(s->control);
    if (position > length) position = length;  // the rich edit counts one line more past its end
    return int32_t(SendMessageW(s->control, EM_EXLINEFROMCHAR, 0, position < 0 ? 0 : position));
}

// The position of the first character of the line; -1 for a line that is
// not there. Without a pane only line 0 is there.
extern "C" int32_t editCharPosAtLineNum(ObjectHeader* edit, int32_t line) noexcept {
    if (!edit) RUNCTL_NIL("self", -1);
    if (line < 0) return -1;
    EditPane* s = StateOfControl(edit);
    if (!s) return line == 0 ? 0 : -1;
    return int32_t(SendMessageW(s->control, EM_LINEINDEX, WPARAM(line), 0));
}

namespace {

// A point in the control's coordinates in the rich edit's client area.
POINTL NativePoint(EditPane* s, int32_t x, int32_t y) {
    POINT p = {x, y};
    MapWindowPoints(s->pane->handle.Get(), s->control, &p, 1);
    return POINTL{p.x, p.y};
}

POINTL PositionOf(HWND control, int32_t character) {
    POINTL p = {0, 0};
    SendMessageW(control, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), character);
    return p;
}

// The character whose cell holds the point, or on a line's row the nearest:
// the last character left of the point.
int32_t CharacterAt(EditPane* s, POINTL p) {
    HWND h = s->control;
    int32_t c = int32_t(SendMessageW(h, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
    if (c < 0) return 0;
    int32_t length = NativeLength(h);
    if (c >= length) return length > 0 ? length - 1 : 0;  // right of the text's end
    POINTL at = PositionOf(h, c);
    if (c > 0 && at.x > p.x) {  // a control that rounds to the nearer gap gives the next one
        POINTL before = PositionOf(h, c - 1);
        if (before.y == at.y) return c - 1;
    }
    return c;
}

bool IsLineBreak(HWND control, int32_t character) {
    wchar_t text[2] = {};
    TEXTRANGEW range = {{character, character + 1}, text};
    SendMessageW(control, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    return text[0] == L'\r' || text[0] == L'\n' || text[0] == 0;
}

}  // namespace

// The character at the point (control coordinates): the one whose cell holds
// it; right of a line's end, the line's last character; 0 without a pane.
extern "C" int32_t editCharPosAtXY(ObjectHeader* edit, int32_t x, int32_t y) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    EditPane* s = StateOfControl(edit);
    return s ? CharacterAt(s, NativePoint(s, x, y)) : 0;
}

// The gap between characters nearest the point, where a click would put the
// insertion point (0 without a pane).
extern "C" int32_t editInsertionPosAtXY(ObjectHeader* edit, int32_t x, int32_t y) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    EditPane* s = StateOfControl(edit);
    if (!s) return 0;
    HWND h = s->control;
    POINTL p = NativePoint(s, x, y);
    int32_t c = CharacterAt(s, p);
    int32_t length = NativeLength(h);
    if (c >= length) return length;
    POINTL at = PositionOf(h, c);
    if (p.x <= at.x) return c;
    if (IsLineBreak(h, c)) return c;  // right of the line's end: before the break
    POINTL next = PositionOf(h, c + 1);
    int32_t right = next.x;
    if (next.y != at.y) {
        // The row's last character: its width from the font it is drawn with.
        right = at.x;
        wchar_t ch[2] = {};
        TEXTRANGEW range = {{c, c + 1}, ch};
        SendMessageW(h, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
        WindowDC dc(h);
        SelectedObject font(dc.Get(), s->font.Get());
        SIZE size = {};
        if (dc.Get() && GetTextExtentPoint32W(dc.Get(), ch, 1, &size)) right = at.x + size.cx;
    }
    return 2 * p.x >= at.x + right ? c + 1 : c;
}
