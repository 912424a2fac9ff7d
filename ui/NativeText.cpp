// Texts of native windows: UTF-16 on Windows NT, the system code page otherwise.
#include "ui/NativeText.h"

#include "startup/SystemVersion.h"
#include "strings/basicstr.h"
#include "strings/string.h"

void SetNativeText(HWND handle, StringValue* text) {
    if (!handle) return;
    // Outside NT the ANSI call takes the string's bytes unchanged, in the system code page.
    if (!IsWindowsNT()) {
        SetWindowTextA(handle, StringText(text));
        return;
    }
    SetWindowTextW(handle, WideText(text).data());
}

std::vector<wchar_t> WideText(StringValue* text) {
    StringHandle s = StringHandle::Borrow(text);
    // ASCII bytes are unchanged in UTF-8, so relabelling them alters no byte before the
    // conversion.
    if (s.Encoding() == kEncodingASCII) s.SetEncoding(kEncodingUTF8);
    StringHandle wide = s.ToUtf16();
    std::vector<wchar_t> units;
    // Length() counts bytes, so two bytes make one unit; for example "Hi" is 4 bytes, 2 units,
    // then 3 with the NUL.
    if (!wide.IsEmpty()) units.assign(wide.Utf16(), wide.Utf16() + wide.Length() / 2);
    units.push_back(0);
    return units;
}

StringValue* NativeText(HWND handle) {
    if (!handle) return nullptr;
    if (!IsWindowsNT()) {
        int n = GetWindowTextLengthA(handle);
        // An empty window gives nil, as it does in the NT branch.
        if (n <= 0) return nullptr;
        std::vector<char> text(size_t(n) + 1);
        // n is taken again as the count actually copied, which can be less than the length
        // estimated.
        n = GetWindowTextA(handle, text.data(), n + 1);
        StringValue* s = StringMake(text.data(), n);
        if (s) s->encoding = SystemEncoding();
        return s;
    }
    int n = GetWindowTextLengthW(handle);
    if (n <= 0) return nullptr;
    std::vector<wchar_t> text(size_t(n) + 1);
    n = GetWindowTextW(handle, text.data(), n + 1);
    if (n <= 0) return nullptr;
    StringHandle wide = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(text.data()), n));
    // Release hands the converted UTF-8 string's single reference to the caller.
    return wide.ToUtf8().Release();
}
