// Mnemonics of control captions: "&" marks the next character, "&&" is a
// literal "&", and of several marks the last counts. A control with one is
// reached by "Alt+" and that character through the accelerator list while
// its pane exists.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "orvane/abi.h"
#include "ui/AcceleratorList.h"

struct MnemonicCaption {
    std::wstring shown;     // the caption as shown: marks gone, "&&" as "&"
    int32_t markAt = -1;    // index in shown of the underlined character, or -1
    std::wstring drawn;     // for DrawText and native controls: only the last mark left, "&" doubled
    std::string keyText;    // "Alt+" and the character (letters as capitals), or empty
};

MnemonicCaption ParseMnemonic(const std::wstring& caption);

// UTF-16 text of a string value (the system code page for a text that
// cannot be converted).
std::wstring WideText(StringValue* text);

// Registers the control's mnemonic of that kind for the caption, replacing
// its earlier one; a caption without one removes it.
void RegisterControlMnemonic(ObjectHeader* control, StringValue* caption, AcceleratorKind kind);
void RemoveControlMnemonic(ObjectHeader* control, AcceleratorKind kind);

// Entries of kind 1: a button-like control, when visible and enabled,
// gets the focus and is clicked (its pane's BN_CLICKED).
void InstallMnemonicAccelerators();

// Sets a standard control's window text (UTF-16 on NT systems, the system
// code page otherwise).
void SetNativeText(HWND handle, const std::wstring& text);
