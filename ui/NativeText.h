// Texts of native windows: UTF-16 on Windows NT, the system code page otherwise.
#pragma once

#include <windows.h>

#include <vector>

#include "orvane/abi.h"

void SetNativeText(HWND handle, StringValue* text);
// The text in UTF-16 with its terminating NUL (ASCII read as the UTF-8 it is a part of).
std::vector<wchar_t> WideText(StringValue* text);
// The window's text as a string value (UTF-8), one reference; nil when empty.
StringValue* NativeText(HWND handle);
