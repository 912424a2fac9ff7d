// EditField, the class: a rich edit control in a pane of its own. Here are
// its events, TextChange and SelChange, KeyDown, the Edit menu's commands and
// their enabling while it has the focus, the pane with its rich edit, and
// the class rows. The routines of the rows are in ui/EditFieldProperties,
// ui/EditFieldSelectionStyle, ui/EditFieldStyledText and ui/EditFieldPositions;
// ui/EditFieldNative is the rich edit as they all use it.
#include "ui/EditField.h"

#include <windows.h>

#include <richedit.h>

#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "startup/SystemVersion.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/Controls.h"
#include "ui/EditFieldNative.h"
#include "ui/EditFieldPositions.h"
#include "ui/EditFieldProperties.h"
#include "ui/EditFieldSelectionStyle.h"
#include "ui/EditFieldStyledText.h"
#include "ui/MenuItemClasses.h"
#include "ui/NativePane.h"
#include "ui/NilArgument.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

// Rows are reached by EditFieldEvent values, so their order must follow that enum. The assertion
// below catches only a change in count, not rows that swapped places.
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

// Loaded with the first edit field and kept for the process: the window
// classes they register must outlive every edit field.
bool LoadRichEditLibraries() {
    // The static is initialised once, so the libraries are loaded with the first field. The result
    // depends only on RICHED20. A failure is remembered, and later fields fail to create their
    // panes without a retry.
    static const bool loaded = [] {
        LoadLibraryA("RICHED32.DLL");
        return LoadLibraryA("RICHED20.DLL") != nullptr;
    }();
    return loaded;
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
    // The flag is cleared after the event, so the next notice from the control raises the event
    // again.
    s->*running = true;
    RaiseControlEvent(pane->control, &kEditEvents[event]);
    s->*running = false;
}

void TextChanged(EditPane* s) {
    // The counter moves even when the notice is suppressed. EditMenuCommand compares it before and
    // after a command to tell whether the control reported the change itself.
    ++s->changes;
    RaiseNotice(s, &EditPane::inTextChange, kEditTextChange);
}

void SelectionChanged(EditPane* s) {
    ++s->selectionChanges;
    RaiseNotice(s, &EditPane::inSelChange, kEditSelChange);
}

// ---- The Edit menu ---------------------------------------------------------------------------

bool HasSelection(HWND control) {
    // An empty selection has equal ends, for example a caret at 5 gives cpMin 5 and cpMax 5.
    CHARRANGE r = Selection(control);
    return r.cpMin != r.cpMax;
}

bool ClipboardHasText() {
    // ANSI or Unicode text on the clipboard both make Paste apply.
    return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT);
}

// The order here is shared by kCommandNames and by the message table in EditMenuCommand; all three
// must change together.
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
    // Items are only enabled here, never disabled, and only those the field can perform now. A
    // name missing from the bar is skipped. The bar is borrowed for the loop, and each looked-up
    // item is released at the end of its pass.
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
    // Names compare without regard to case. An unknown name, or a known one the field cannot
    // perform now, returns false so the choice is not counted as handled.
    EditPane* s = StateOf(pane);
    if (!s || !s->control) return false;
    for (int c = 0; c < kCommandCount; ++c) {
        if (lstrcmpiA(StringText(itemName), kCommandNames[c]) != 0) continue;
        if (!CommandApplies(s, EditCommand(c))) return false;
        static const UINT kMessages[kCommandCount] = {WM_CUT, WM_COPY, WM_CLEAR, WM_PASTE, EM_UNDO};
        // The counters are taken just before the message. If the control's own notice raised the
        // event, the counter has moved and no second event is raised. Example: Paste with
        // EN_CHANGE moves changes from 3 to 4, so only SelChange is added when the selection
        // counter stayed put.
        uint32_t changes = s->changes, selections = s->selectionChanges;
        SendMessageW(s->control, kMessages[c], 0, 0);
        // Copy changes neither text nor selection. The pane is checked again because a handler may
        // have detached the field during the message.
        if (c == kCopy || !s->pane) return true;
        if (s->changes == changes) TextChanged(s);
        // A TextChange handler may have detached the field, which clears s->pane, so it is checked
        // once more.
        if (s->pane && s->selectionChanges == selections) SelectionChanged(s);
        return true;
    }
    return false;
}

// ---- Window procedures -------------------------------------------------------------------------

LRESULT CALLBACK EditContainerProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // The rich edit's notices go to its parent, this container. EN_CHANGE arrives as WM_COMMAND
    // with the control's handle in lParam, and EN_SELCHANGE arrives as WM_NOTIFY. The control
    // sends neither until EditCreatePane sets the event mask.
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
    // A KeyDown handler returning true consumes the key. If the handler closed the pane or lost
    // the control, the key is also treated as consumed, so nothing more touches the control.
    ObjectHeader* edit = pane->control;
    EditPane* s = StateOf(pane);
    if (!edit || !s) return false;
    if (RaiseControlKeyEvent(edit, &kEditEvents[kEditKeyDown], key)) return true;
    if (pane->closing || !s->control) return true;
    const EditFieldObject* o = AsEditField(edit);
    // Key 9 is Tab. The high bit of GetKeyState means the key is down, so Shift+Tab and Ctrl+Tab
    // never count as a plain Tab.
    bool plainTab = key == 9 && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000);
    if (plainTab && o->multiLine && o->acceptTabs && !NativeReadOnly(s->control)) {
        // TRUE makes the inserted tab undoable like typed text.
        SendMessageW(s->control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\t"));
        return true;
    }
    return false;
}

// Once s->pane is nil, RaiseNotice and EditMenuCommand stop acting on this state.
void EditDetach(Pane* pane) {
    EditPane* s = StateOf(pane);
    if (!s) return;
    // The stored Text and selection keep what the field showed last.
    if (ObjectHeader* edit = pane->control) {
        EditFieldObject* o = AsEditField(edit);
        StringValue* text = NativeText(s->control);
        // The earlier stored string is released before its replacement is kept, and the selection
        // is stored as a start and a length.
        StringRelease(o->text);
        o->text = text;
        CHARRANGE r = ClampedSelection(s->control);
        o->selStart = r.cpMin;
        o->selLength = r.cpMax - r.cpMin;
    }
    s->pane = nullptr;
}

// The slots are positional and follow PaneKind's declaration. The nil slots are hooks this kind
// leaves empty.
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

// ES_NOHIDESEL keeps the selection shown while another control has the focus. A multi-line field
// without a horizontal scroll bar has no ES_AUTOHSCROLL, so its lines wrap at the width. Example:
// multiLine with only the vertical bar gives WS_TABSTOP, ES_MULTILINE, ES_NOHIDESEL and
// WS_VSCROLL.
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
    // Without the rich edit classes no pane is made, and the field stays without a pane.
    if (!LoadRichEditLibraries()) return;
    Pane* pane = CreatePane(c->windowPane, c->rect, &kEditKind, 0);
    if (!pane) return;
    c->pane = pane;
    const EditFieldObject* o = AsEditField(edit);
    auto* s = new EditPane;
    // The Unicode class of the newer library on NT systems, the older class elsewhere.
    const wchar_t* className = IsWindowsNT() ? L"RichEdit20W" : L"RichEdit";
    if (!AttachNativeControl(pane, s, className, EditStyle(o), o->border ? WS_EX_CLIENTEDGE : 0,
                             EditContainerProcedure, NativeChildProcedure<EditPane>)) {
        delete s;
        return;
    }
    // Quiet sets the flag RaiseNotice checks, so nothing filled in below raises TextChange or
    // SelChange.
    Quiet quiet(s);
    ApplyFont(s, o);
    ApplyAlignment(s, o->alignment);
    SendMessageW(s->control, EM_SETREADONLY, o->readOnly, 0);
    ApplyColors(s, o);
    // The text goes in before the limit and the selection, since the selection's positions refer
    // to this text.
    SetNativeText(s->control, o->text);
    ApplyLimit(s, o->limitText);
    if (o->password) ApplyPassword(s, true);
    if (o->textStyleData) ApplyStyleData(s->control, o, o->textStyleData);
    if (o->selStart || o->selLength) SelectCounted(s->control, o->selStart, o->selLength);
    ApplyGivenSelectionStyle(edit, s->control);
    SendMessageW(s->control, EM_EMPTYUNDOBUFFER, 0, 0);  // the field starts as given, not as an undoable change
    // Notices are asked for last, so the control reports only changes made after creation.
    SendMessageW(s->control, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
}

// White background, border, focus ring and live update are on by default.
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
    // The fields are left nil, not pointing at released strings.
    o->text = o->textFont = o->dataSource = o->dataField = o->textStyleData = nullptr;
    ForgetSelectionStyle(edit);
}

}  // namespace

// ---- The Edit menu's Copy and Paste as methods --------------------------------------------------

extern "C" void editCopy(ObjectHeader* edit) {
    if (!edit) RUNCTL_NIL("self");
    EditPane* s = StateOfControl(edit);
    // Without a pane this does nothing. Unlike the menu command, it copies even when the selection
    // is empty.
    if (s && !AsEditField(edit)->password) SendMessageW(s->control, WM_COPY, 0, 0);
}

extern "C" void editPaste(ObjectHeader* edit) {
    if (!edit) RUNCTL_NIL("self");
    EditPane* s = StateOfControl(edit);
    // No change event is raised here; one comes only if the control sends EN_CHANGE.
    if (s && !NativeReadOnly(s->control)) SendMessageW(s->control, WM_PASTE, 0, 0);
}

// ---- Rows --------------------------------------------------------------------------------------

namespace {

// Types for the styledTextPrinter method's parameter and result.
const ClassTypeRef kGraphicsType = ORVANE_CLASS_TYPE("Graphics");
const ClassTypeRef kPrinterType = ORVANE_CLASS_TYPE("StyledTextPrinter");

#define FIELD_ROWS_OF EditFieldObject
#define SEL_FLAG(name, flag) \
    {0, name, &kBooleanType, Fn(&editSelFlagGetter), "editSelFlagGetter", Fn(&editSelFlagSetter), "editSelFlagSetter", flag}
#define FLAG(name, field) \
    {0, name, &kBooleanType, nullptr, "boolGetter", Fn(&editFlagSetter), "editFlagSetter", FIELD_AT(field)}
#define APPEARANCE(name, type, getter, field) \
    {0, name, type, nullptr, getter, Fn(&editAppearanceSetter), "editAppearanceSetter", FIELD_AT(field)}
// The selector tells the shared accessors which value is meant: 0 for the start, 1 for the length.
#define SELECTION(name, selector)                                                                            \
    {0, name, &kIntegerType, Fn(&editSelectionGetter), "editSelectionGetter", Fn(&editSelectionSetter),   \
     "editSelectionSetter", selector}

// Rows follow EditFieldProperty from kEditText on, and the assertion below checks only their
// count. ScrollBar and ScrollBarVertical name the same field, so setting either changes both.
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

// The remaining slots of each row are left empty.
#define METHOD(name, result, params, count, function, entryName) \
    {name, result, params, count, function, entryName, {}, nullptr, nullptr, {}, 0}

// Copy and Paste call the exported editCopy and editPaste defined above.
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

// EditCreatePane is hooked as the class's CreatePane handler.
const EventHandlerRow kEditHandlers[] = {{"CreatePane", Fn(&EditCreatePane)}};

}  // namespace

ObjectDefinition* EditFieldDefinition() {
    // The class is defined once, on the first call. It derives from RectControl, and handlerCount
    // must match the rows of kEditHandlers.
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
