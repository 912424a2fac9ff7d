// The CheckBox class: a native BUTTON that does not toggle itself; the
// runtime toggles it on a click, a space or its mnemonic and runs the change
// routine (data receivers, Action, the receivers of the checked or
// unchecked part). Sys$CheckBoxAction is such a part.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "orvane/abi.h"
#include "ui/ControlObject.h"

struct ObjectDefinition;
struct ReceiverNode;

struct CheckBoxObject {
    ControlObject control;
    StringValue* dataSource;
    StringValue* dataField;
    StringValue* caption;
    HFONT paneFont;  // the control-side word: the pane's font from the cache while the pane exists
    StringValue* textFont;
    int32_t textSize;
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    uint8_t value;  // also State
    uint8_t busy;   // the change routine is running
    uint32_t reserved;
    ReceiverNode* dataReceivers;
    ReceiverNode* checkedReceivers;
    ReceiverNode* uncheckedReceivers;
};

static_assert(offsetof(CheckBoxObject, dataSource) == 104, "CheckBox.DataSource");
static_assert(offsetof(CheckBoxObject, dataField) == 108, "CheckBox.DataField");
static_assert(offsetof(CheckBoxObject, caption) == 112, "CheckBox.Caption");
static_assert(offsetof(CheckBoxObject, paneFont) == 116, "CheckBox delegate word");
static_assert(offsetof(CheckBoxObject, textFont) == 120, "CheckBox.TextFont");
static_assert(offsetof(CheckBoxObject, textSize) == 124, "CheckBox.TextSize");
static_assert(offsetof(CheckBoxObject, bold) == 128, "CheckBox.Bold");
static_assert(offsetof(CheckBoxObject, italic) == 129, "CheckBox.Italic");
static_assert(offsetof(CheckBoxObject, underline) == 130, "CheckBox.Underline");
static_assert(offsetof(CheckBoxObject, value) == 131, "CheckBox.Value");
static_assert(offsetof(CheckBoxObject, busy) == 132, "CheckBox busy flag");
static_assert(offsetof(CheckBoxObject, dataReceivers) == 140, "CheckBox data receivers");
static_assert(offsetof(CheckBoxObject, checkedReceivers) == 144, "CheckBox checked part receivers");
static_assert(offsetof(CheckBoxObject, uncheckedReceivers) == 148, "CheckBox unchecked part receivers");
static_assert(sizeof(CheckBoxObject) == 152, "CheckBox instance size");

// A bound part of a check box: getBoundPart's result.
struct CheckBoxActionObject {
    ObjectHeader header;
    ObjectHeader* checkBox;  // one reference
    int32_t checked;         // 1 the checked part, 0 the unchecked part
};
static_assert(offsetof(CheckBoxActionObject, checkBox) == 28, "Sys$CheckBoxAction check box");
static_assert(sizeof(CheckBoxActionObject) == 36, "Sys$CheckBoxAction instance size");

inline CheckBoxObject* AsCheckBox(ObjectHeader* o) { return reinterpret_cast<CheckBoxObject*>(o); }

ObjectDefinition* CheckBoxDefinition();
ObjectDefinition* CheckBoxActionDefinition();

// Events of CheckBox in table order after those of RectControl.
enum CheckBoxEvent : int32_t {
    kCheckBoxAction, kCheckBoxMouseDown, kCheckBoxMouseUp, kCheckBoxGotFocus, kCheckBoxLostFocus,
    kCheckBoxEventCount
};
