/*
 * Runs scripts against a modal dialog of this process: a thread finds a visible #32770 window,
 * waits until it answers messages and has nothing left to paint, then hands it to the script.
 * Scripts act on the dialog only through X input. Text goes into a temporary UTF-8 file that
 * xdotool types, and keys and clicks are xdotool commands run as Linux shell commands. Each
 * command touches a mark file when it ends, and the driver polls for that file. Control text is
 * read back through messages sent with time-outs, and each field check is retried because another
 * program may take the focus.
 */
#include "tests/DialogDriver.h"

#include <commctrl.h>

#include <cstdint>
#include <cwchar>
#include <cstdio>
#include <vector>

#include "tests/UnixProgram.h"
#include "tests/WindowTestSupport.h"

namespace {

// The first call only measures the UTF-8 size and the second fills the string; a failed or empty
// conversion (n <= 0) gives an empty string.
std::string Utf8Of(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// The X window behind a top-level window, as Wine's X11 driver records it.
unsigned long XWindowOf(HWND window) {
    // Yields 0 when the property is absent, which every caller treats as failure.
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetPropA(window, "__wine_x11_whole_window")));
}

HWND TopLevelOf(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    return root ? root : window;
}

// The Unix path of a file of this process (Wine maps Windows paths to it).
std::string UnixPathOf(const std::wstring& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    // Looked up at run time; when the export is missing the result is empty, and so RunUnixCommand
    // fails. The returned buffer belongs to the process heap and is freed there.
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::string();
    char* unix = toUnix(path.c_str());
    if (!unix) return std::string();
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

// The dialog runs its modal loop (a message sent to it has come back) and
// none of its windows waits for a paint: its set-up and first paint are over.
BOOL CALLBACK TakeUnpainted(HWND window, LPARAM data) {
    // Windows with no update region let the enumeration continue; the first one still needing
    // paint sets the flag and stops it.
    if (!GetUpdateRect(window, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(data) = true;
    return FALSE;
}
bool DialogAtRest(HWND dialog) {
    DWORD_PTR answer = 0;
    // WM_NULL only comes back once the dialog's thread pumps messages; a hung dialog, or one
    // silent for 1 s, is not at rest.
    if (!SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)) return false;
    bool unpainted = GetUpdateRect(dialog, nullptr, FALSE) != FALSE;
    // Children are checked only when the dialog itself has nothing to paint.
    if (!unpainted) EnumChildWindows(dialog, TakeUnpainted, LPARAM(&unpainted));
    return !unpainted;
}
}  // namespace

namespace {
BOOL CALLBACK TakeProcessDialog(HWND window, LPARAM data) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || wcscmp(cls, L"#32770") != 0) return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}
}  // namespace

HWND FileNameField(HWND dialog) {
    // The combo box is preferred; when it is absent the edit is tried, and the result is nil if
    // neither exists.
    HWND combo = GetDlgItem(dialog, 0x47C);  // cmb13
    return combo ? combo : GetDlgItem(dialog, 0x480);  // edt1, in Wine's dialog
}

HWND FindProcessDialog() {
    HWND found = nullptr;
    EnumWindows(TakeProcessDialog, LPARAM(&found));
    return found;
}

std::wstring WindowText(HWND window) {
    // Asked of the window itself: for a window of another process
    // GetWindowText gives only the caption it was made with.
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    // A failed or timed-out send gives an empty text, the same as an empty field; longer texts are
    // cut at 2048 units.
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 2048, LPARAM(text), SMTO_ABORTIFHUNG, 5000, &copied)) return L"";
    return text;
}

bool RunUnixCommand(const std::string& command) {
    // Wine starts a Linux program without a process to wait for: the
    // command leaves a mark when it is done.
    static int counter = 0;
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // The process id and the static counter keep each mark name distinct across calls and across
    // test processes.
    const std::wstring mark = std::wstring(folder) + L"orvane_done_" + std::to_wstring(GetCurrentProcessId()) +
                              L"_" + std::to_wstring(++counter);
    const std::string unixMark = UnixPathOf(mark);
    if (unixMark.empty()) return false;
    // The command sits inside the double quotes of sh -c, so it may use single quotes (as every
    // caller here does) but not bare double quotes.
    std::string line = "/bin/sh -c \"" + command + "; touch '" + unixMark + "'\"";
    if (!StartUnixProgram(line)) return false;
    if (!WaitFor([&] { return GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000)) return false;
    DeleteFileW(mark.c_str());
    return true;
}

bool TypeInto(HWND window, const std::wstring& text) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // Sending the text through a file spares shell quoting of quotes and non-ASCII characters;
    // CREATE_ALWAYS overwrites the one file each process uses.
    const std::wstring file = std::wstring(folder) + L"orvane_keys_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::string bytes = Utf8Of(text);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
    const std::string unixFile = UnixPathOf(file);
    const unsigned long x = XWindowOf(TopLevelOf(window));
    // LC_ALL=C.UTF-8 makes xdotool read the file as UTF-8. It focuses, pauses 0.2 s, then types
    // with 40 ms between keys.
    bool ok = !unixFile.empty() && x != 0 &&
              RunUnixCommand("LC_ALL=C.UTF-8 xdotool windowfocus " + std::to_string(x) +
                             " sleep 0.2 type --delay 40 --file '" + unixFile + "'");
    // Removed whether or not the typing worked.
    DeleteFileW(file.c_str());
    return ok;
}

bool PressKeys(HWND window, const std::string& keys) {
    const unsigned long x = XWindowOf(TopLevelOf(window));
    // keys goes to xdotool unquoted, so "ctrl+a Return" presses both in order.
    return x != 0 && RunUnixCommand("xdotool windowfocus " + std::to_string(x) + " sleep 0.2 key --delay 60 " + keys);
}

bool EnterFileName(HWND dialog, const std::wstring& name) {
    HWND field = FileNameField(dialog);
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Clearing first stops a retry from adding to text left by an earlier attempt. The
        // TypeInto result is ignored; only the field's exact text decides, checked for 2 s per
        // attempt, four attempts in all.
        SendMessageW(field, WM_SETTEXT, 0, LPARAM(L""));
        TypeInto(dialog, name);
        if (WaitFor([&] { return WindowText(field) == name; }, 2000)) return PressKeys(dialog, "Return");
    }
    return false;
}

namespace {
BOOL CALLBACK TakeListView(HWND window, LPARAM data) {
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (wcscmp(cls, L"SysListView32") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}

// The screen point at the middle of the label of the list's item of that name.
bool ListItemPoint(HWND dialog, const std::wstring& name, POINT* point) {
    HWND list = nullptr;
    EnumChildWindows(dialog, TakeListView, LPARAM(&list));
    if (!list) return false;
    const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = {};
        LVITEMW item = {};
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&item));
        // Matched on exact label text, read into at most MAX_PATH units.
        if (name != text) continue;
        RECT label = {};
        // LVM_GETITEMRECT takes the wanted part from left on input.
        label.left = LVIR_LABEL;
        if (!SendMessageW(list, LVM_GETITEMRECT, WPARAM(i), LPARAM(&label))) return false;
        // Centre in list client coordinates, converted to the screen coordinates mousemove uses; a
        // label 10..110 by 20..36 gives (60, 28).
        point->x = (label.left + label.right) / 2;
        point->y = (label.top + label.bottom) / 2;
        return ClientToScreen(list, point) != FALSE;
    }
    return false;
}
}  // namespace

bool ClickFileName(HWND dialog, const std::wstring& name) {
    HWND field = FileNameField(dialog);
    for (int attempt = 0; attempt < 4; ++attempt) {
        POINT at = {};
        // The folder may still be listing.
        if (!WaitFor([&] { return ListItemPoint(dialog, name, &at); }, 2000)) continue;
        const unsigned long x = XWindowOf(TopLevelOf(dialog));
        RunUnixCommand("xdotool windowfocus " + std::to_string(x) + " sleep 0.2 mousemove " +
                       std::to_string(at.x) + " " + std::to_string(at.y) + " sleep 0.2 click 1");
        // The click's own result is ignored; the field holding the name is what counts.
        if (WaitFor([&] { return WindowText(field) == name; }, 2000)) return PressKeys(dialog, "Return");
    }
    return false;
}

bool WaitClosed(HWND dialog, int timeoutMs) {
    // A destroyed or hidden dialog counts as closed.
    return WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, timeoutMs);
}

namespace {
BOOL CALLBACK TakeTreeView(HWND window, LPARAM data) {
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (wcscmp(cls, L"SysTreeView32") != 0) return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}
}  // namespace

bool WaitForTreeSelection(HWND dialog, const std::wstring& text) {
    HWND tree = nullptr;
    return WaitFor([&] {
        // The tree may appear after the dialog, so the lookup is repeated each poll until found,
        // then kept.
        if (!tree) EnumChildWindows(dialog, TakeTreeView, LPARAM(&tree));
        if (tree) {
            // No item is selected while the caret is null, so the poll just goes on.
            auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
            wchar_t name[MAX_PATH] = {};
            TVITEMW item = {};
            item.mask = TVIF_TEXT;
            item.hItem = selected;
            item.pszText = name;
            item.cchTextMax = MAX_PATH;
            if (selected && SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&item)) && text == name) return true;
        }
        return false;
    }, 10000);
}

void CancelDialog(HWND dialog) {
    // Posted, so the driver never waits on the dialog's thread; it acts as the Cancel button.
    if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

DialogDriver::DialogDriver(Script script)
    : thread_([this, script] {
          HWND dialog = nullptr;
          if (!WaitFor([&] { return (dialog = FindProcessDialog()) != nullptr; }, 60000)) return;
          if (!WaitFor([&] { return DialogAtRest(dialog); }, 10000)) return;
          script(dialog);
          // Set before the close wait, so a script that ran to its end counts even when the dialog
          // had to be cancelled.
          finished_ = true;
          // A script that left the dialog open ends it, so that the test goes on.
          if (!WaitClosed(dialog, 10000)) CancelDialog(dialog);
      }) {}

DialogDriver::~DialogDriver() {
    // Blocks until the thread ends, up to 60 s when no dialog ever appears.
    if (thread_.joinable()) thread_.join();
}

bool DialogDriver::Finished() {
    // Joining first makes reading finished_, written by the driver thread, happen after that
    // thread is done.
    if (thread_.joinable()) thread_.join();
    return finished_;
}
