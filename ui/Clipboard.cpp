#include "ui/Clipboard.h"

#include <windows.h>

#include <cstring>
#include <optional>

#include "objects/ObjectDefinition.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "orvane/exports.h"
#include "startup/ProcessState.h"
#include "startup/Win32Owners.h"
#include "strings/string.h"

namespace {

// The clipboard needs an owner window for SetClipboardData to be accepted
// after EmptyClipboard: a message-only window, made on first use.
HWND ClipboardOwner() {
    static WindowHandle owner(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                              gInstance, nullptr));
    return owner.Get();
}

// A clipboard session for the receiver; nil receivers raise
// NilObjectException. Another program may hold the clipboard for a moment:
// a few tries.
class Session {
public:
    explicit Session(ObjectHeader* clipboard) {
        if (!clipboard) {
            RaiseNilObjectException();
            return;
        }
        for (int attempt = 0; attempt < 20; ++attempt) {
            clipboard_.emplace(ClipboardOwner());
            if (clipboard_->Opened()) return;
            clipboard_.reset();
            Sleep(5);
        }
    }
    bool Opened() const { return clipboard_ && clipboard_->Opened(); }

private:
    std::optional<OpenedClipboard> clipboard_;
};

// The text as a movable block of UTF-16 code units with a terminating NUL.
GlobalMemory UnicodeBlock(StringValue* text) {
    StringHandle wide = StringHandle::Borrow(text).ToUtf16();
    const int32_t units = wide.Length() / 2;
    GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, SIZE_T(units + 1) * sizeof(wchar_t)));
    GlobalLockedBytes bytes(memory.Get());
    if (!bytes.Get()) return GlobalMemory();
    auto* out = static_cast<uint16_t*>(bytes.Get());
    if (units > 0) memcpy(out, wide.Utf16(), size_t(units) * sizeof(uint16_t));
    out[units] = 0;
    return memory;
}

}  // namespace

extern "C" StringValue* clipboardTextGetter(ObjectHeader* clipboard, int32_t) {
    Session session(clipboard);
    if (!session.Opened()) return nullptr;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    GlobalLockedBytes bytes(data);
    if (!bytes.Get()) return nullptr;
    // The text ends at its NUL, or at the end of the block if it has none.
    const auto* units = static_cast<const uint16_t*>(bytes.Get());
    const SIZE_T capacity = bytes.Size() / sizeof(uint16_t);
    SIZE_T n = 0;
    while (n < capacity && units[n] != 0) ++n;
    if (n == 0) return nullptr;
    StringHandle wide = StringHandle::Adopt(StringMakeUtf16(units, int32_t(n)));
    return wide.ToUtf8().Release();
}

extern "C" void clipboardTextSetter(ObjectHeader* clipboard, int32_t, StringValue* text) {
    Session session(clipboard);
    if (!session.Opened()) return;
    GlobalMemory block = UnicodeBlock(text);
    EmptyClipboard();
    // Once the system has the block, it frees it.
    if (block && SetClipboardData(CF_UNICODETEXT, block.Get())) block.Release();
}

extern "C" int32_t clipboardTextAvailableGetter(ObjectHeader* clipboard, int32_t) {
    if (!clipboard) {
        RaiseNilObjectException();
        return 0;
    }
    return IsClipboardFormatAvailable(CF_UNICODETEXT) ? 1 : 0;
}

extern "C" void clipboardClear(ObjectHeader* clipboard) {
    Session session(clipboard);
    if (session.Opened()) EmptyClipboard();
}

namespace {

PropertyRow kClipboardProperties[] = {
    {0, "Text", &kStringType, Fn(&clipboardTextGetter), "clipboardTextGetter", Fn(&clipboardTextSetter),
     "clipboardTextSetter", 0},
    {0, "TextAvailable", &kBooleanType, Fn(&clipboardTextAvailableGetter), "clipboardTextAvailableGetter", nullptr,
     nullptr, 0},
};
MethodRow kClipboardMethods[] = {
    {"Clear", nullptr, nullptr, 0, Fn(&clipboardClear), "clipboardClear", {}, nullptr, nullptr, {}, 0},
};

}  // namespace

ObjectDefinition* ClipboardDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{"Clipboard", nullptr, 28, nullptr, nullptr,
                                                              ORVANE_ROWS(kClipboardProperties),
                                                              ORVANE_ROWS(kClipboardMethods), ORVANE_NO_ROWS});
    return d;
}
