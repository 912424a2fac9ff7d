// PushButton: the native BUTTON pane, its caption, font and mnemonic, the
// default-button style, the press (receivers, then Action) and the Enter
// and Esc keys of a window.
#include "ui/PushButton.h"

#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/intrinsicInterfaces.h"
#include "orvane/exports.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/ControlFont.h"
#include "ui/Controls.h"
#include "ui/Focus.h"
#include "ui/KeyboardDispatch.h"
#include "ui/Mnemonic.h"
#include "ui/NilArgument.h"
#include "ui/ReceiverList.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"

namespace {

// The rows must follow the PushButtonEvent order, because Press and kPushButtonKind index them by
// that enum; the static_assert below checks only the count.
EventRow kPushButtonEvents[] = {
    {0, "Action", nullptr, nullptr, nullptr},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr},
    {0, "MouseUp", "X As Integer, Y As Integer", "Boolean", nullptr},
    {0, "GotFocus", nullptr, nullptr, nullptr},
    {0, "LostFocus", nullptr, nullptr, nullptr},
};
static_assert(sizeof kPushButtonEvents / sizeof kPushButtonEvents[0] == kPushButtonEventCount, "one row per event");

// Copies the font properties that ApplyControlFont takes, turning the flag bytes into bools.
ControlFontFields FontFieldsOf(ObjectHeader* button) {
    PushButtonObject* b = AsPushButton(button);
    return ControlFontFields{b->textFont, b->textSize, b->bold != 0, b->italic != 0, b->underline != 0};
}

// Nil until a pane exists or after it is gone; the setters then only store their value.
HWND HandleOf(ObjectHeader* button) {
    Pane* pane = AsControl(button)->pane;
    return pane ? pane->handle.Get() : nullptr;
}

// Receivers first, then Action; a receiver that closes the window leaves Action unraised.
void Press(ObjectHeader* button) {
    // held keeps a reference to the button for the whole press, while receivers and Action run.
    ObjectHandle held = ObjectHandle::Borrow(button);
    NotifyActionReceivers(AsPushButton(button)->actionReceivers);
    RaiseControlEvent(button, &kPushButtonEvents[kPushButtonAction]);
}

// Pressed by a key: only a button the user could press.
bool PressIfAble(ObjectHeader* button) {
    // The key path checks the pane itself (closing, visible, enabled), whereas pushButtonPush
    // checks only enabled flags and needs no pane.
    Pane* pane = button ? AsControl(button)->pane : nullptr;
    if (!pane || pane->closing || !PaneIsVisible(pane) || !pane->enabled) return false;
    Press(button);
    return true;
}

ObjectHeader* WindowOf(Pane* pane) { return pane && pane->view ? pane->view->window : nullptr; }

// The push button of the window whose flag is set, first in list order.
ObjectHeader* FlaggedButton(ObjectHeader* window, uint8_t PushButtonObject::*flag) {
    ObjectHeader* found = nullptr;
    ForEachWindowControl(window, [&](ObjectHeader* control) {
        // The walk can't stop early, so later matches are ignored; with two buttons flagged
        // Default, the first in list order wins.
        if (!found && IsPushButton(control) && AsPushButton(control)->*flag) found = control;
    });
    return found;
}

ObjectHeader* FocusPushButtonOf(ObjectHeader* window) {
    Pane* focus = FocusPane();
    ObjectHeader* control = focus ? focus->control : nullptr;
    // The m_view test keeps a focused button of another window from being chosen.
    return control && IsPushButton(control) && AsControl(control)->m_view == window ? control : nullptr;
}

// The focused push button, else the one whose Default is set, shows as the
// default; every other one as a plain button.
void UpdateDefaultStyles(ObjectHeader* window) {
    if (!window) return;
    // A focused push button takes the default look ahead of the one flagged Default.
    ObjectHeader* chosen = FocusPushButtonOf(window);
    if (!chosen) chosen = FlaggedButton(window, &PushButtonObject::isDefault);
    ForEachWindowControl(window, [&](ObjectHeader* control) {
        HWND handle = IsPushButton(control) ? HandleOf(control) : nullptr;
        if (!handle) return;
        LONG want = control == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // 0x0F masks the button-type bits, and BM_SETSTYLE (with redraw) is sent only when that
        // type differs. For example, when focus moves from button A to button B, A becomes
        // BS_PUSHBUTTON and B becomes BS_DEFPUSHBUTTON.
        if ((GetWindowLongW(handle, GWL_STYLE) & 0x0F) != want) SendMessageW(handle, BM_SETSTYLE, WPARAM(want), TRUE);
    });
}

// ---- The pane ----------------------------------------------------------------------------------

bool ButtonAcceptsFocus(Pane* pane) { return pane->enabled && PaneIsVisible(pane); }

// Runs as the pane goes: it removes the accelerator registered at creation and gives back the font
// cached in paneFont.
void DetachButton(Pane* pane) {
    ObjectHeader* button = pane->control;
    if (!button) return;
    RemoveControlMnemonic(button, kMnemonicAccelerator);
    ReleaseControlFont(pane->handle.Get(), &AsPushButton(button)->paneFont);
}

// The focus came or went: the default look follows it.
void ButtonFocusChanged(Pane* pane, bool) { UpdateDefaultStyles(WindowOf(pane)); }

bool ButtonNotify(Pane* pane, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_COMMAND || !pane->control) return false;
    *result = 0;
    // Every WM_COMMAND is claimed with result 0, but only BN_CLICKED presses the button.
    if (HIWORD(wParam) == BN_CLICKED) Press(pane->control);
    return true;
}

// The MouseDown, MouseUp, GotFocus and LostFocus slots point into kPushButtonEvents, so the row
// order matters here too. Action is raised only by Press.
const PaneKind kPushButtonKind = {
    L"BUTTON",
    &kPushButtonEvents[kPushButtonMouseDown],
    nullptr,
    &kPushButtonEvents[kPushButtonMouseUp],
    &kPushButtonEvents[kPushButtonGotFocus],
    &kPushButtonEvents[kPushButtonLostFocus],
    nullptr,
    ButtonAcceptsFocus,
    nullptr,
    nullptr,
    DetachButton,
    ButtonFocusChanged,
    ButtonNotify,
    nullptr,  // serves no menu commands
    nullptr,
};

void __cdecl PushButtonCreatePane(ObjectHeader* button) {
    PushButtonObject* b = AsPushButton(button);
    ControlObject* c = &b->control;
    // The pane shows the caption without its mnemonic marking, and the whole caption is registered
    // as the accelerator once the pane exists.
    MnemonicCaption caption = ParseMnemonic(WideText(b->caption));
    c->pane = CreateNativePane(c->windowPane, c->rect, &kPushButtonKind, BS_PUSHBUTTON, 0, caption.drawn.c_str());
    // Without a native window the button keeps no pane, and neither font nor mnemonic is set up.
    if (!c->pane) return;
    ApplyControlFont(c->pane->handle.Get(), FontFieldsOf(button), &b->paneFont);
    RegisterControlMnemonic(button, b->caption, kMnemonicAccelerator);
    // The styles are chosen again for the whole window, since a new Default button can take the
    // default look from another.
    UpdateDefaultStyles(c->m_view);
}

void __cdecl FinalizePushButton(ObjectHeader* button) {
    PushButtonObject* b = AsPushButton(button);
    // Clearing unlocks every receiver. The fields are then nulled so that nothing later releases
    // them twice.
    ReceiverListClear(&b->actionReceivers);
    StringRelease(b->caption);
    StringRelease(b->textFont);
    b->caption = b->textFont = nullptr;
}

// ---- Enter and Esc -----------------------------------------------------------------------------

ObjectHeader* WindowOfHandle(HWND top) {
    ViewWindow* view = FindViewWindow(top);
    // A window that is closing takes neither Enter nor Esc.
    return view && !view->closing ? view->window : nullptr;
}

// A multi-line edit field keeps a plain Enter, and any Enter when the window has no default button.
bool FocusKeepsEnter(bool keypadEnter, bool hasDefault) {
    Pane* focus = FocusPane();
    HWND handle = focus ? focus->handle.Get() : nullptr;
    if (!handle) return false;
    char name[32] = {};
    GetClassNameA(handle, name, sizeof name);
    // The name buffer is enough for the three names compared; a longer class name is cut short and
    // matches none of them.
    bool edit = lstrcmpiA(name, "RichEdit20W") == 0 || lstrcmpiA(name, "RichEdit") == 0 || lstrcmpiA(name, "Edit") == 0;
    if (!edit || !(GetWindowLongW(handle, GWL_STYLE) & ES_MULTILINE)) return false;
    // A plain Enter in a multi-line edit stays with the edit. Keypad Enter goes to the default
    // button when there is one; without a default button it also stays with the edit.
    return !keypadEnter || !hasDefault;
}

void PressDefaultButton(HWND top, bool keypadEnter) {
    ObjectHeader* window = WindowOfHandle(top);
    if (!window) return;
    ObjectHeader* target = FlaggedButton(window, &PushButtonObject::isDefault);
    bool hasDefault = target != nullptr;
    // The focused button replaces the target only when some button has Default set; with none set,
    // Enter presses nothing, even with a push button focused.
    if (ObjectHeader* focus = FocusPushButtonOf(window); focus && hasDefault) target = focus;
    if (!target || FocusKeepsEnter(keypadEnter, hasDefault)) return;
    PressIfAble(target);
}

bool PressCancelButton(HWND top) {
    ObjectHeader* window = WindowOfHandle(top);
    // A nil result from FlaggedButton makes PressIfAble return false, which reports that Esc
    // pressed nothing.
    return window && PressIfAble(FlaggedButton(window, &PushButtonObject::isCancel));
}

}  // namespace

bool IsPushButton(ObjectHeader* object) {
    // The class record is looked up once, on the first call.
    static ClassRecord* cls = ClassOfDefinition(PushButtonDefinition());
    return object && RuntimeObjectIsa(object, cls);
}

void InstallPushButtonKeys() {
    // The result of the first call is used as the current defaults, which are set back with only
    // the Enter and Esc handlers changed.
    KeyboardDefaults defaults = SetKeyboardDefaults(KeyboardDefaults{});
    defaults.pressDefaultButton = PressDefaultButton;
    defaults.pressCancelButton = PressCancelButton;
    SetKeyboardDefaults(defaults);
}

// ---- Entry points ------------------------------------------------------------------------------

extern "C" void pushButtonPush(ObjectHeader* button) {
    if (!button) RUNCTL_NIL("self");
    ControlObject* c = AsControl(button);
    // A disabled control or disabled pane ignores Push, but a hidden button or one with no pane is
    // still pressed.
    if (!c->enabled || (c->pane && !c->pane->enabled)) return;
    Press(button);
}

extern "C" void pbAddActionNotificationReceiver(ObjectHeader* button, ObjectHeader* receiver) {
    if (!button) RUNCTL_NIL("self");
    // The list keeps a lock on each receiver and does not check for duplicates; a receiver added
    // twice is told twice and must be removed twice.
    ReceiverListAdd(&AsPushButton(button)->actionReceivers, receiver);
}

extern "C" void pbRemoveActionNotificationReceiver(ObjectHeader* button, ObjectHeader* receiver) {
    if (!button) RUNCTL_NIL("self");
    ReceiverListRemove(&AsPushButton(button)->actionReceivers, receiver);
}

extern "C" void pushButtonCaptionSetter(ObjectHeader* button, int32_t, StringValue* caption) {
    if (!button) RUNCTL_NIL("self");
    PushButtonObject* b = AsPushButton(button);
    RuntimeLockUnlockStrings(caption, b->caption);
    b->caption = caption;
    HWND handle = HandleOf(button);
    if (!handle) return;
    // Only the drawn text reaches the native window; the accelerator is registered from the full
    // caption.
    SetNativeText(handle, ParseMnemonic(WideText(caption)).drawn);
    RegisterControlMnemonic(button, caption, kMnemonicAccelerator);
}

extern "C" void pushButtonDefaultSetter(ObjectHeader* button, int32_t, int32_t value) {
    if (!button) RUNCTL_NIL("self");
    AsPushButton(button)->isDefault = value != 0;
    // Changing Default can move the default look, so the window's styles are chosen again.
    UpdateDefaultStyles(AsControl(button)->m_view);
}

extern "C" void pushButtonTextFontSetter(ObjectHeader* button, int32_t, StringValue* font) {
    if (!button) RUNCTL_NIL("self");
    PushButtonObject* b = AsPushButton(button);
    RuntimeLockUnlockStrings(font, b->textFont);
    b->textFont = font;
    if (HWND handle = HandleOf(button)) ApplyControlFont(handle, FontFieldsOf(button), &b->paneFont);
}

// TextSize (the field's offset as parameter) and the style flags.
extern "C" void pushButtonFontStyleSetter(ObjectHeader* button, int32_t field, int32_t value) {
    if (!button) RUNCTL_NIL("self");
    PushButtonObject* b = AsPushButton(button);
    switch (field) {
        // The parameter is the field's offset, which the row gives through FIELD_AT, so one setter
        // serves four properties; for example, Bold passes 124. An unknown offset changes nothing
        // and leaves the font as it is.
        case int32_t(offsetof(PushButtonObject, textSize)): b->textSize = value; break;
        case int32_t(offsetof(PushButtonObject, bold)): b->bold = value != 0; break;
        case int32_t(offsetof(PushButtonObject, italic)): b->italic = value != 0; break;
        case int32_t(offsetof(PushButtonObject, underline)): b->underline = value != 0; break;
        default: return;
    }
    // The whole font is applied again from the current fields, not just the field that changed.
    if (HWND handle = HandleOf(button)) ApplyControlFont(handle, FontFieldsOf(button), &b->paneFont);
}

// ---- Rows --------------------------------------------------------------------------------------

namespace {

const ClassTypeRef kActionReceiverType = ORVANE_CLASS_TYPE("actionNotificationReceiver");

#define FIELD_ROWS_OF PushButtonObject

PropertyRow kPushButtonProperties[] = {
    {0, "Caption", &kStringType, nullptr, "stringGetter", Fn(&pushButtonCaptionSetter), "pushButtonCaptionSetter",
     FIELD_AT(caption)},
    {0, "Default", &kBooleanType, nullptr, "boolGetter", Fn(&pushButtonDefaultSetter), "pushButtonDefaultSetter",
     FIELD_AT(isDefault)},
    BOOL_FIELD("Cancel", isCancel),
    {0, "TextFont", &kStringType, nullptr, "stringGetter", Fn(&pushButtonTextFontSetter), "pushButtonTextFontSetter",
     FIELD_AT(textFont)},
    {0, "TextSize", &kIntegerType, nullptr, "intGetter", Fn(&pushButtonFontStyleSetter), "pushButtonFontStyleSetter",
     FIELD_AT(textSize)},
    {0, "Bold", &kBooleanType, nullptr, "boolGetter", Fn(&pushButtonFontStyleSetter), "pushButtonFontStyleSetter",
     FIELD_AT(bold)},
    {0, "Italic", &kBooleanType, nullptr, "boolGetter", Fn(&pushButtonFontStyleSetter), "pushButtonFontStyleSetter",
     FIELD_AT(italic)},
    {0, "Underline", &kBooleanType, nullptr, "boolGetter", Fn(&pushButtonFontStyleSetter),
     "pushButtonFontStyleSetter", FIELD_AT(underline)},
};

#undef FIELD_ROWS_OF

// Both receiver methods share this one-parameter list of the actionNotificationReceiver type.
const ParameterRecord kReceiverParams[] = {{"receiver", &kActionReceiverType.header, 0, {}, {}}};

#define METHOD(name, params, count, function, entryName) \
    {name, nullptr, params, count, function, entryName, {}, nullptr, nullptr, {}, 0}

MethodRow kPushButtonMethods[] = {
    METHOD("addActionNotificationReceiver", kReceiverParams, 1, Fn(&pbAddActionNotificationReceiver),
           "pbAddActionNotificationReceiver"),
    METHOD("removeActionNotificationReceiver", kReceiverParams, 1, Fn(&pbRemoveActionNotificationReceiver),
           "pbRemoveActionNotificationReceiver"),
    METHOD("Push", nullptr, 0, Fn(&pushButtonPush), "pushButtonPush"),
};

#undef METHOD

// The runtime calls PushButtonCreatePane to make the native window.
const EventHandlerRow kPushButtonHandlers[] = {{"CreatePane", Fn(&PushButtonCreatePane)}};
const DefinitionGetter kPushButtonInterfaces[] = {ActionSourceDefinition};

}  // namespace

ObjectDefinition* PushButtonDefinition() {
    // The class is defined once, on the first call, with RectControl as its superclass and
    // FinalizePushButton releasing the button's strings and receivers.
    static ObjectDefinition* d = [] {
        ClassDescription c{"PushButton",
                           RectControlDefinition,
                           int32_t(sizeof(PushButtonObject)),
                           nullptr,
                           FinalizePushButton,
                           ORVANE_ROWS(kPushButtonProperties),
                           ORVANE_ROWS(kPushButtonMethods),
                           ORVANE_ROWS(kPushButtonEvents)};
        c.handlers = kPushButtonHandlers;
        // Each count must match the one-row array beside it.
        c.handlerCount = 1;
        c.interfaces = kPushButtonInterfaces;
        c.interfaceCount = 1;
        return DefineClass(c);
    }();
    return d;
}
