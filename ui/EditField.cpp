// EditField: a rich edit control in a pane of its own. The text, the
// styles given at creation, the colours, font, limit, read-only and password
// states given to the native control; the selection; TextChange, SelChange
// and KeyDown; the Edit menu's commands and their enabling while it has the
// focus.
#include "ui/EditField.h"

#include <windows.h>

#include <richedit.h>

#include <vector>

#include "graphics/FontCache.h"
#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectFields.h"
#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "startup/SystemVersion.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/Controls.h"
#include "ui/NativePane.h"
#include "ui/NilArgument.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/menubar.h"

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

LRESULT CALLBACK EditControlProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<EditPane*>(NativePaneOfWindow(handle));
    if (!s) return DefWindowProcW(handle, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        LRESULT r = CallNativeProcedure(s, handle, message, wParam, lParam);
        DetachNativeControl(s);
        delete s;
        return r;
    }
    return NativeControlDefault(s, handle, message, wParam, lParam);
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
    // The stored Text keeps what the field showed last.
    if (ObjectHeader* edit = pane->control) {
        EditFieldObject* o = AsEditField(edit);
        StringValue* text = NativeText(s->control);
        StringRelease(o->text);
        o->text = text;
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
                             EditContainerProcedure, EditControlProcedure)) {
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
    if (o->selStart || o->selLength) Select(s->control, o->selStart, o->selStart + o->selLength);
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

// SelStart (0) and SelLength (1), in characters.
extern "C" int32_t editSelectionGetter(ObjectHeader* edit, int32_t selector) {
    if (!edit) RUNCTL_NIL("self", 0);
    EditFieldObject* o = AsEditField(edit);
    if (EditPane* s = StateOfControl(edit)) {
        CHARRANGE r = Selection(s->control);
        return selector == 0 ? r.cpMin : r.cpMax - r.cpMin;
    }
    return selector == 0 ? o->selStart : o->selLength;
}

// SelStart places the insertion point; SelLength selects from SelStart.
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
        int32_t start = selector == 0 ? value : Selection(s->control).cpMin;
        Select(s->control, start, start + (selector == 0 ? 0 : value));
        o->selStart = Selection(s->control).cpMin;
    }
}

extern "C" StringValue* editSelTextGetter(ObjectHeader* edit, int32_t) {
    if (!edit) RUNCTL_NIL("self", nullptr);
    EditPane* s = StateOfControl(edit);
    if (!s) return nullptr;
    CHARRANGE r = Selection(s->control);
    if (r.cpMax <= r.cpMin) return nullptr;
    std::vector<wchar_t> text(size_t(r.cpMax - r.cpMin) + 1, 0);
    LRESULT n = SendMessageW(s->control, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
    if (n <= 0) return nullptr;
    StringHandle wide = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(text.data()), int32_t(n)));
    return wide.ToUtf8().Release();
}

// Replaces the selection, as typing would (TextChange follows).
extern "C" void editSelTextSetter(ObjectHeader* edit, int32_t, StringValue* text) {
    if (!edit) RUNCTL_NIL("self");
    if (EditPane* s = StateOfControl(edit))
        SendMessageW(s->control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(WideText(text).data()));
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

// ---- Rows --------------------------------------------------------------------------------------

namespace {

const ClassTypeRef kGraphicsType = ORVANE_CLASS_TYPE("Graphics");
const ClassTypeRef kPrinterType = ORVANE_CLASS_TYPE("StyledTextPrinter");

#define FIELD_ROWS_OF EditFieldObject
#define STORED_ONLY(name, type) {0, name, type, nullptr, nullptr, nullptr, nullptr, 0}
#define FLAG(name, field) \
    {0, name, &kBooleanType, nullptr, "boolGetter", Fn(&editFlagSetter), "editFlagSetter", FIELD_AT(field)}
#define APPEARANCE(name, type, getter, field) \
    {0, name, type, nullptr, getter, Fn(&editAppearanceSetter), "editAppearanceSetter", FIELD_AT(field)}
#define SELECTION(name, selector)                                                                            \
    {0, name, &kIntegerType, Fn(&editSelectionGetter), "editSelectionGetter", Fn(&editSelectionSetter),   \
     "editSelectionSetter", selector}

PropertyRow kEditProperties[] = {
    {0, "Text", &kStringType, Fn(&editTextGetter), "editTextGetter", Fn(&editTextSetter), "editTextSetter", 0},
    STRING_FIELD("TextStyleData", textStyleData),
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
    STORED_ONLY("SelBold", &kBooleanType),
    STORED_ONLY("SelUnderline", &kBooleanType),
    STORED_ONLY("SelItalic", &kBooleanType),
    STORED_ONLY("SelOutline", &kBooleanType),
    STORED_ONLY("SelShadow", &kBooleanType),
    STORED_ONLY("SelCondense", &kBooleanType),
    STORED_ONLY("SelExtend", &kBooleanType),
    STORED_ONLY("SelPlain", &kBooleanType),
    STORED_ONLY("SelTextFont", &kStringType),
    STORED_ONLY("SelTextSize", &kIntegerType),
    STORED_ONLY("SelTextColor", &kColorType),
    BOOL_FIELD("LiveUpdate", liveUpdate),
    BOOL_FIELD("UseFocusRing", useFocusRing),
    STRING_FIELD("DataSource", dataSource),
    STRING_FIELD("DataField", dataField),
    {0, "Alignment", &kIntegerType, nullptr, "intGetter", Fn(&editAlignmentSetter), "editAlignmentSetter",
     FIELD_AT(alignment)},
    STORED_ONLY("SelAlignment", &kIntegerType),
};
static_assert(sizeof kEditProperties / sizeof kEditProperties[0] == kEditPropertyEnd - kEditText,
              "one row per property");

#undef SELECTION
#undef APPEARANCE
#undef FLAG
#undef STORED_ONLY
#undef FIELD_ROWS_OF

const ParameterRecord kStrParams[] = {{"Str", &kStringType, 0, {}, {}}};
const ParameterRecord kTextStyleParams[] = {{"text", &kStringType, 0, {}, {}}, {"style", &kStringType, 0, {}, {}}};
const ParameterRecord kPrinterParams[] = {{"g", &kGraphicsType.header, 0, {}, {}},
                                          {"width", &kIntegerType, 0, {}, {}}};
const ParameterRecord kValueParams[] = {{"v", &kIntegerType, 0, {}, {}}};
const ParameterRecord kPointParams[] = {{"x", &kIntegerType, 0, {}, {}}, {"y", &kIntegerType, 0, {}, {}}};

#define METHOD(name, result, params, count, function, entryName) \
    {name, result, params, count, function, entryName, {}, nullptr, nullptr, {}, 0}

// The styled-text and scrolling methods are listed for their places; the
// viewer uses none of them and they do nothing here.
MethodRow kEditMethods[] = {
    METHOD("ToggleSelectionBold", nullptr, nullptr, 0, nullptr, nullptr),
    METHOD("ToggleSelectionUnderline", nullptr, nullptr, 0, nullptr, nullptr),
    METHOD("ToggleSelectionItalic", nullptr, nullptr, 0, nullptr, nullptr),
    METHOD("ToggleSelectionShadow", nullptr, nullptr, 0, nullptr, nullptr),
    METHOD("ToggleSelectionOutline", nullptr, nullptr, 0, nullptr, nullptr),
    METHOD("ToggleSelectionCondense", nullptr, nullptr, 0, nullptr, nullptr),
    METHOD("ToggleSelectionExtend", nullptr, nullptr, 0, nullptr, nullptr),
    METHOD("SetTextAndStyle", nullptr, kTextStyleParams, 2, nullptr, nullptr),
    METHOD("setString", nullptr, kStrParams, 1, Fn(&editSetString), "editSetString"),
    METHOD("styledTextPrinter", &kPrinterType.header, kPrinterParams, 2, nullptr, nullptr),
    METHOD("ScrollPosition", &kIntegerType, nullptr, 0, nullptr, nullptr),
    METHOD("ScrollPositionX", &kIntegerType, nullptr, 0, nullptr, nullptr),
    METHOD("LineNumAtCharPos", &kIntegerType, kValueParams, 1, nullptr, nullptr),
    METHOD("CharPosAtLineNum", &kIntegerType, kValueParams, 1, nullptr, nullptr),
    METHOD("CharPosAtXY", &kIntegerType, kPointParams, 2, nullptr, nullptr),
    METHOD("InsertionPosAtXY", &kIntegerType, kPointParams, 2, nullptr, nullptr),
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
