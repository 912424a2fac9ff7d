/*
 * Gives an edit field object's values to its rich edit control, and reads the control's text
 * length, selection and character format back. StateOfControl yields the pane state only while the
 * rich edit exists, so callers fall back to the object's stored values otherwise. The selection
 * helpers cut positions to the text length from NativeLength. The UTF-8 and UTF-16 conversions
 * link the runtime's string values to the control's wide text.
 */
#include "ui/EditFieldNative.h"

#include "strings/string.h"
#include "ui/ControlObject.h"

EditPane* StateOf(Pane* pane) { return static_cast<EditPane*>(NativePaneOf(pane)); }
EditPane* StateOfControl(ObjectHeader* edit) {
    EditPane* s = StateOf(AsControl(edit)->pane);
    // Nil when the pane has no state or its rich edit is not made yet.
    return s && s->control ? s : nullptr;
}

// Colour values keep red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0xFF8000 gives
// RGB(255, 128, 0).
COLORREF ToColorRef(uint32_t c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// ---- Giving values to the native control --------------------------------------------------------

void ApplyAlignment(EditPane* s, int32_t alignment) {
    PARAFORMAT2 format = {};
    format.cbSize = sizeof format;
    format.dwMask = PFM_ALIGNMENT;
    // 2 is centre, 3 is right and any other value is left; the change affects only the paragraphs
    // of the current selection.
    format.wAlignment = WORD(alignment == 2 ? PFA_CENTER : alignment == 3 ? PFA_RIGHT : PFA_LEFT);
    SendMessageW(s->control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

void ApplyColors(EditPane* s, const EditFieldObject* o) {
    SendMessageW(s->control, EM_SETBKGNDCOLOR, 0, LPARAM(ToColorRef(o->backColor)));
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = ToColorRef(o->textColor);
    // SCF_DEFAULT colours text typed later; SCF_ALL recolours the text already there.
    SendMessageW(s->control, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    SendMessageW(s->control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

void ApplyFont(EditPane* s, const EditFieldObject* o) {
    uint32_t style = (o->bold ? uint32_t(kStyleBold) : 0u) | (o->italic ? uint32_t(kStyleItalic) : 0u) |
                     (o->underline ? uint32_t(kStyleUnderline) : 0u);
    // A failed acquire leaves both the control's font and s->font as they were.
    HFONT font = FontCacheAcquire(o->textFont, o->textSize, style);
    if (!font) return;
    SendMessageW(s->control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    s->font.Reset(font);  // the old one is no longer selected
}

void ApplyLimit(EditPane* s, int32_t limit) {
    // A limit of zero or less becomes 0x7FFFFFFE, in effect no limit.
    SendMessageW(s->control, EM_EXLIMITTEXT, 0, limit > 0 ? limit : 0x7FFFFFFE);
}

void ApplyPassword(EditPane* s, bool password) {
    // A zero character turns masking off; the redraw shows the change at once.
    SendMessageW(s->control, EM_SETPASSWORDCHAR, password ? '*' : 0, 0);
    InvalidateRect(s->control, nullptr, TRUE);
}

CHARRANGE Selection(HWND control) {
    CHARRANGE r = {0, 0};
    SendMessageW(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

void Select(HWND control, int32_t start, int32_t end) {
    CHARRANGE r = {start, end};
    SendMessageW(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
}

// Characters of the text (a line break counts one).
int32_t NativeLength(HWND control) {
    // Code page 1200 is UTF-16, so the count is in UTF-16 units.
    GETTEXTLENGTHEX length = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    LRESULT n = SendMessageW(control, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    // A failed or negative result counts as empty text.
    return n > 0 ? int32_t(n) : 0;
}

// The selection cut to the text: the rich edit lets it reach one past the
// text (its closing paragraph mark).
CHARRANGE ClampedSelection(HWND control) {
    CHARRANGE r = Selection(control);
    int32_t length = NativeLength(control);
    if (r.cpMin > length) r.cpMin = length;
    if (r.cpMax > length) r.cpMax = length;
    return r;
}

// Selects count characters from start, both cut to the text.
void SelectCounted(HWND control, int32_t start, int32_t count) {
    int32_t length = NativeLength(control);
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (count < 0) count = 0;
    // With length 10, start 7 and count 5, the count passes the 3 left, so 7 to 10 is selected.
    Select(control, start, count > length - start ? length : start + count);
}

bool NativeReadOnly(HWND control) {
    return (SendMessageW(control, EM_GETOPTIONS, 0, 0) & ECO_READONLY) != 0;
}

// ---- Character formats and text -----------------------------------------------------------------

CHARFORMAT2W SelectionFormat(HWND control) {
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    // The control sets in dwMask only the attributes that are the same across the whole selection.
    SendMessageW(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
}

void SetSelectionFormat(HWND control, const CHARFORMAT2W& format) {
    SendMessageW(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

// The bytes of a string value in UTF-8 (ASCII is read as the UTF-8 it is a part of).
std::string Utf8Text(StringValue* text) {
    StringHandle s = StringHandle::Borrow(text);
    if (s.Encoding() == kEncodingASCII) s.SetEncoding(kEncodingUTF8);
    s = s.ToUtf8();
    return s.IsEmpty() ? std::string() : std::string(s.Text(), size_t(s.Length()));
}

StringValue* Utf8Of(const wchar_t* units, size_t count) {
    // No units give nil, not an empty string value.
    if (count == 0) return nullptr;
    StringHandle wide = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(units), int32_t(count)));
    return wide.ToUtf8().Release();
}
