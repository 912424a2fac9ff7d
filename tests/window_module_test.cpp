// A module built with the SDK (tests/window_module) run by the real
// runtime executable: its Window subclass with a Canvas subclass is opened
// by the real loop, painted, clicked, resized and closed with real input on
// the display (xdotool), and each step's lines of its trace.log are
// compared with a table. The module reaches the windows only through entry
// points and class records, so this checks that interface as compiled code
// sees it. The pixels are read back from the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "startup/Win32Owners.h"
#include "tests/TestFiles.h"
#include "tests/UnixProgram.h"
#include "tests/WindowTestSupport.h"

namespace {

constexpr DWORD kStartTimeoutMs = 120000;  // Wine under emulation starts slowly
constexpr DWORD kStepTimeoutMs = 30000;

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<std::string> lines;
    KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return lines;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;  // a line still being written is left out
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n    " + l;
    return all;
}

struct FindWindowOf {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindRuntimeWindow(HWND window, LPARAM param) {
    FindWindowOf& find = *reinterpret_cast<FindWindowOf*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (owner == find.processId && std::wstring(cls) == L"TWWindow" && IsWindowVisible(window)) {
        find.found = window;
        return FALSE;
    }
    return TRUE;
}

// Where each xdotool run leaves the pointer: its arrival says the run is
// over (the handle Wine gives for a Unix program does not wait for it).
// Runs alternate between two places, so that the previous run's place is
// not taken for this one's end. The pointer is never moved by this process:
// a pointer move from another process makes Wine release the pointer clip
// of the module's thread, which can end the module on an X error.
bool Xdotool(const std::string& arguments) {
    static int runs = 0;
    const POINT park = {1010 - (runs++ % 2), 750};
    auto parked = [&] {
        POINT p;
        return GetCursorPos(&p) && p.x == park.x && p.y == park.y;
    };
    std::string line = "/usr/bin/xdotool " + arguments + " mousemove " + std::to_string(park.x) + " " +
                       std::to_string(park.y);
    return StartUnixProgram(line) && WaitFor(parked, kStepTimeoutMs);
}

SIZE ClientSize(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetClientRect(window, &r);
    return SIZE{r.right, r.bottom};
}

// The module executable, started in a fresh folder; its trace is read as it grows.
class ModuleRun {
public:
    ModuleRun() : folder_(L"window_module") {}
    ~ModuleRun() {
        if (process_.IsValid() && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.Get(), 1);
            WaitForSingleObject(process_.Get(), 10000);
        }
    }
    ModuleRun(const ModuleRun&) = delete;
    ModuleRun& operator=(const ModuleRun&) = delete;

    bool Start() {
        std::wstring exe = Widen(WinePath(ORVANE_WINDOW_MODULE_EXE));
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                            folder_.Path().c_str(), &startup, &process))
            return false;
        process_.Reset(process.hProcess);
        CloseHandle(process.hThread);
        processId_ = process.dwProcessId;
        return true;
    }

    // The module's visible window, once it is there.
    HWND WaitForWindow() {
        for (DWORD start = GetTickCount(); GetTickCount() - start < kStartTimeoutMs;) {
            FindWindowOf find{processId_, nullptr};
            EnumWindows(FindRuntimeWindow, reinterpret_cast<LPARAM>(&find));
            if (find.found) return find.found;
            if (WaitForSingleObject(process_.Get(), 100) != WAIT_TIMEOUT) return nullptr;
        }
        return nullptr;
    }

    std::vector<std::string> Trace() const { return ReadLines(folder_.File(L"trace.log")); }

    // Waits until the trace holds a line that starts with text.
    bool WaitForLine(const std::string& text, DWORD timeout = kStepTimeoutMs) const {
        return WaitFor([&] {
            for (const std::string& l : Trace())
                if (l.compare(0, text.size(), text) == 0) return true;
            return false;
        }, int(timeout));
    }
    // How many lines start with text.
    size_t CountLines(const std::string& text) const {
        size_t n = 0;
        for (const std::string& l : Trace()) n += l.compare(0, text.size(), text) == 0;
        return n;
    }

    // The lines after the first n, without the paints and activations that
    // come whenever the display asks.
    std::vector<std::string> StepLines(size_t n) const {
        std::vector<std::string> all = Trace(), out;
        for (size_t i = n; i < all.size(); ++i) {
            const std::string& l = all[i];
            if (l == "Window.Paint" || l.rfind("Canvas1.Paint", 0) == 0 || l == "Window.Activate" ||
                l == "Window.Deactivate" || l == "App.Activate" || l == "App.Deactivate")
                continue;
            out.push_back(l);
        }
        return out;
    }

    bool Alive() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

    bool WaitForExit(DWORD* code) {
        if (WaitForSingleObject(process_.Get(), kStartTimeoutMs) != WAIT_OBJECT_0) return false;
        return GetExitCodeProcess(process_.Get(), code) != 0;
    }

private:
    TempFolder folder_;
    KernelHandle process_;
    DWORD processId_ = 0;
};

std::string Click(HWND window, int x, int y, int button) {
    return "mousemove " + ScreenAt(window, x, y) + " sleep 0.3 mousedown " + std::to_string(button) +
           " sleep 0.3 mouseup " + std::to_string(button) + " sleep 0.3";
}

// Keys pressed on the system's input queue (SendInput): they reach the
// foreground window, which a click on the module's window made it. They are
// paced as a person types (40 ms between strokes, 80 ms more between
// chords: the typing's own rhythm, not a wait for the module); what the
// keys do is waited for by the caller.
struct Chord {
    std::vector<WORD> keys;  // pressed in order, released in reverse
};

void PressKeys(const std::vector<Chord>& chords) {
    for (const Chord& chord : chords) {
        std::vector<INPUT> inputs;
        for (WORD vk : chord.keys) {
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = vk;
            inputs.push_back(in);
        }
        for (size_t i = chord.keys.size(); i-- > 0;) {
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = chord.keys[i];
            in.ki.dwFlags = KEYEVENTF_KEYUP;
            inputs.push_back(in);
        }
        for (INPUT& in : inputs) {
            SendInput(1, &in, sizeof in);
            Sleep(40);
        }
        Sleep(80);
    }
}

// Whether the window's thread is in the system's sizing loop or a menu
// (what the system tells of another process's thread).
bool InSystemLoop(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return !GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ||
           (info.flags & (GUI_INMOVESIZE | GUI_INMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}

std::vector<Chord> Repeat(WORD vk, int n) { return std::vector<Chord>(size_t(n), Chord{{vk}}); }

std::vector<Chord> operator+(std::vector<Chord> a, const std::vector<Chord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sizing from the keyboard, as a person without a mouse does: the system
// menu's Size, the first arrow picking the edge, the others moving it by 8
// pixels, Enter ending it. It runs the system's sizing loop.
std::vector<Chord> SizeBy(WORD edge, WORD move, int steps) {
    return std::vector<Chord>{{{VK_MENU, VK_SPACE}}, {{'S'}}, {{edge}}} + Repeat(move, steps) +
           std::vector<Chord>{{{VK_RETURN}}};
}

const std::vector<Chord> kAltF4 = {{{VK_MENU, VK_F4}}};

// A sizing from the keyboard is over: the module reported the one Resized
// the sizing loop ends with (more than resizedBefore of them) and its thread
// has left the loop.
bool WaitForSizingEnd(const ModuleRun& run, HWND window, size_t resizedBefore) {
    return WaitFor([&] { return run.CountLines("Window.Resized ") > resizedBefore && !InSystemLoop(window); },
                   int(kStepTimeoutMs));
}


const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 160, 0);

TEST(WindowModule, AModuleWindowIsOpenedPaintedClickedResizedAndClosedByTheRealLoop) {
    ModuleRun run;
    ASSERT_TRUE(run.Start()) << "cannot start the module";
    HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr) << "no window; trace:" << Joined(run.Trace());
    ASSERT_TRUE(run.WaitForLine("Canvas1.Paint")) << Joined(run.Trace());
    ASSERT_TRUE(run.WaitForLine("Window.Paint")) << Joined(run.Trace());
    // Both paints on the screen: what they drew is checked below.
    WaitFor([&] { return ScreenPixel(window, 120, 95) == kBlue && ScreenPixel(window, 270, 50) == kGreen; });

    // Creation in order, the canvas's layout from its _PaneChild interface,
    // each control's Open before the window's.
    std::vector<std::string> start = run.StepLines(0);
    std::vector<std::string> creation = {"Window.Layout",   "Window.CreateControls",     "Canvas1.Layout",
                                         "Window.SetupBindings", "Canvas1.Open", "Window.Open",
                                         "Canvas1 by name: found", "module: RuntimeRun"};
    ASSERT_GE(start.size(), creation.size()) << Joined(start);
    EXPECT_EQ(std::vector<std::string>(start.begin(), start.begin() + long(creation.size())), creation)
        << Joined(start);
    // Showing may report the first size; nothing else happens by itself.
    for (size_t i = creation.size(); i < start.size(); ++i)
        EXPECT_EQ(start[i].rfind("Window.Resized 320x240 canvas 200x150", 0), 0u) << start[i];
    std::vector<std::string> all = run.Trace();
    EXPECT_NE(std::find(all.begin(), all.end(), "Canvas1.Paint 200x150"), all.end()) << Joined(all);
    EXPECT_NE(std::find(all.begin(), all.end(), "Window.Activate"), all.end()) << Joined(all);
    // The application's Activate, once, when its first window became active.
    EXPECT_EQ(std::count(all.begin(), all.end(), "App.Activate"), 1) << Joined(all);

    // What the two Paint handlers drew, read back from the screen.
    EXPECT_EQ(ClientSize(window).cx, 320);
    EXPECT_EQ(ClientSize(window).cy, 240);
    EXPECT_EQ(ScreenPixel(window, 120, 95), kBlue);
    EXPECT_EQ(ScreenPixel(window, 21, 21), kBlue);
    EXPECT_EQ(ScreenPixel(window, 219, 169), kBlue);
    EXPECT_EQ(ScreenPixel(window, 270, 50), kGreen);
    EXPECT_NE(ScreenPixel(window, 120, 200), kBlue);  // below the canvas

    // Clicks: the canvas takes its clicks (coordinates its own), with the
    // contextual flag for the right button; the window gets the rest.
    struct ClickCase {
        int x, y, button;
        std::vector<std::string> lines;
    };
    const ClickCase clicks[] = {
        {70, 50, 1, {"Canvas1.MouseDown 50,30 left", "Canvas1.MouseDrag 50,30", "Canvas1.MouseUp 50,30"}},
        {150, 120, 3, {"Canvas1.MouseDown 130,100 right", "Canvas1.MouseDrag 130,100", "Canvas1.MouseUp 130,100"}},
        {280, 200, 1, {"Window.MouseDown 280,200"}},
    };
    for (const ClickCase& c : clicks) {
        size_t n = run.Trace().size();
        ASSERT_TRUE(Xdotool(Click(window, c.x, c.y, c.button))) << "xdotool";
        run.WaitForLine(c.lines.back(), 5000);
        EXPECT_EQ(run.StepLines(n), c.lines) << "click at " << c.x << "," << c.y;
    }

    // A key whose handler resizes the window: the size is applied on the next
    // loop iteration, the canvas follows by its locks and repaints, and
    // Resized reports it.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; })) << "the clicks activated the window";
    size_t n = run.Trace().size();
    PressKeys({{{VK_ADD}}});
    ASSERT_TRUE(WaitFor([&] { return ClientSize(window).cx == 400; }))
        << (run.Alive() ? "running" : "ended") << Joined(run.Trace());
    EXPECT_EQ(ClientSize(window).cy, 280);
    run.WaitForLine("Window.Resized 400x280", 5000);
    EXPECT_EQ(run.StepLines(n), (std::vector<std::string>{"Window.KeyDown +", "Window.Resized 400x280 canvas 280x190"}));
    WaitFor([&] { return ScreenPixel(window, 297, 187) == kBlue; });
    EXPECT_EQ(ScreenPixel(window, 297, 187), kBlue) << "the canvas grew with the window and painted its new part";
    EXPECT_EQ(ScreenPixel(window, 21, 21), kBlue);

    // The sizing loop: Resizing while the edge moves, then one Resized; the
    // canvas follows by its locks and paints its new part.
    n = run.Trace().size();
    size_t resizes = run.CountLines("Window.Resized ");
    PressKeys(SizeBy(VK_RIGHT, VK_RIGHT, 5));
    ASSERT_TRUE(WaitForSizingEnd(run, window, resizes)) << (run.Alive() ? "running" : "ended") << Joined(run.Trace());
    SIZE grown = ClientSize(window);
    ASSERT_GT(grown.cx, 400);
    EXPECT_EQ(grown.cy, 280);
    std::string resized = "Window.Resized " + std::to_string(grown.cx) + "x280 canvas " +
                          std::to_string(280 + grown.cx - 400) + "x190";
    std::vector<std::string> sizing = run.StepLines(n);
    ASSERT_FALSE(sizing.empty());
    EXPECT_EQ(sizing.back(), resized) << Joined(sizing);
    // Alt+Space is offered to KeyDown first, which leaves it to the system menu.
    EXPECT_EQ(sizing.front(), "Window.KeyDown  ") << Joined(sizing);
    for (size_t i = 1; i + 1 < sizing.size(); ++i) EXPECT_EQ(sizing[i], "Window.Resizing") << Joined(sizing);
    WaitFor([&] { return ScreenPixel(window, 220 + grown.cx - 320 - 2, 207) == kBlue; });
    EXPECT_EQ(ScreenPixel(window, 220 + grown.cx - 320 - 2, 207), kBlue) << "the canvas's new part";

    // Shrinking far beyond the limits, the left edge, then the top one: the
    // client stays at least 64 x 64 (the system's own smallest width of a
    // window with a caption may be wider than that).
    n = run.Trace().size();
    resizes = run.CountLines("Window.Resized ");
    PressKeys(SizeBy(VK_LEFT, VK_RIGHT, 70));
    ASSERT_TRUE(WaitForSizingEnd(run, window, resizes)) << Joined(run.Trace());
    resizes = run.CountLines("Window.Resized ");
    PressKeys(SizeBy(VK_UP, VK_DOWN, 50));
    ASSERT_TRUE(WaitForSizingEnd(run, window, resizes)) << Joined(run.Trace());
    ASSERT_TRUE(WaitFor([&] { return ClientSize(window).cy == 64; }))
        << (run.Alive() ? "running" : "ended") << Joined(run.Trace());
    RECT frame;
    GetWindowRect(window, &frame);
    const int smallest = std::max(64, GetSystemMetrics(SM_CXMINTRACK) - int((frame.right - frame.left) - ClientSize(window).cx));
    EXPECT_GE(ClientSize(window).cx, smallest);
    EXPECT_LT(ClientSize(window).cx, smallest + 8);  // a key moves the edge by 8
    run.WaitForLine("Window.Resized " + std::to_string(ClientSize(window).cx) + "x64", 5000);
    std::vector<std::string> shrink = run.StepLines(n);
    ASSERT_FALSE(shrink.empty());
    EXPECT_EQ(shrink.back().rfind("Window.Resized " + std::to_string(ClientSize(window).cx) + "x64 canvas ", 0), 0u)
        << Joined(shrink);
    EXPECT_EQ(std::count(shrink.begin(), shrink.end(), "Window.KeyDown  "), 2) << Joined(shrink);
    for (const std::string& l : shrink)
        EXPECT_TRUE(l == "Window.KeyDown  " || l == "Window.Resizing" || l.rfind("Window.Resized", 0) == 0) << l;

    // Closing from the keyboard: refused once by CancelClose, then closed.
    n = run.Trace().size();
    PressKeys(kAltF4);
    run.WaitForLine("Window.CancelClose refused", 5000);
    // F4 is offered to KeyDown first (character 203), which leaves it to the system.
    EXPECT_EQ(run.StepLines(n), (std::vector<std::string>{"Window.KeyDown \xCB", "Window.CancelClose refused"}));
    EXPECT_TRUE(IsWindow(window));
    n = run.Trace().size();
    PressKeys(kAltF4);
    DWORD code = 1;
    ASSERT_TRUE(run.WaitForExit(&code)) << Joined(run.Trace());
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(run.StepLines(n), (std::vector<std::string>{"Window.KeyDown \xCB", "Window.CancelClose allowed", "Canvas1.Close",
                                                          "Window.Close", "module: RuntimeRun returned"}))
        << Joined(run.Trace());
}

}  // namespace
