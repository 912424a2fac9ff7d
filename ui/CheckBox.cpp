// CheckBox and Sys$CheckBoxAction: the native BUTTON pane that the runtime
// toggles, Value and its change routine, the receiver lists and the bound parts.
#include "ui/CheckBox.h"

#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/intrinsicInterfaces.h"
#include "orvane/exports.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/ControlFont.h"
#include "ui/Controls.h"
#include "ui/Mnemonic.h"
#include "ui/NilArgument.h"
#include "ui/ReceiverList.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

// The rows must stay in the order of the CheckBoxEvent enum in CheckBox.h, because kCheckBoxKind
// and RunChangeRoutine pick rows by those enum values; MouseDown alone declares a Boolean result.
EventRow kCheckBoxEvents[] = {
    {0, "Action", nullptr, nullptr, nullptr},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "GotFocus", nullptr, nullptr, nullptr},
    {0, "LostFocus", nullptr, nullptr, nullptr},
};
// Only the count is checked: swapping two rows still compiles but sends events under the wrong
// names.
static_assert(sizeof kCheckBoxEvents / sizeof kCheckBoxEvents[0] == kCheckBoxEventCount, "one row per event");

// BS_NOTIFY also makes the control send focus and double-click notifications as WM_COMMAND;
// BoxNotify takes those and does nothing with them.
constexpr DWORD kCheckBoxStyle = BS_CHECKBOX | BS_NOTIFY;  // 0x4002: the native control does not toggle itself

// Takes a snapshot of the stored font fields, turning each style byte into a bool, so any nonzero
// byte counts as set.
ControlFontFields FontFieldsOf(ObjectHeader* box) {
    CheckBoxObject* b = AsCheckBox(box);
    return ControlFontFields{b->textFont, b->textSize, b->bold != 0, b->italic != 0, b->underline != 0};
}

// Null when there is no pane or the pane is closing; callers take null to mean there is no native
// check to read or update.
HWND HandleOf(ObjectHeader* box) {
    Pane* pane = AsControl(box)->pane;
    return pane && !pane->closing ? pane->handle.Get() : nullptr;
}

// The control has lost its window, or the window is closing.
bool Gone(ObjectHeader* box) {
    // Checks both the pane and its view for closing, and the control's window reference, because a
    // receiver or handler may close any of them during the change routine.
    Pane* pane = AsControl(box)->pane;
    return !pane || pane->closing || !pane->view || pane->view->closing || !AsControl(box)->m_view;
}

// Clears the busy flag however the routine ends.
class BusyFlag {
public:
    // Raised on construction and cleared on destruction, so the early returns after Gone() in
    // RunChangeRoutine still clear it.
    explicit BusyFlag(CheckBoxObject* box) : box_(box) { box_->busy = 1; }
    ~BusyFlag() { box_->busy = 0; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    // Not owned; RunChangeRoutine declares its ObjectHandle before the BusyFlag, so the flag is
    // cleared before that reference is dropped and the box is still alive at that point.
    CheckBoxObject* box_;
};

// Value from the native check, then (once at a time) the data receivers,
// Action and the receivers of the part the value names.
void RunChangeRoutine(ObjectHeader* box) {
    CheckBoxObject* b = AsCheckBox(box);
    HWND handle = HandleOf(box);
    if (!handle) return;
    // Read before the busy test, so a nested call (an Action handler assigning Value) still brings
    // the stored value into line with the native check.
    b->value = SendMessageW(handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // A nested call while busy stops here, which keeps receivers and Action from running inside
    // themselves. For example, an Action handler sets Value to false: AssignValue unchecks the
    // native control, this routine stores 0 and returns, and the outer call goes on with value 0.
    if (b->busy || Gone(box)) return;
    // Keeps the box alive if a receiver or handler drops the last other reference to it.
    ObjectHandle held = ObjectHandle::Borrow(box);
    PaneLock lock(b->control.pane);
    BusyFlag busy(b);
    NotifyDataReceivers(b->dataReceivers);
    // Checked again after each call-out, since the code it runs may close the control or its
    // window.
    if (Gone(box)) return;
    RaiseControlEvent(box, &kCheckBoxEvents[kCheckBoxAction]);
    if (Gone(box)) return;
    // Uses the value as it stands now, after Action may have changed it, so the checked or
    // unchecked receivers that run match the final state.
    NotifyActionReceivers(b->value ? b->checkedReceivers : b->uncheckedReceivers);
}

// Without a pane only the stored byte changes and CheckBoxCreatePane shows it later. With a pane
// the change routine runs even when the value has not changed, so assigning the current value
// still raises Action.
void AssignValue(ObjectHeader* box, bool value) {
    AsCheckBox(box)->value = value;
    if (HWND handle = HandleOf(box)) {
        SendMessageW(handle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
        RunChangeRoutine(box);
    }
}

// ---- The pane ----------------------------------------------------------------------------------

bool BoxAcceptsFocus(Pane* pane) { return pane->enabled && PaneIsVisible(pane); }

// Null when no control is attached; otherwise removes the mnemonic and gives back the font that
// ApplyControlFont stored in paneFont.
void DetachBox(Pane* pane) {
    ObjectHeader* box = pane->control;
    if (!box) return;
    RemoveControlMnemonic(box, kMnemonicAccelerator);
    ReleaseControlFont(pane->handle.Get(), &AsCheckBox(box)->paneFont);
}

// A click, the space bar or the mnemonic: the opposite of the native check.
bool BoxNotify(Pane* pane, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    // Any other message, or a pane with no control attached, is reported as not handled by
    // returning false.
    if (message != WM_COMMAND || !pane->control) return false;
    *result = 0;
    // Other notification codes are taken as handled with result 0 and cause no change.
    if (HIWORD(wParam) != BN_CLICKED) return true;
    HWND handle = pane->handle.Get();
    // The control does not toggle itself, so it is flipped here. An unchecked box becomes
    // BST_CHECKED, the change routine reads value 1 back and notifies the checked receivers.
    bool checked = SendMessageW(handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendMessageW(handle, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
    RunChangeRoutine(pane->control);
    return true;
}

// Native window class BUTTON, with the CheckBox event rows for mouse and focus, the focus test,
// the detach step and the WM_COMMAND handler; the other slots are left null.
const PaneKind kCheckBoxKind = {
    L"BUTTON",
    &kCheckBoxEvents[kCheckBoxMouseDown],
    nullptr,
    &kCheckBoxEvents[kCheckBoxMouseUp],
    &kCheckBoxEvents[kCheckBoxGotFocus],
    &kCheckBoxEvents[kCheckBoxLostFocus],
    nullptr,
    BoxAcceptsFocus,
    nullptr,
    nullptr,
    DetachBox,
    nullptr,
    BoxNotify,
    nullptr,  // serves no menu commands
    nullptr,
};

// The CreatePane handler that CreateControlPane calls. The control shows the caption with the
// mnemonic marker parsed out, while the raw caption is registered for the mnemonic.
void __cdecl CheckBoxCreatePane(ObjectHeader* box) {
    CheckBoxObject* b = AsCheckBox(box);
    ControlObject* c = &b->control;
    MnemonicCaption caption = ParseMnemonic(WideText(b->caption));
    c->pane = CreateNativePane(c->windowPane, c->rect, &kCheckBoxKind, kCheckBoxStyle, 0, caption.drawn.c_str());
    // If the native pane could not be made, nothing else is set up and the control has no pane.
    if (!c->pane) return;
    HWND handle = c->pane->handle.Get();
    ApplyControlFont(handle, FontFieldsOf(box), &b->paneFont);
    // A value stored before the pane existed is shown here without running the change routine, so
    // Action is not raised on creation.
    if (b->value) SendMessageW(handle, BM_SETCHECK, BST_CHECKED, 0);
    RegisterControlMnemonic(box, b->caption, kMnemonicAccelerator);
}

// Clears the three receiver lists and releases the strings, then sets each string field to null so
// none still points at a released string.
void __cdecl FinalizeCheckBox(ObjectHeader* box) {
    CheckBoxObject* b = AsCheckBox(box);
    ReceiverListClear(&b->dataReceivers);
    ReceiverListClear(&b->checkedReceivers);
    ReceiverListClear(&b->uncheckedReceivers);
    StringRelease(b->dataSource);
    StringRelease(b->dataField);
    StringRelease(b->caption);
    StringRelease(b->textFont);
    b->dataSource = b->dataField = b->caption = b->textFont = nullptr;
}

// Gives back the single lock taken in checkBoxGetBoundPart and forgets the box.
void __cdecl FinalizeCheckBoxAction(ObjectHeader* part) {
    auto* p = reinterpret_cast<CheckBoxActionObject*>(part);
    RuntimeUnlockObject(p->checkBox);
    p->checkBox = nullptr;
}

// Null once the part has been finalized, and then adding or removing a receiver does nothing;
// otherwise picks the list of the box by the part's checked flag.
ReceiverNode** PartList(ObjectHeader* part) {
    auto* p = reinterpret_cast<CheckBoxActionObject*>(part);
    if (!p->checkBox) return nullptr;
    CheckBoxObject* b = AsCheckBox(p->checkBox);
    return p->checked ? &b->checkedReceivers : &b->uncheckedReceivers;
}

bool SameText(StringValue* a, const char* b) {
    StringHandle other(b);
    return StringCompareText(StringHandle::Borrow(a), other) == 0;
}

}  // namespace

// ---- Entry points ------------------------------------------------------------------------------

extern "C" int32_t checkBoxValueGetter(ObjectHeader* box, int32_t) {
    if (!box) RUNCTL_NIL("self", 0);
    // Normalized to 0 or 1.
    return AsCheckBox(box)->value != 0;
}

// The stored value is set before the change routine runs, so that a value
// an Action handler assigns is the one that stays, in the native check too.
extern "C" void checkBoxValueSetter(ObjectHeader* box, int32_t, int32_t value) {
    if (!box) RUNCTL_NIL("self");
    // Any nonzero value counts as checked, for example -1.
    AssignValue(box, value != 0);
}

// Same stored byte as Value, reached through the getBoolean method rather than the property.
extern "C" int32_t checkBoxGetBoolean(ObjectHeader* box) {
    if (!box) RUNCTL_NIL("self", 0);
    return AsCheckBox(box)->value != 0;
}

extern "C" void checkBoxSetBoolean(ObjectHeader* box, int32_t value) {
    if (!box) RUNCTL_NIL("self");
    AssignValue(box, value != 0);
}

extern "C" void checkBoxAddDataNotificationReceiver(ObjectHeader* box, ObjectHeader* receiver) {
    if (!box) RUNCTL_NIL("self");
    // These receivers are notified first in the change routine, before Action.
    ReceiverListAdd(&AsCheckBox(box)->dataReceivers, receiver);
}

extern "C" void checkBoxRemoveDataNotificationReceiver(ObjectHeader* box, ObjectHeader* receiver) {
    if (!box) RUNCTL_NIL("self");
    ReceiverListRemove(&AsCheckBox(box)->dataReceivers, receiver);
}

// Only the two names produce a part; any other name returns nil. Each call makes a new part that
// holds its own lock on the box.
extern "C" ObjectHeader* checkBoxGetBoundPart(ObjectHeader* box, StringValue* name) {
    if (!box) RUNCTL_NIL("self", nullptr);
    int32_t checked;
    if (SameText(name, "getCheckedAction"))
        checked = 1;
    else if (SameText(name, "getUncheckedAction"))
        checked = 0;
    else
        return nullptr;
    ObjectHeader* part = CreateInstance(CheckBoxActionDefinition());
    if (!part) return nullptr;
    auto* p = reinterpret_cast<CheckBoxActionObject*>(part);
    // Locked before it is stored so the part holds exactly one reference, which
    // FinalizeCheckBoxAction releases.
    RuntimeLockObject(box);
    p->checkBox = box;
    p->checked = checked;
    return part;
}

extern "C" void cbaAddActionNotificationReceiver(ObjectHeader* part, ObjectHeader* receiver) {
    if (!part) RUNCTL_NIL("self");
    // Receivers land in the box's own checked or unchecked list, so RunChangeRoutine notifies them
    // and FinalizeCheckBox clears them.
    if (ReceiverNode** list = PartList(part)) ReceiverListAdd(list, receiver);
}

extern "C" void cbaRemoveActionNotificationReceiver(ObjectHeader* part, ObjectHeader* receiver) {
    if (!part) RUNCTL_NIL("self");
    if (ReceiverNode** list = PartList(part)) ReceiverListRemove(list, receiver);
}

extern "C" void checkBoxCaptionSetter(ObjectHeader* box, int32_t, StringValue* caption) {
    if (!box) RUNCTL_NIL("self");
    CheckBoxObject* b = AsCheckBox(box);
    RuntimeLockUnlockStrings(caption, b->caption);
    b->caption = caption;
    HWND handle = HandleOf(box);
    // Without a pane the caption is only stored; CheckBoxCreatePane reads it when the pane is
    // made.
    if (!handle) return;
    SetNativeText(handle, ParseMnemonic(WideText(caption)).drawn);
    RegisterControlMnemonic(box, caption, kMnemonicAccelerator);
}

extern "C" void checkBoxTextFontSetter(ObjectHeader* box, int32_t, StringValue* font) {
    if (!box) RUNCTL_NIL("self");
    CheckBoxObject* b = AsCheckBox(box);
    RuntimeLockUnlockStrings(font, b->textFont);
    b->textFont = font;
    // Takes effect at once on an existing pane; otherwise it is applied at pane creation.
    if (HWND handle = HandleOf(box)) ApplyControlFont(handle, FontFieldsOf(box), &b->paneFont);
}

// TextSize (the field's offset as parameter) and the style flags.
extern "C" void checkBoxFontStyleSetter(ObjectHeader* box, int32_t field, int32_t value) {
    if (!box) RUNCTL_NIL("self");
    CheckBoxObject* b = AsCheckBox(box);
    // The property rows pass FIELD_AT(field) as this parameter. For example, TextSize passes 124,
    // the offset of textSize, and Bold passes 128, so a value of 5 for Bold is stored as 1. An
    // unknown offset changes nothing and leaves the font alone.
    switch (field) {
        case int32_t(offsetof(CheckBoxObject, textSize)): b->textSize = value; break;
        case int32_t(offsetof(CheckBoxObject, bold)): b->bold = value != 0; break;
        case int32_t(offsetof(CheckBoxObject, italic)): b->italic = value != 0; break;
        case int32_t(offsetof(CheckBoxObject, underline)): b->underline = value != 0; break;
        default: return;
    }
    if (HWND handle = HandleOf(box)) ApplyControlFont(handle, FontFieldsOf(box), &b->paneFont);
}

// ---- Rows --------------------------------------------------------------------------------------

namespace {

const ClassTypeRef kActionReceiverType = ORVANE_CLASS_TYPE("actionNotificationReceiver");
const ClassTypeRef kDataReceiverType = ORVANE_CLASS_TYPE("dataNotificationReceiver");
const ClassTypeRef kObjectType = ORVANE_CLASS_TYPE("Object");

// Set only for the property table below and undefined after it.
#define FIELD_ROWS_OF CheckBoxObject
// Value and State share the same getter, setter and parameter, so both read and write the one
// value byte.
#define VALUE(name)                                                                                          \
    {0, name, &kBooleanType, Fn(&checkBoxValueGetter), "checkBoxValueGetter", Fn(&checkBoxValueSetter), \
     "checkBoxValueSetter", 0}
// The getter is named only, with no function pointer, and reads the field at the given offset; the
// setter receives that offset to tell the fields apart.
#define FONT_STYLE(name, type, getter, field)                                                                 \
    {0, name, type, nullptr, getter, Fn(&checkBoxFontStyleSetter), "checkBoxFontStyleSetter", FIELD_AT(field)}

// Caption and TextFont use the generic stringGetter on their fields but have their own setters so
// that an existing pane is updated.
PropertyRow kCheckBoxProperties[] = {
    {0, "Caption", &kStringType, nullptr, "stringGetter", Fn(&checkBoxCaptionSetter), "checkBoxCaptionSetter",
     FIELD_AT(caption)},
    VALUE("Value"),
    VALUE("State"),
    {0, "TextFont", &kStringType, nullptr, "stringGetter", Fn(&checkBoxTextFontSetter), "checkBoxTextFontSetter",
     FIELD_AT(textFont)},
    FONT_STYLE("TextSize", &kIntegerType, "intGetter", textSize),
    FONT_STYLE("Bold", &kBooleanType, "boolGetter", bold),
    FONT_STYLE("Italic", &kBooleanType, "boolGetter", italic),
    FONT_STYLE("Underline", &kBooleanType, "boolGetter", underline),
    STRING_FIELD("DataSource", dataSource),
    STRING_FIELD("DataField", dataField),
};

#undef FONT_STYLE
#undef VALUE
#undef FIELD_ROWS_OF

const ParameterRecord kValueParams[] = {{"value", &kBooleanType, 0, {}, {}}};
const ParameterRecord kDataReceiverParams[] = {{"receiver", &kDataReceiverType.header, 0, {}, {}}};
const ParameterRecord kActionReceiverParams[] = {{"receiver", &kActionReceiverType.header, 0, {}, {}}};
const ParameterRecord kNameParams[] = {{"Str", &kStringType, 0, {}, {}}};

#define METHOD(name, result, params, count, function, entryName) \
    {name, result, params, count, function, entryName, {}, nullptr, nullptr, {}, 0}

MethodRow kCheckBoxMethods[] = {
    METHOD("getBoolean", &kBooleanType, nullptr, 0, Fn(&checkBoxGetBoolean), "checkBoxGetBoolean"),
    METHOD("setBoolean", nullptr, kValueParams, 1, Fn(&checkBoxSetBoolean), "checkBoxSetBoolean"),
    METHOD("addDataNotificationReceiver", nullptr, kDataReceiverParams, 1, Fn(&checkBoxAddDataNotificationReceiver),
           "checkBoxAddDataNotificationReceiver"),
    METHOD("removeDataNotificationReceiver", nullptr, kDataReceiverParams, 1,
           Fn(&checkBoxRemoveDataNotificationReceiver), "checkBoxRemoveDataNotificationReceiver"),
    METHOD("getBoundPart", &kObjectType.header, kNameParams, 1, Fn(&checkBoxGetBoundPart), "checkBoxGetBoundPart"),
};

MethodRow kCheckBoxActionMethods[] = {
    METHOD("addActionNotificationReceiver", nullptr, kActionReceiverParams, 1, Fn(&cbaAddActionNotificationReceiver),
           "cbaAddActionNotificationReceiver"),
    METHOD("removeActionNotificationReceiver", nullptr, kActionReceiverParams, 1,
           Fn(&cbaRemoveActionNotificationReceiver), "cbaRemoveActionNotificationReceiver"),
};

#undef METHOD

// CreateControlPane looks this handler up by the CreatePane event row and calls it to make the
// native pane.
const EventHandlerRow kCheckBoxHandlers[] = {{"CreatePane", Fn(&CheckBoxCreatePane)}};
const DefinitionGetter kCheckBoxInterfaces[] = {BooleanProviderDefinition, DataNotifierDefinition,
                                                BindingPartInterfaceDefinition};
const DefinitionGetter kCheckBoxActionInterfaces[] = {ActionSourceDefinition};

}  // namespace

ObjectDefinition* CheckBoxDefinition() {
    // Built once on first call; a function-local static makes later calls return the same
    // definition.
    static ObjectDefinition* d = [] {
        ClassDescription c{"CheckBox",
                           RectControlDefinition,
                           int32_t(sizeof(CheckBoxObject)),
                           nullptr,
                           FinalizeCheckBox,
                           ORVANE_ROWS(kCheckBoxProperties),
                           ORVANE_ROWS(kCheckBoxMethods),
                           ORVANE_ROWS(kCheckBoxEvents)};
        c.handlers = kCheckBoxHandlers;
        // The counts must match the lengths of kCheckBoxHandlers and kCheckBoxInterfaces.
        c.handlerCount = 1;
        c.interfaces = kCheckBoxInterfaces;
        c.interfaceCount = 3;
        return DefineClass(c);
    }();
    return d;
}

ObjectDefinition* CheckBoxActionDefinition() {
    static ObjectDefinition* d = [] {
        // Has no parent class, properties or events; its only members are the two receiver methods
        // and the ActionSource interface.
        ClassDescription c{"Sys$CheckBoxAction",
                           nullptr,
                           int32_t(sizeof(CheckBoxActionObject)),
                           nullptr,
                           FinalizeCheckBoxAction,
                           ORVANE_NO_ROWS,
                           ORVANE_ROWS(kCheckBoxActionMethods),
                           ORVANE_NO_ROWS};
        c.interfaces = kCheckBoxActionInterfaces;
        c.interfaceCount = 1;
        return DefineClass(c);
    }();
    return d;
}
