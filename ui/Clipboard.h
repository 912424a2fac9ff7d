// The intrinsic class Clipboard: the system clipboard's text. Every
// Clipboard object stands for the one system clipboard. Text reads the
// clipboard's Unicode text (nil when there is none or the clipboard could
// not be opened) as UTF-8; assigning Text replaces the clipboard's contents
// with the text; TextAvailable tells whether there is text; Clear empties
// the clipboard.
#pragma once

#include <cstdint>

#include "orvane/abi.h"

struct ObjectDefinition;

ObjectDefinition* ClipboardDefinition();

extern "C" {
StringValue* __cdecl clipboardTextGetter(ObjectHeader* clipboard, int32_t parameter);
void __cdecl clipboardTextSetter(ObjectHeader* clipboard, int32_t parameter, StringValue* text);
int32_t __cdecl clipboardTextAvailableGetter(ObjectHeader* clipboard, int32_t parameter);
void __cdecl clipboardClear(ObjectHeader* clipboard);
}
