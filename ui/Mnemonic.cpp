// Mnemonics: parsing captions, their accelerator entries, and the press of
// a button-like control by its mnemonic.
#include "ui/Mnemonic.h"

#include <vector>

#include "startup/SystemVersion.h"
#include "strings/string.h"
#include "ui/ControlObject.h"
#include "ui/Focus.h"
#include "ui/SubPane.h"

namespace {

// The control pointer's value is used as the 32-bit accelerator target. PressByMnemonic turns it
// back into the control.
uint32_t TargetOf(ObjectHeader* control) { return uint32_t(reinterpret_cast<uintptr_t>(control)); }

// The accelerator key text of a mnemonic character: letters as capitals,
// as the keyboard dispatcher names keys.
std::string KeyTextOf(wchar_t c) {
    // Lowercase ASCII letters become capitals, so the mnemonic o gives "Alt+O" and a space gives
    // "Alt+Space".
    if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    std::string key = "Alt+";
    if (c == L' ') return key + "Space";
    if (c < 0x80) return key + char(c);
    char utf8[8] = {};
    int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, utf8, sizeof utf8, nullptr, nullptr);
    // Other characters are spelled in UTF-8. A failed conversion gives an empty string, so no
    // accelerator is registered.
    return n > 0 ? key + std::string(utf8, size_t(n)) : std::string();
}

bool PressByMnemonic(uint32_t target) {
    auto* control = reinterpret_cast<ObjectHeader*>(uintptr_t(target));
    Pane* pane = control ? AsControl(control)->pane : nullptr;
    // Closing, hidden or disabled panes, and kinds without a notify call, are refused with false.
    if (!pane || pane->closing || !PaneIsVisible(pane) || !pane->enabled || !pane->kind || !pane->kind->notify)
        return false;
    // The pane is locked because giving it the focus can run code that destroys it. If it is gone,
    // or has no window handle afterwards, the key still counts as handled but no click is sent.
    PaneLock lock(pane);
    GiveFocus(pane);
    if (lock.Gone() || !pane->handle.Get()) return true;
    LRESULT result = 0;
    // The press is delivered as a button click: a WM_COMMAND with BN_CLICKED and control id 0,
    // passed through the kind's notify call.
    pane->kind->notify(pane, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(pane->handle.Get()),
                       &result);
    return true;
}

}  // namespace

MnemonicCaption ParseMnemonic(const std::wstring& caption) {
    MnemonicCaption out;
    wchar_t mnemonic = 0;
    for (size_t i = 0; i < caption.size(); ++i) {
        wchar_t c = caption[i];
        // A doubled && stays as one literal &. A & before another character marks that character,
        // and a later mark replaces an earlier one.
        if (c == L'&' && i + 1 < caption.size()) {
            ++i;
            c = caption[i];
            if (c != L'&') {
                out.markAt = int32_t(out.shown.size());
                mnemonic = c;
            }
        } else if (c == L'&') {
            continue;  // a mark with nothing after it
        }
        out.shown += c;
    }
    // The drawn text escapes each literal & again and puts a single & before the marked character.
    // For example, "Save && E&xit" gives shown "Save & Exit", markAt 8, drawn "Save && E&xit" and
    // key text "Alt+X".
    for (size_t i = 0; i < out.shown.size(); ++i) {
        if (int32_t(i) == out.markAt) out.drawn += L'&';
        if (out.shown[i] == L'&') out.drawn += L'&';
        out.drawn += out.shown[i];
    }
    if (mnemonic) out.keyText = KeyTextOf(mnemonic);
    return out;
}

std::wstring WideText(StringValue* text) {
    if (!text) return std::wstring();
    // The UTF-16 form is used when the conversion yields text, with Length counted in bytes, hence
    // the halving. Otherwise the raw bytes are converted from the ANSI code page.
    StringHandle wide = StringHandle::Borrow(text).ToUtf16();
    if (!wide.IsEmpty()) return std::wstring(reinterpret_cast<const wchar_t*>(wide.Utf16()), size_t(wide.Length() / 2));
    int n = MultiByteToWideChar(CP_ACP, 0, StringText(text), StringLength(text), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, StringText(text), StringLength(text), &out[0], n);
    return out;
}

void RegisterControlMnemonic(ObjectHeader* control, StringValue* caption, AcceleratorKind kind) {
    std::string key = ParseMnemonic(WideText(caption)).keyText;
    // A caption without a mark removes any accelerator of that kind the control had.
    if (key.empty())
        RemoveAccelerator(TargetOf(control), kind);
    else
        RegisterAccelerator(TargetOf(control), kind, key);
}

void RemoveControlMnemonic(ObjectHeader* control, AcceleratorKind kind) { RemoveAccelerator(TargetOf(control), kind); }

void InstallMnemonicAccelerators() { SetAcceleratorAction(kMnemonicAccelerator, PressByMnemonic); }

void SetNativeText(HWND handle, const std::wstring& text) {
    if (!handle) return;
    // NT systems take the wide text directly. Others get it converted to the ANSI code page, and a
    // failed conversion sets empty text.
    if (IsWindowsNT()) {
        SetWindowTextW(handle, text.c_str());
        return;
    }
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), &bytes[0], n, nullptr, nullptr);
    SetWindowTextA(handle, bytes.c_str());
}
