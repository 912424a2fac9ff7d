// EditField: a rich edit control in a pane of its own. The text, the
// styles given at creation, the colours, font, limit, read-only and password
// states given to the native control; the selection; TextChange, SelChange
// and KeyDown; the Edit menu's commands and their enabling while it has the
// focus; the selection's text and character and paragraph attributes, styled
// text, and the positions of lines, characters and the scroll.
#include "ui/EditField.h"

#include <windows.h>

#include <richedit.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "graphics/FontCache.h"
#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectFields.h"
#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "startup/SystemVersion.h"
#include "startup/Win32Owners.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/Controls.h"
#include "ui/MenuItemClasses.h"
#include "ui/NativePane.h"
#include "ui/NilArgument.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

EventRow kEditEvents[] = {
    {0, "KeyDown", "Key As String", "Boolean", nullptr},
    {0, "GotFocus", nullptr, nullptr, nullptr},
    {0, "LostFocus", nullptr, nullptr, nullptr},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "SelChange", nullptr, nullptr, nullptr},
    {0, "TextChange", nullptr, nullptr, nullptr},
    {0, "EnableMenuItems", nullptr, nullptr, nullptr},
};
static_assert(sizeof kEditEvents / sizeof kEditEvents[0] == kEditEventCount, "one row per event");

// A font of the process-wide cache, given back when the pane goes.
class CachedFont {
public:
    CachedFont() = default;
    ~CachedFont() { Reset(nullptr); }
    CachedFont(const CachedFont&) = delete;
    CachedFont& operator=(const CachedFont&) = delete;
    void Reset(HFONT font) {
        if (font_) FontCacheRelease(font_);
        font_ = font;
    }
    HFONT Get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// The native side of one edit field pane.
struct EditPane : NativePane {
    CachedFont font;
    bool quiet = false;         // values being given: the control's change notices raise nothing
    bool inTextChange = false;  // a TextChange handler runs
    bool inSelChange = false;   // a SelChange handler runs
    uint32_t changes = 0;       // change notices seen (raised or not)
    uint32_t selectionChanges = 0;
};

EditPane* StateOf(Pane* pane) { return static_cast<EditPane*>(NativePaneOf(pane)); }
EditPane* StateOfControl(ObjectHeader* edit) {
    EditPane* s = StateOf(AsControl(edit)->pane);
    return s && s->control ? s : nullptr;
}

// Loaded with the first edit field and kept for the process: the window
// classes they register must outlive every edit field.
bool LoadRichEditLibraries() {
    static const bool loaded = [] {
        LoadLibraryA("RICHED32.DLL");
        return LoadLibraryA("RICHED20.DLL") != nullptr;
    }();
    return loaded;
}

COLORREF ToColorRef(uint32_t c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// ---- Giving values to the native control ------------------------------------------------------

// The setters' work is not the user's: no TextChange or SelChange from it.
class Quiet {
public:
    explicit Quiet(EditPane* s) : s_(s), was_(s->quiet) { s_->quiet = true; }
    ~Quiet() { s_->quiet = was_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    EditPane* s_;
    bool was_;
};

void ApplyAlignment(EditPane* s, int32_t alignment) {
    PARAFORMAT2 format = {};
    format.cbSize = sizeof format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = WORD(alignment == 2 ? PFA_CENTER : alignment == 3 ? PFA_RIGHT : PFA_LEFT);
    SendMessageW(s->control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

void ApplyColors(EditPane* s, const EditFieldObject* o) {
    SendMessageW(s->control, EM_SETBKGNDCOLOR, 0, LPARAM(ToColorRef(o->backColor)));
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = ToColorRef(o->textColor);
    SendMessageW(s->control, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    SendMessageW(s->control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

void ApplyFont(EditPane* s, const EditFieldObject* o) {
    uint32_t style = (o->bold ? uint32_t(kStyleBold) : 0u) | (o->italic ? uint32_t(kStyleItalic) : 0u) |
                     (o->underline ? uint32_t(kStyleUnderline) : 0u);
    HFONT font = FontCacheAcquire(o->textFont, o->textSize, style);
    if (!font) return;
    SendMessageW(s->control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    s->font.Reset(font);  // the old one is no longer selected
}

void ApplyLimit(EditPane* s, int32_t limit) {
    SendMessageW(s->control, EM_EXLIMITTEXT, 0, limit > 0 ? limit : 0x7FFFFFFE);
}

void ApplyPassword(EditPane* s, bool password) {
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
    GETTEXTLENGTHEX length = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    LRESULT n = SendMessageW(control, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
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
    Select(control, start, count > length - start ? length : start + count);
}

bool HasSelection(HWND control) {
    CHARRANGE r = Selection(control);
    return r.cpMin != r.cpMax;
}

bool NativeReadOnly(HWND control) {
    return (SendMessageW(control, EM_GETOPTIONS, 0, 0) & ECO_READONLY) != 0;
}

bool ClipboardHasText() {
    return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT);
}

// ---- The selection's attributes ----------------------------------------------------------------

// Parameters of the Boolean selection properties and the Toggle methods.
enum SelectionFlag : int32_t {
    kSelBold, kSelUnderline, kSelItalic, kSelOutline, kSelShadow, kSelCondense, kSelExtend, kSelPlain
};
constexpr uint32_t Bit(int32_t flag) { return 1u << flag; }
constexpr uint32_t kNativeFlags = Bit(kSelBold) | Bit(kSelUnderline) | Bit(kSelItalic);
// Outline, shadow, condense and extend have no counterpart in the rich edit:
// their values are kept here and change nothing on the screen.
constexpr uint32_t kKeptFlags = Bit(kSelOutline) | Bit(kSelShadow) | Bit(kSelCondense) | Bit(kSelExtend);
enum : uint32_t { kGivenFont = 1u << 8, kGivenSize = 1u << 9, kGivenColor = 1u << 10, kGivenAlignment = 1u << 11 };

// What the instance has no room for: the selection's attributes given while
// there is no pane (they go to the selection when the pane is made), and
// the four kept flags. One record per edit field that was given any; it
// goes with the object.
struct SelectionStyle {
    uint32_t given = 0;  // native flag bits and kGiven* bits of values not yet in a control
    uint32_t flags = 0;  // values of the flags (bits as SelectionFlag)
    StringHandle font;
    int32_t size = 0;
    uint32_t color = 0;
    int32_t alignment = 0;
};

std::map<const ObjectHeader*, SelectionStyle>& SelectionStyles() {
    static std::map<const ObjectHeader*, SelectionStyle> styles;
    return styles;
}
SelectionStyle* FindSelectionStyle(const ObjectHeader* edit) {
    auto& styles = SelectionStyles();
    auto at = styles.find(edit);
    return at == styles.end() ? nullptr : &at->second;
}
SelectionStyle& SelectionStyleOf(const ObjectHeader* edit) { return SelectionStyles()[edit]; }

DWORD MaskOf(int32_t flag) { return flag == kSelBold ? CFM_BOLD : flag == kSelItalic ? CFM_ITALIC : CFM_UNDERLINE; }
DWORD EffectOf(int32_t flag) { return flag == kSelBold ? CFE_BOLD : flag == kSelItalic ? CFE_ITALIC : CFE_UNDERLINE; }

uint32_t ColorValueOf(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// Sizes count as TextSize does: the font's height in pixels. The rich edit
// keeps them in twips.
int32_t ScreenDpi() {
    WindowDC screen(nullptr);
    int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}
constexpr int32_t kLargestSize = 1600;

CHARFORMAT2W SelectionFormat(HWND control) {
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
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

// A font name as the field's TextFont takes it, into the face field.
void FaceInto(CHARFORMAT2W& format, StringValue* name) {
    std::string utf8 = Utf8Text(name);
    const char* face = FontFaceFor(utf8.c_str());
    int n = face ? MultiByteToWideChar(CP_UTF8, 0, face, -1, nullptr, 0) : 0;
    std::wstring wide(n > 0 ? size_t(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, face, -1, &wide[0], n);
    lstrcpynW(format.szFaceName, wide.c_str(), LF_FACESIZE);  // a longer name is cut, not overrun
}

// The selection's alignment given to its paragraphs: 2 centre, 3 right, any
// other left.
void ApplySelectionAlignment(HWND control, int32_t alignment) {
    PARAFORMAT2 format = {};
    format.cbSize = sizeof format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = WORD(alignment == 2 ? PFA_CENTER : alignment == 3 ? PFA_RIGHT : PFA_LEFT);
    SendMessageW(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

// The attributes given before the pane existed, to the selection it starts with.
void ApplyGivenSelectionStyle(HWND control, SelectionStyle& style) {
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    for (int32_t flag : {kSelBold, kSelItalic, kSelUnderline}) {
        if (!(style.given & Bit(flag))) continue;
        format.dwMask |= MaskOf(flag);
        if (style.flags & Bit(flag)) format.dwEffects |= EffectOf(flag);
    }
    if ((style.given & kGivenFont) && !style.font.IsEmpty()) {
        format.dwMask |= CFM_FACE;
        FaceInto(format, style.font.Get());
    }
    if ((style.given & kGivenSize) && style.size > 0) {
        format.dwMask |= CFM_SIZE;
        format.yHeight = MulDiv(style.size, 1440, ScreenDpi());
    }
    if (style.given & kGivenColor) {
        format.dwMask |= CFM_COLOR;
        format.crTextColor = ToColorRef(style.color);
    }
    if (format.dwMask) SetSelectionFormat(control, format);
    if (style.given & kGivenAlignment) ApplySelectionAlignment(control, style.alignment);
    style.given = 0;  // the control holds them now
}

// ---- Styled text ---------------------------------------------------------------------------------

// Style data (SetTextAndStyle, TextStyleData) is a list of runs separated by
// ";" or line breaks. A run is "start,length" followed by an optional third
// field of attributes: the letters b (bold), i (italic), u (underline) in any
// order and case, and a colour "#RRGGBB". Start and length count characters
// of the text, start from 0. Example: "0,5,b;6,5,iu#FF0000". Text not
// covered by a run is plain in the field's TextColor; nil or empty style data
// leaves the whole text plain. A run that cannot be read is skipped, and runs
// are cut to the text: style data never changes the text.
struct StyleRun {
    int32_t start = 0, length = 0;
    DWORD effects = 0;
    bool hasColor = false;
    uint32_t color = 0;
};

bool ReadCount(const char*& p, const char* end, int32_t& out) {
    while (p < end && *p == ' ') ++p;
    if (p == end || *p < '0' || *p > '9') return false;
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) value = INT32_MAX;  // held there, whatever digits follow
    }
    while (p < end && *p == ' ') ++p;
    out = int32_t(value);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadRun(const char* p, const char* end, StyleRun& run) {
    if (!ReadCount(p, end, run.start) || p == end || *p++ != ',' || !ReadCount(p, end, run.length)) return false;
    if (p == end) return true;
    if (*p++ != ',') return false;
    while (p < end) {
        char c = *p++;
        if (c == 'b' || c == 'B') run.effects |= CFE_BOLD;
        else if (c == 'i' || c == 'I') run.effects |= CFE_ITALIC;
        else if (c == 'u' || c == 'U') run.effects |= CFE_UNDERLINE;
        else if (c == ' ') continue;
        else if (c == '#') {
            if (end - p < 6) return false;
            uint32_t color = 0;
            for (int k = 0; k < 6; ++k) {
                int d = HexDigit(p[k]);
                if (d < 0) return false;
                color = color * 16 + uint32_t(d);
            }
            p += 6;
            run.hasColor = true;
            run.color = color;
        } else {
            return false;
        }
    }
    return true;
}

std::vector<StyleRun> ReadStyleRuns(StringValue* style) {
    std::vector<StyleRun> runs;
    std::string text = Utf8Text(style);  // whatever its encoding
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* stop = p;
        while (stop < end && *stop != ';' && *stop != '\r' && *stop != '\n') ++stop;
        StyleRun run;
        if (stop > p && ReadRun(p, stop, run) && run.length > 0) runs.push_back(run);
        p = stop < end ? stop + 1 : stop;
    }
    return runs;
}

// The whole text plain in the field's colour, then each run's attributes;
// the selection is kept.
void ApplyStyleData(HWND control, const EditFieldObject* o, StringValue* style) {
    CHARRANGE kept = Selection(control);
    int32_t length = NativeLength(control);
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
    format.crTextColor = ToColorRef(o->textColor);
    SendMessageW(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    for (const StyleRun& run : ReadStyleRuns(style)) {
        if (run.start >= length) continue;  // an empty selection would style the next typing
        int32_t stop = run.length > length - run.start ? length : run.start + run.length;
        Select(control, run.start, stop);
        format.dwEffects = run.effects;
        format.crTextColor = ToColorRef(run.hasColor ? run.color : o->textColor);
        SetSelectionFormat(control, format);
    }
    Select(control, kept.cpMin, kept.cpMax);
}

// ---- Notifications ---------------------------------------------------------------------------

// TextChange and SelChange: once per notice, not while a handler of the
// same event runs, nothing while the setters give values.
void RaiseNotice(EditPane* s, bool EditPane::*running, EditFieldEvent event) {
    Pane* pane = s->pane;
    if (!pane || !pane->control || s->quiet || s->*running || pane->closing) return;
    if (pane->view && pane->view->closing) return;
    // Raised from inside the rich edit's handling of a key or a command.
    HoldPaneUntilIdle(pane);
    PaneLock lock(pane);
    s->*running = true;
    RaiseControlEvent(pane->control, &kEditEvents[event]);
    s->*running = false;
}

void TextChanged(EditPane* s) {
    ++s->changes;
    RaiseNotice(s, &EditPane::inTextChange, kEditTextChange);
}

void SelectionChanged(EditPane* s) {
    ++s->selectionChanges;
    RaiseNotice(s, &EditPane::inSelChange, kEditSelChange);
}

// ---- The Edit menu ---------------------------------------------------------------------------

enum EditCommand { kCut, kCopy, kClear, kPaste, kUndo, kCommandCount };
const char* const kCommandNames[kCommandCount] = {"EditCut", "EditCopy", "EditClear", "EditPaste", "EditUndo"};

// Whether the field can perform the command now.
bool CommandApplies(EditPane* s, EditCommand command) {
    HWND h = s->control;
    ObjectHeader* edit = s->pane ? s->pane->control : nullptr;
    if (!h || !edit) return false;
    bool readOnly = NativeReadOnly(h);
    bool password = AsEditField(edit)->password != 0;
    switch (command) {
        case kCut: return HasSelection(h) && !readOnly && !password;
        case kCopy: return HasSelection(h) && !password;
        case kClear: return HasSelection(h) && !readOnly;
        case kPaste: return !readOnly && ClipboardHasText();
        case kUndo: return !readOnly && SendMessageW(h, EM_CANUNDO, 0, 0) != 0;
        default: return false;
    }
}

// The items of the menu bar in effect that the field serves are enabled
// before its own EnableMenuItems.
void EnableEditCommands(Pane* pane) {
    EditPane* s = StateOf(pane);
    ObjectHeader* bar = CurrentMenuBar();
    if (!s || !s->control || !bar) return;
    ObjectHandle held = ObjectHandle::Borrow(bar);
    for (int c = 0; c < kCommandCount; ++c) {
        if (!CommandApplies(s, EditCommand(c))) continue;
        StringHandle name(kCommandNames[c]);
        ObjectHandle item = ObjectHandle::Adopt(RuntimeMenuItemLookup(bar, name.Get()));
        if (item) RuntimeEnableMenu(item.Get());
    }
}

// A chosen item that no handler took. After a change the field's
// TextChange and SelChange follow once each, whether or not the control
// reported the change itself.
bool EditMenuCommand(Pane* pane, StringValue* itemName) {
    EditPane* s = StateOf(pane);
    if (!s || !s->control) return false;
    for (int c = 0; c < kCommandCount; ++c) {
        if (lstrcmpiA(StringText(itemName), kCommandNames[c]) != 0) continue;
        if (!CommandApplies(s, EditCommand(c))) return false;
        static const UINT kMessages[kCommandCount] = {WM_CUT, WM_COPY, WM_CLEAR, WM_PASTE, EM_UNDO};
        uint32_t changes = s->changes, selections = s->selectionChanges;
        SendMessageW(s->control, kMessages[c], 0, 0);
        if (c == kCopy || !s->pane) return true;
        if (s->changes == changes) TextChanged(s);
        if (s->pane && s->selectionChanges == selections) SelectionChanged(s);
        return true;
    }
    return false;
}

// ---- Window procedures -------------------------------------------------------------------------

LRESULT CALLBACK EditContainerProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<EditPane*>(NativePaneOfWindow(handle));
    switch (message) {
        case WM_COMMAND:
            if (s && reinterpret_cast<HWND>(lParam) == s->control && HIWORD(wParam) == EN_CHANGE) {
                TextChanged(s);
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if (s && header && header->hwndFrom == s->control && header->code == EN_SELCHANGE) {
                SelectionChanged(s);
                return 0;
            }
            break;
        }
        default: break;
    }
    return NativeContainerDefault(handle, message, wParam, lParam);
}

// ---- The pane kind ------------------------------------------------------------------------------

bool EditAcceptsFocus(Pane* pane) { return pane->enabled && PaneIsVisible(pane) && StateOf(pane); }

// KeyDown first; a Tab stays in a multi-line field that accepts tabs.
bool EditKeyDown(Pane* pane, uint8_t key) {
    ObjectHeader* edit = pane->control;
    EditPane* s = StateOf(pane);
    if (!edit || !s) return false;
    if (RaiseControlKeyEvent(edit, &kEditEvents[kEditKeyDown], key)) return true;
    if (pane->closing || !s->control) return true;
    const EditFieldObject* o = AsEditField(edit);
    bool plainTab = key == 9 && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000);
    if (plainTab && o->multiLine && o->acceptTabs && !NativeReadOnly(s->control)) {
        SendMessageW(s->control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\t"));
        return true;
    }
    return false;
}

void EditDetach(Pane* pane) {
    EditPane* s = StateOf(pane);
    if (!s) return;
    // The stored Text and selection keep what the field showed last.
    if (ObjectHeader* edit = pane->control) {
        EditFieldObject* o = AsEditField(edit);
        StringValue* text = NativeText(s->control);
        StringRelease(o->text);
        o->text = text;
        CHARRANGE r = ClampedSelection(s->control);
        o->selStart = r.cpMin;
        o->selLength = r.cpMax - r.cpMin;
    }
    s->pane = nullptr;
}

const PaneKind kEditKind = {
    L"TW_Pane",
    &kEditEvents[kEditMouseDown],
    nullptr,
    &kEditEvents[kEditMouseUp],
    &kEditEvents[kEditGotFocus],
    &kEditEvents[kEditLostFocus],
    &kEditEvents[kEditEnableMenuItems],
    EditAcceptsFocus,
    EditKeyDown,
    nullptr,
    EditDetach,
    nullptr,
    nullptr,
    EnableEditCommands,
    EditMenuCommand,
};

DWORD EditStyle(const EditFieldObject* o) {
    DWORD style = WS_TABSTOP;
    if (!o->multiLine) return style | ES_AUTOHSCROLL;
    style |= ES_MULTILINE | ES_NOHIDESEL;
    if (o->scrollBarVertical) style |= WS_VSCROLL;
    if (o->scrollBarHorizontal) style |= WS_HSCROLL | ES_AUTOHSCROLL;
    return style;
}

// The pane with its rich edit; the values in their order, without change
// notices; the notices asked for only then.
void __cdecl EditCreatePane(ObjectHeader* edit) {
    ControlObject* c = AsControl(edit);
    if (!LoadRichEditLibraries()) return;
    Pane* pane = CreatePane(c->windowPane, c->rect, &kEditKind, 0);
    if (!pane) return;
    c->pane = pane;
    const EditFieldObject* o = AsEditField(edit);
    auto* s = new EditPane;
    const wchar_t* className = IsWindowsNT() ? L"RichEdit20W" : L"RichEdit";
    if (!AttachNativeControl(pane, s, className, EditStyle(o), o->border ? WS_EX_CLIENTEDGE : 0,
                             EditContainerProcedure, NativeChildProcedure<EditPane>)) {
        delete s;
        return;
    }
    Quiet quiet(s);
    ApplyFont(s, o);
    ApplyAlignment(s, o->alignment);
    SendMessageW(s->control, EM_SETREADONLY, o->readOnly, 0);
    ApplyColors(s, o);
    SetNativeText(s->control, o->text);
    ApplyLimit(s, o->limitText);
    if (o->password) ApplyPassword(s, true);
    if (o->textStyleData) ApplyStyleData(s->control, o, o->textStyleData);
    if (o->selStart || o->selLength) SelectCounted(s->control, o->selStart, o->selLength);
    if (SelectionStyle* style = FindSelectionStyle(edit)) ApplyGivenSelectionStyle(s->control, *style);
    SendMessageW(s->control, EM_EMPTYUNDOBUFFER, 0, 0);  // the field starts as given, not as an undoable change
    SendMessageW(s->control, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
}

void __cdecl InitializeEditField(ObjectHeader* edit) {
    EditFieldObject* o = AsEditField(edit);
    o->border = 1;
    o->backColor = 0xFFFFFF;
    o->useFocusRing = 1;
    o->liveUpdate = 1;
}

void __cdecl FinalizeEditField(ObjectHeader* edit) {
    EditFieldObject* o = AsEditField(edit);
    StringRelease(o->text);
    StringRelease(o->textFont);
    StringRelease(o->dataSource);
    StringRelease(o->dataField);
    StringRelease(o->textStyleData);
    o->text = o->textFont = o->dataSource = o->dataField = o->textStyleData = nullptr;
    SelectionStyles().erase(edit);
}

}  // namespace

// ---- Entry points --------------------------------------------------------------------------------

extern "C" StringValue* editTextGetter(ObjectHeader* edit, int32_t) {
    if (!edit) RUNCTL_NIL("self", nullptr);
    if (EditPane* s = StateOfControl(edit)) return NativeText(s->control);
    return StringRetain(AsEditField(edit)->text);
}

extern "C" void editTextSetter(ObjectHeader* edit, int32_t, StringValue* text) {
    if (!edit) RUNCTL_NIL("self");
    EditFieldObject* o = AsEditField(edit);
    RuntimeLockUnlockStrings(text, o->text);
    o->text = text;
    // The control reports the change: TextChange follows, as for typing.
    if (EditPane* s = StateOfControl(edit)) SetNativeText(s->control, text);
}

extern "C" void editSetString(ObjectHeader* edit, StringValue* text) { editTextSetter(edit, 0, text); }

// Flags the native control takes at once (ReadOnly, Password); the others
// are given when the pane is made.
extern "C" void editFlagSetter(ObjectHeader* edit, int32_t field, int32_t value) {
    if (!edit) RUNCTL_NIL("self");
    SetFieldAt<uint8_t>(edit, field, value ? 1 : 0);
    EditPane* s = StateOfControl(edit);
    if (!s) return;
    Quiet quiet(s);
    if (field == int32_t(offsetof(EditFieldObject, readOnly))) SendMessageW(s->control, EM_SETREADONLY, value != 0, 0);
    if (field == int32_t(offsetof(EditFieldObject, password))) ApplyPassword(s, value != 0);
}

// TextColor, BackColor, TextSize, Bold, Italic, Underline.
extern "C" void editAppearanceSetter(ObjectHeader* edit, int32_t field, int32_t value) {
    if (!edit) RUNCTL_NIL("self");
    bool isByte = field >= int32_t(offsetof(EditFieldObject, bold));
    if (isByte)
        SetFieldAt<uint8_t>(edit, field, value ? 1 : 0);
    else
        SetFieldAt<int32_t>(edit, field, value);
    EditPane* s = StateOfControl(edit);
    if (!s) return;
    Quiet quiet(s);
    const EditFieldObject* o = AsEditField(edit);
    if (field == int32_t(offsetof(EditFieldObject, textColor)) || field == int32_t(offsetof(EditFieldObject, backColor)))
        ApplyColors(s, o);
    else
        ApplyFont(s, o);
}

extern "C" void editTextFontSetter(ObjectHeader* edit, int32_t, StringValue* name) {
    if (!edit) RUNCTL_NIL("self");
    EditFieldObject* o = AsEditField(edit);
    RuntimeLockUnlockStrings(name, o->textFont);
    o->textFont = name;
    if (EditPane* s = StateOfControl(edit)) {
        Quiet quiet(s);
        ApplyFont(s, o);
    }
}

extern "C" void editLimitTextSetter(ObjectHeader* edit, int32_t, int32_t limit) {
    if (!edit) RUNCTL_NIL("self");
    AsEditField(edit)->limitText = limit;
    if (EditPane* s = StateOfControl(edit)) ApplyLimit(s, limit);
}

extern "C" void editAlignmentSetter(ObjectHeader* edit, int32_t, int32_t alignment) {
    if (!edit) RUNCTL_NIL("self");
    AsEditField(edit)->alignment = alignment;
    EditPane* s = StateOfControl(edit);
    if (!s) return;
    Quiet quiet(s);
    CHARRANGE kept = Selection(s->control);
    Select(s->control, 0, -1);  // every paragraph
    ApplyAlignment(s, alignment);
    Select(s->control, kept.cpMin, kept.cpMax);
}

// SelStart (0) and SelLength (1), in characters. The rich edit lets its
// selection reach one past the text (its closing paragraph mark); the
// properties count only the text.
extern "C" int32_t editSelectionGetter(ObjectHeader* edit, int32_t selector) {
    if (!edit) RUNCTL_NIL("self", 0);
    EditFieldObject* o = AsEditField(edit);
    if (EditPane* s = StateOfControl(edit)) {
        CHARRANGE r = ClampedSelection(s->control);
        return selector == 0 ? r.cpMin : r.cpMax - r.cpMin;
    }
    return selector == 0 ? o->selStart : o->selLength;
}

// SelStart places the insertion point; SelLength selects from SelStart.
// Both are cut to the text.
extern "C" void editSelectionSetter(ObjectHeader* edit, int32_t selector, int32_t value) {
    if (!edit) RUNCTL_NIL("self");
    EditFieldObject* o = AsEditField(edit);
    if (value < 0) value = 0;
    if (selector == 0) {
        o->selStart = value;
        o->selLength = 0;
    } else {
        o->selLength = value;
    }
    if (EditPane* s = StateOfControl(edit)) {
        int32_t start = selector == 0 ? value : ClampedSelection(s->control).cpMin;
        SelectCounted(s->control, start, selector == 0 ? 0 : value);
        o->selStart = ClampedSelection(s->control).cpMin;
    }
}

namespace {

// The stored text in UTF-16 without its terminating NUL.
std::wstring StoredText(const EditFieldObject* o) {
    std::vector<wchar_t> wide = WideText(o->text);
    return std::wstring(wide.data());
}

// Positions count as the control counts them: a CR LF pair is one character.
size_t CharacterCount(const std::wstring& text, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; ++i, ++n)
        if (text[i] == L'\r' && i + 1 < to && text[i + 1] == L'\n') ++i;
    return n;
}
size_t OffsetOfCharacter(const std::wstring& text, int32_t position) {
    size_t i = 0;
    for (int32_t n = 0; n < position && i < text.size(); ++n)
        i += text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n' ? 2 : 1;
    return i;
}

// The stored selection cut to the stored text, as offsets into it.
void StoredSelection(const EditFieldObject* o, const std::wstring& text, size_t& start, size_t& end) {
    start = OffsetOfCharacter(text, o->selStart < 0 ? 0 : o->selStart);
    int32_t count = o->selLength < 0 ? 0 : o->selLength;
    end = start + OffsetOfCharacter(text.substr(start), count);
}
StringValue* Utf8Of(const wchar_t* units, size_t count) {
    if (count == 0) return nullptr;
    StringHandle wide = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(units), int32_t(count)));
    return wide.ToUtf8().Release();
}

}  // namespace

extern "C" StringValue* editSelTextGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", nullptr);
    EditPane* s = StateOfControl(edit);
    if (!s) {
        // The part of the stored text that the stored selection covers.
        const EditFieldObject* o = AsEditField(edit);
        std::wstring text = StoredText(o);
        size_t start, end;
        StoredSelection(o, text, start, end);
        return Utf8Of(text.data() + start, end - start);
    }
    CHARRANGE r = Selection(s->control);
    if (r.cpMax <= r.cpMin) return nullptr;
    std::vector<wchar_t> text(size_t(r.cpMax - r.cpMin) + 1, 0);
    LRESULT n = SendMessageW(s->control, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
    if (n <= 0) return nullptr;
    StringHandle wide = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(text.data()), int32_t(n)));
    return wide.ToUtf8().Release();
}

// Replaces the selection, as typing would: undoable, TextChange follows.
// Without a pane the stored text changes the same way, and the insertion
// point follows the new text.
extern "C" void editSelTextSetter(ObjectHeader* edit, int32_t, StringValue* text) noexcept {
    if (!edit) RUNCTL_NIL("self");
    if (EditPane* s = StateOfControl(edit)) {
        SendMessageW(s->control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(WideText(text).data()));
        return;
    }
    EditFieldObject* o = AsEditField(edit);
    std::wstring stored = StoredText(o);
    size_t start, end;
    StoredSelection(o, stored, start, end);
    std::wstring inserted(WideText(text).data());
    stored.replace(start, end - start, inserted);
    StringValue* changed = Utf8Of(stored.data(), stored.size());
    StringRelease(o->text);
    o->text = changed;
    o->selStart = int32_t(CharacterCount(stored, 0, start + inserted.size()));
    o->selLength = 0;
}

extern "C" void editCopy(ObjectHeader* edit) {
    if (!edit) RUNCTL_NIL("self");
    EditPane* s = StateOfControl(edit);
    if (s && !AsEditField(edit)->password) SendMessageW(s->control, WM_COPY, 0, 0);
}

extern "C" void editPaste(ObjectHeader* edit) {
    if (!edit) RUNCTL_NIL("self");
    EditPane* s = StateOfControl(edit);
    if (s && !NativeReadOnly(s->control)) SendMessageW(s->control, WM_PASTE, 0, 0);
}

// ---- The selection's attributes ----------------------------------------------------------------

// The entry points below that build strings or records are noexcept: a
// failed allocation ends the process there instead of unwinding into the
// compiled code that called them.

// SelBold, SelUnderline, SelItalic, SelOutline, SelShadow, SelCondense,
// SelExtend, SelPlain (parameter: the flag). Bold, italic and underline
// are read from the selection when the pane exists: true when the whole
// selection has the attribute. SelPlain is true when the selection has none
// of the seven.
extern "C" int32_t editSelFlagGetter(ObjectHeader* edit, int32_t flag) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    const SelectionStyle* style = FindSelectionStyle(edit);
    uint32_t kept = style ? style->flags : 0;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        if (flag == kSelPlain) return (kept & (kNativeFlags | kKeptFlags)) == 0;
        return flag >= kSelBold && flag < kSelPlain && (kept & Bit(flag)) != 0;
    }
    if (Bit(flag) & kKeptFlags) return (kept & Bit(flag)) != 0;
    CHARFORMAT2W format = SelectionFormat(s->control);
    if (flag == kSelPlain) {
        const DWORD all = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
        return (format.dwMask & all) == all && (format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE)) == 0 &&
               (kept & kKeptFlags) == 0;
    }
    if (!(Bit(flag) & kNativeFlags)) return 0;
    return (format.dwMask & MaskOf(flag)) && (format.dwEffects & EffectOf(flag));
}

// The attribute given to the whole selection (with an empty selection: to
// what is typed next). SelPlain true takes all seven away; false does nothing.
extern "C" void editSelFlagSetter(ObjectHeader* edit, int32_t flag, int32_t value) noexcept {
    if (!edit) RUNCTL_NIL("self");
    if (flag < kSelBold || flag > kSelPlain) return;
    SelectionStyle& style = SelectionStyleOf(edit);
    uint32_t bits = flag == kSelPlain ? (kNativeFlags | kKeptFlags) : Bit(flag);
    if (flag == kSelPlain && !value) return;
    if (value && flag != kSelPlain)
        style.flags |= bits;
    else
        style.flags &= ~bits;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= bits & kNativeFlags;
        return;
    }
    if (!(bits & kNativeFlags)) return;
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    for (int32_t f : {kSelBold, kSelItalic, kSelUnderline}) {
        if (!(bits & Bit(f))) continue;
        format.dwMask |= MaskOf(f);
        if (style.flags & Bit(f)) format.dwEffects |= EffectOf(f);
    }
    Quiet quiet(s);
    SetSelectionFormat(s->control, format);
}

// SelTextFont: the selection's face; nil when the selection has more than one.
extern "C" StringValue* editSelTextFontGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", nullptr);
    if (EditPane* s = StateOfControl(edit)) {
        CHARFORMAT2W format = SelectionFormat(s->control);
        if (!(format.dwMask & CFM_FACE)) return nullptr;
        format.szFaceName[LF_FACESIZE - 1] = 0;
        return Utf8Of(format.szFaceName, wcslen(format.szFaceName));
    }
    const SelectionStyle* style = FindSelectionStyle(edit);
    return style ? style->font.Retained() : nullptr;
}

// A name as TextFont takes it ("Helvetica" is drawn with Arial); the empty
// name changes nothing.
extern "C" void editSelTextFontSetter(ObjectHeader* edit, int32_t, StringValue* name) noexcept {
    if (!edit) RUNCTL_NIL("self");
    if (StringLength(name) <= 0) return;
    SelectionStyle& style = SelectionStyleOf(edit);
    style.font = StringHandle::Borrow(name);
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= kGivenFont;
        return;
    }
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE;
    FaceInto(format, name);
    Quiet quiet(s);
    SetSelectionFormat(s->control, format);
}

// SelTextSize in TextSize's units; 0 when the selection has more than one size.
extern "C" int32_t editSelTextSizeGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    if (EditPane* s = StateOfControl(edit)) {
        CHARFORMAT2W format = SelectionFormat(s->control);
        if (!(format.dwMask & CFM_SIZE)) return 0;
        return MulDiv(format.yHeight, ScreenDpi(), 1440);
    }
    const SelectionStyle* style = FindSelectionStyle(edit);
    return style ? style->size : 0;
}

// Sizes from 1 to 1600; others change nothing.
extern "C" void editSelTextSizeSetter(ObjectHeader* edit, int32_t, int32_t size) noexcept {
    if (!edit) RUNCTL_NIL("self");
    if (size <= 0 || size > kLargestSize) return;
    SelectionStyle& style = SelectionStyleOf(edit);
    style.size = size;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= kGivenSize;
        return;
    }
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_SIZE;
    format.yHeight = MulDiv(size, 1440, ScreenDpi());
    Quiet quiet(s);
    SetSelectionFormat(s->control, format);
}

// SelTextColor as a colour value; the system's text colour where the
// control draws its automatic colour.
extern "C" uint32_t editSelTextColorGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", 0u);
    if (EditPane* s = StateOfControl(edit)) {
        CHARFORMAT2W format = SelectionFormat(s->control);
        if (format.dwEffects & CFE_AUTOCOLOR) return ColorValueOf(GetSysColor(COLOR_WINDOWTEXT));
        return ColorValueOf(format.crTextColor);
    }
    const SelectionStyle* style = FindSelectionStyle(edit);
    return style ? style->color : 0u;
}

extern "C" void editSelTextColorSetter(ObjectHeader* edit, int32_t, uint32_t color) noexcept {
    if (!edit) RUNCTL_NIL("self");
    color &= 0xFFFFFF;
    SelectionStyle& style = SelectionStyleOf(edit);
    style.color = color;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= kGivenColor;
        return;
    }
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = ToColorRef(color);
    Quiet quiet(s);
    SetSelectionFormat(s->control, format);
}

// SelAlignment: the alignment of the selection's (first) paragraph, 1 left,
// 2 centre, 3 right; setting it aligns every paragraph of the selection
// (values other than 2 and 3 align left).
extern "C" int32_t editSelAlignmentGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    if (EditPane* s = StateOfControl(edit)) {
        PARAFORMAT2 format = {};
        format.cbSize = sizeof format;
        SendMessageW(s->control, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
        return format.wAlignment == PFA_CENTER ? 2 : format.wAlignment == PFA_RIGHT ? 3 : 1;
    }
    const SelectionStyle* style = FindSelectionStyle(edit);
    return style ? style->alignment : 0;
}

extern "C" void editSelAlignmentSetter(ObjectHeader* edit, int32_t, int32_t alignment) noexcept {
    if (!edit) RUNCTL_NIL("self");
    SelectionStyle& style = SelectionStyleOf(edit);
    style.alignment = alignment;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= kGivenAlignment;
        return;
    }
    Quiet quiet(s);
    ApplySelectionAlignment(s->control, alignment);
}

// The Toggle methods flip the attribute of the whole selection: a selection
// that has it everywhere loses it, any other gets it. Outline, shadow,
// condense and extend flip only their kept values.
namespace {
void ToggleSelection(ObjectHeader* edit, int32_t flag) {
    if (!edit) RUNCTL_NIL("self");
    editSelFlagSetter(edit, flag, !editSelFlagGetter(edit, flag));
}
}  // namespace

extern "C" void editToggleSelectionBold(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelBold); }
extern "C" void editToggleSelectionUnderline(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelUnderline); }
extern "C" void editToggleSelectionItalic(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelItalic); }
extern "C" void editToggleSelectionShadow(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelShadow); }
extern "C" void editToggleSelectionOutline(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelOutline); }
extern "C" void editToggleSelectionCondense(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelCondense); }
extern "C" void editToggleSelectionExtend(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelExtend); }

// ---- Styled text ---------------------------------------------------------------------------------

// TextStyleData keeps the string as given and styles the field's text with
// it (the format is described at ReadStyleRuns).
extern "C" void editTextStyleDataSetter(ObjectHeader* edit, int32_t, StringValue* style) noexcept {
    if (!edit) RUNCTL_NIL("self");
    EditFieldObject* o = AsEditField(edit);
    RuntimeLockUnlockStrings(style, o->textStyleData);
    o->textStyleData = style;
    if (EditPane* s = StateOfControl(edit)) {
        Quiet quiet(s);
        ApplyStyleData(s->control, o, style);
    }
}

// The text as the Text property sets it (TextChange follows), then its
// style. Neither can be undone: the field starts afresh.
extern "C" void editSetTextAndStyle(ObjectHeader* edit, StringValue* text, StringValue* style) noexcept {
    if (!edit) RUNCTL_NIL("self");
    ObjectHandle held = ObjectHandle::Borrow(edit);  // a TextChange handler may close the window
    editTextSetter(edit, 0, text);
    editTextStyleDataSetter(edit, 0, style);
    if (EditPane* s = StateOfControl(edit)) SendMessageW(s->control, EM_EMPTYUNDOBUFFER, 0, 0);
}

// There is no printing of styled text: nil.
extern "C" ObjectHeader* editStyledTextPrinter(ObjectHeader* edit, ObjectHeader*, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", nullptr);
    return nullptr;
}

// ---- Lines, characters and the scroll -------------------------------------------------------------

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

// ---- Rows --------------------------------------------------------------------------------------

namespace {

const ClassTypeRef kGraphicsType = ORVANE_CLASS_TYPE("Graphics");
const ClassTypeRef kPrinterType = ORVANE_CLASS_TYPE("StyledTextPrinter");

#define FIELD_ROWS_OF EditFieldObject
#define SEL_FLAG(name, flag) \
    {0, name, &kBooleanType, Fn(&editSelFlagGetter), "editSelFlagGetter", Fn(&editSelFlagSetter), "editSelFlagSetter", flag}
#define FLAG(name, field) \
    {0, name, &kBooleanType, nullptr, "boolGetter", Fn(&editFlagSetter), "editFlagSetter", FIELD_AT(field)}
#define APPEARANCE(name, type, getter, field) \
    {0, name, type, nullptr, getter, Fn(&editAppearanceSetter), "editAppearanceSetter", FIELD_AT(field)}
#define SELECTION(name, selector)                                                                            \
    {0, name, &kIntegerType, Fn(&editSelectionGetter), "editSelectionGetter", Fn(&editSelectionSetter),   \
     "editSelectionSetter", selector}

PropertyRow kEditProperties[] = {
    {0, "Text", &kStringType, Fn(&editTextGetter), "editTextGetter", Fn(&editTextSetter), "editTextSetter", 0},
    {0, "TextStyleData", &kStringType, nullptr, "stringGetter", Fn(&editTextStyleDataSetter),
     "editTextStyleDataSetter", FIELD_AT(textStyleData)},
    BOOL_FIELD("Border", border),
    BOOL_FIELD("MultiLine", multiLine),
    FLAG("ReadOnly", readOnly),
    FLAG("Password", password),
    BOOL_FIELD("Styled", styled),
    BOOL_FIELD("AcceptTabs", acceptTabs),
    APPEARANCE("TextColor", &kColorType, "intGetter", textColor),
    APPEARANCE("BackColor", &kColorType, "intGetter", backColor),
    BOOL_FIELD("ScrollBarHorizontal", scrollBarHorizontal),
    BOOL_FIELD("ScrollBarVertical", scrollBarVertical),
    BOOL_FIELD("ScrollBar", scrollBarVertical),
    {0, "TextFont", &kStringType, nullptr, "stringGetter", Fn(&editTextFontSetter), "editTextFontSetter",
     FIELD_AT(textFont)},
    APPEARANCE("TextSize", &kIntegerType, "intGetter", textSize),
    APPEARANCE("Bold", &kBooleanType, "boolGetter", bold),
    APPEARANCE("Italic", &kBooleanType, "boolGetter", italic),
    APPEARANCE("Underline", &kBooleanType, "boolGetter", underline),
    SELECTION("SelStart", 0),
    SELECTION("SelLength", 1),
    {0, "SelText", &kStringType, Fn(&editSelTextGetter), "editSelTextGetter", Fn(&editSelTextSetter),
     "editSelTextSetter", 0},
    {0, "LimitText", &kIntegerType, nullptr, "intGetter", Fn(&editLimitTextSetter), "editLimitTextSetter",
     FIELD_AT(limitText)},
    SEL_FLAG("SelBold", kSelBold),
    SEL_FLAG("SelUnderline", kSelUnderline),
    SEL_FLAG("SelItalic", kSelItalic),
    SEL_FLAG("SelOutline", kSelOutline),
    SEL_FLAG("SelShadow", kSelShadow),
    SEL_FLAG("SelCondense", kSelCondense),
    SEL_FLAG("SelExtend", kSelExtend),
    SEL_FLAG("SelPlain", kSelPlain),
    {0, "SelTextFont", &kStringType, Fn(&editSelTextFontGetter), "editSelTextFontGetter", Fn(&editSelTextFontSetter),
     "editSelTextFontSetter", 0},
    {0, "SelTextSize", &kIntegerType, Fn(&editSelTextSizeGetter), "editSelTextSizeGetter", Fn(&editSelTextSizeSetter),
     "editSelTextSizeSetter", 0},
    {0, "SelTextColor", &kColorType, Fn(&editSelTextColorGetter), "editSelTextColorGetter",
     Fn(&editSelTextColorSetter), "editSelTextColorSetter", 0},
    BOOL_FIELD("LiveUpdate", liveUpdate),
    BOOL_FIELD("UseFocusRing", useFocusRing),
    STRING_FIELD("DataSource", dataSource),
    STRING_FIELD("DataField", dataField),
    {0, "Alignment", &kIntegerType, nullptr, "intGetter", Fn(&editAlignmentSetter), "editAlignmentSetter",
     FIELD_AT(alignment)},
    {0, "SelAlignment", &kIntegerType, Fn(&editSelAlignmentGetter), "editSelAlignmentGetter",
     Fn(&editSelAlignmentSetter), "editSelAlignmentSetter", 0},
};
static_assert(sizeof kEditProperties / sizeof kEditProperties[0] == kEditPropertyEnd - kEditText,
              "one row per property");

#undef SELECTION
#undef APPEARANCE
#undef FLAG
#undef SEL_FLAG
#undef FIELD_ROWS_OF

const ParameterRecord kStrParams[] = {{"Str", &kStringType, 0, {}, {}}};
const ParameterRecord kTextStyleParams[] = {{"text", &kStringType, 0, {}, {}}, {"style", &kStringType, 0, {}, {}}};
const ParameterRecord kPrinterParams[] = {{"g", &kGraphicsType.header, 0, {}, {}},
                                          {"width", &kIntegerType, 0, {}, {}}};
const ParameterRecord kValueParams[] = {{"v", &kIntegerType, 0, {}, {}}};
const ParameterRecord kPointParams[] = {{"x", &kIntegerType, 0, {}, {}}, {"y", &kIntegerType, 0, {}, {}}};

#define METHOD(name, result, params, count, function, entryName) \
    {name, result, params, count, function, entryName, {}, nullptr, nullptr, {}, 0}

MethodRow kEditMethods[] = {
    METHOD("ToggleSelectionBold", nullptr, nullptr, 0, Fn(&editToggleSelectionBold), "editToggleSelectionBold"),
    METHOD("ToggleSelectionUnderline", nullptr, nullptr, 0, Fn(&editToggleSelectionUnderline),
           "editToggleSelectionUnderline"),
    METHOD("ToggleSelectionItalic", nullptr, nullptr, 0, Fn(&editToggleSelectionItalic), "editToggleSelectionItalic"),
    METHOD("ToggleSelectionShadow", nullptr, nullptr, 0, Fn(&editToggleSelectionShadow), "editToggleSelectionShadow"),
    METHOD("ToggleSelectionOutline", nullptr, nullptr, 0, Fn(&editToggleSelectionOutline),
           "editToggleSelectionOutline"),
    METHOD("ToggleSelectionCondense", nullptr, nullptr, 0, Fn(&editToggleSelectionCondense),
           "editToggleSelectionCondense"),
    METHOD("ToggleSelectionExtend", nullptr, nullptr, 0, Fn(&editToggleSelectionExtend), "editToggleSelectionExtend"),
    METHOD("SetTextAndStyle", nullptr, kTextStyleParams, 2, Fn(&editSetTextAndStyle), "editSetTextAndStyle"),
    METHOD("setString", nullptr, kStrParams, 1, Fn(&editSetString), "editSetString"),
    METHOD("styledTextPrinter", &kPrinterType.header, kPrinterParams, 2, Fn(&editStyledTextPrinter),
           "editStyledTextPrinter"),
    METHOD("ScrollPosition", &kIntegerType, nullptr, 0, Fn(&editScrollPosition), "editScrollPosition"),
    METHOD("ScrollPositionX", &kIntegerType, nullptr, 0, Fn(&editScrollPositionX), "editScrollPositionX"),
    METHOD("LineNumAtCharPos", &kIntegerType, kValueParams, 1, Fn(&editLineNumAtCharPos), "editLineNumAtCharPos"),
    METHOD("CharPosAtLineNum", &kIntegerType, kValueParams, 1, Fn(&editCharPosAtLineNum), "editCharPosAtLineNum"),
    METHOD("CharPosAtXY", &kIntegerType, kPointParams, 2, Fn(&editCharPosAtXY), "editCharPosAtXY"),
    METHOD("InsertionPosAtXY", &kIntegerType, kPointParams, 2, Fn(&editInsertionPosAtXY), "editInsertionPosAtXY"),
    METHOD("Copy", nullptr, nullptr, 0, Fn(&editCopy), "editCopy"),
    METHOD("Paste", nullptr, nullptr, 0, Fn(&editPaste), "editPaste"),
};

#undef METHOD

const EventHandlerRow kEditHandlers[] = {{"CreatePane", Fn(&EditCreatePane)}};

}  // namespace

ObjectDefinition* EditFieldDefinition() {
    static ObjectDefinition* d = [] {
        ClassDescription c{"EditField", RectControlDefinition, int32_t(sizeof(EditFieldObject)), InitializeEditField,
                           FinalizeEditField, ORVANE_ROWS(kEditProperties), ORVANE_ROWS(kEditMethods),
                           ORVANE_ROWS(kEditEvents)};
        c.handlers = kEditHandlers;
        c.handlerCount = 1;
        return DefineClass(c);
    }();
    return d;
}
