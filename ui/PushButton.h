// The PushButton class: a native BUTTON, pressed by the mouse, by Push, by
// its mnemonic, and by Enter (the window's default button) or Esc (its
// cancel button); receivers are told before Action is raised.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "orvane/abi.h"
#include "ui/ControlObject.h"

struct ObjectDefinition;
struct ReceiverNode;

struct PushButtonObject {
    ControlObject control;
    StringValue* caption;
    HFONT paneFont;  // the control-side word: the pane's font from the cache while the pane exists
    uint8_t isDefault;
    uint8_t isCancel;
    StringValue* textFont;
    int32_t textSize;
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    ReceiverNode* actionReceivers;  // newest first
};

static_assert(offsetof(PushButtonObject, caption) == 104, "PushButton.Caption");
static_assert(offsetof(PushButtonObject, paneFont) == 108, "PushButton delegate word");
static_assert(offsetof(PushButtonObject, isDefault) == 112, "PushButton.Default");
static_assert(offsetof(PushButtonObject, isCancel) == 113, "PushButton.Cancel");
static_assert(offsetof(PushButtonObject, textFont) == 116, "PushButton.TextFont");
static_assert(offsetof(PushButtonObject, textSize) == 120, "PushButton.TextSize");
static_assert(offsetof(PushButtonObject, bold) == 124, "PushButton.Bold");
static_assert(offsetof(PushButtonObject, italic) == 125, "PushButton.Italic");
static_assert(offsetof(PushButtonObject, underline) == 126, "PushButton.Underline");
static_assert(offsetof(PushButtonObject, actionReceivers) == 128, "PushButton action receivers");
static_assert(sizeof(PushButtonObject) == 132, "PushButton instance size");

inline PushButtonObject* AsPushButton(ObjectHeader* o) { return reinterpret_cast<PushButtonObject*>(o); }

ObjectDefinition* PushButtonDefinition();
bool IsPushButton(ObjectHeader* object);

// Events of PushButton in table order after those of RectControl.
enum PushButtonEvent : int32_t {
    kPushButtonAction, kPushButtonMouseDown, kPushButtonMouseUp, kPushButtonGotFocus, kPushButtonLostFocus,
    kPushButtonEventCount
};

// Enter and Esc of the keyboard dispatcher's default handling.
void InstallPushButtonKeys();
