// OrvaneRouteViewer.exe end to end: the real executable started as a child
// process on the display, driven with real input through xdotool, and its
// window read back from the screen. The map it shows is compared pixel for
// pixel with the map tool's picture of the same route and settings.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/DialogDriver.h"
#include "tests/FileDropData.h"
#include "tests/PngReader.h"
#include "tests/TestFiles.h"
#include "tests/WindowTestSupport.h"

namespace {

constexpr DWORD kChildTimeoutMs = 120000;
const wchar_t kRouteFolder[] = L"C:\\Program Files\\Orvane\\Railway\\Route\\";

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring ViewerExe() { return Wide(WinePath(ORVANE_VIEWER_EXE)); }
std::wstring MapToolExe() { return Wide(WinePath(ORVANE_ROUTEMAP_EXE)); }
std::wstring SampleRoute(const wchar_t* name) { return std::wstring(kRouteFolder) + name; }

// ---- Pictures -------------------------------------------------------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, top-down
    uint32_t At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0xFFFFFFFFu : pixels[size_t(y) * width + x];
    }
};

// A rectangle of the screen as it is shown.
Picture Screen(int left, int top, int width, int height) {
    Picture p;
    if (width <= 0 || height <= 0) return p;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return p;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
    GdiFlush();
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(width) * height);
    for (uint32_t& v : p.pixels) v &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return p;
}

bool LoadBmp(const std::wstring& path, Picture& p) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(file, nullptr), got = 0;
    bytes.resize(size);
    const bool read = ReadFile(file, &bytes[0], size, &got, nullptr) && got == size;
    CloseHandle(file);
    if (!read || size < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    auto get32 = [&](size_t at) {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    };
    p.width = get32(18);
    p.height = get32(22);
    const size_t row = size_t(p.width * 3 + 3) / 4 * 4;
    if (p.width <= 0 || p.height <= 0 || bytes.size() != 54 + row * p.height) return false;
    p.pixels.resize(size_t(p.width) * p.height);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + 54;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = b + size_t(p.height - 1 - y) * row + size_t(x) * 3;
            p.pixels[size_t(y) * p.width + x] = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
        }
    return true;
}

// Writes the picture as a PPM beside the test's other files (for a failure's report).
std::wstring SavePicture(const Picture& p, const wchar_t* name) {
    const std::wstring path = FreshTempFolder(L"viewer_pictures") + L"\\" + name + L".ppm";
    std::string bytes = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    for (uint32_t v : p.pixels) {
        bytes += char(v >> 16);
        bytes += char(v >> 8);
        bytes += char(v);
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    return path;
}

std::string WinePathless(const std::wstring& path) { return std::string(path.begin(), path.end()); }

int Differences(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// The map tool's picture of the route at its defaults plus the arguments.
Picture MapToolPicture(const std::wstring& route, const std::vector<std::wstring>& more = {}) {
    Picture p;
    const std::wstring folder = FreshTempFolder(L"viewer_map");
    const std::wstring out = folder + L"\\map.bmp";
    std::wstring command = L"\"" + MapToolExe() + L"\" \"" + route + L"\" \"" + out + L"\"";
    for (const std::wstring& a : more) command += L" " + a;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(MapToolExe().c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return p;
    WaitForSingleObject(process.hProcess, kChildTimeoutMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    LoadBmp(out, p);
    return p;
}

// Every top-level window, or every child of parent, in turn.
BOOL CALLBACK VisitWindow(HWND w, LPARAM data) {
    return (*reinterpret_cast<const std::function<bool(HWND)>*>(data))(w) ? TRUE : FALSE;
}
void EachWindow(HWND parent, const std::function<bool(HWND)>& visit) {
    if (parent)
        EnumChildWindows(parent, VisitWindow, LPARAM(&visit));
    else
        EnumWindows(VisitWindow, LPARAM(&visit));
}
std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

// ---- The viewer -----------------------------------------------------------------------------

struct Child {
    std::wstring cls, text;
    RECT rect;  // in the main window's client area
};

class Viewer {
public:
    // Starts the viewer with the arguments and, unless told not to, waits
    // for its main window (of that title) and then for the viewer at rest (a
    // window that never comes to rest is not given).
    explicit Viewer(const std::wstring& arguments = L"", bool waitForWindow = true,
                    const std::wstring& title = L"OrvaneRouteViewer")
        : title_(title) {
        std::wstring command = L"\"" + ViewerExe() + L"\" " + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        const std::wstring folder = FreshTempFolder(L"viewer_run");
        if (!CreateProcessW(ViewerExe().c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &process_))
            return;
        if (!waitForWindow) return;
        WaitFor([&] { return (window_ = FindMainWindow()) != nullptr && IsWindowVisible(window_); });
        if (window_ && !WaitForIdle()) window_ = nullptr;
    }
    ~Viewer() {
        if (!process_.hProcess) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 10000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    HWND Window() const { return window_; }
    bool Running() const { return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code once the process has ended by itself within the time.
    bool Ended(DWORD* code, int timeoutMs = 15000) const {
        if (WaitForSingleObject(process_.hProcess, DWORD(timeoutMs)) != WAIT_OBJECT_0) return false;
        return GetExitCodeProcess(process_.hProcess, code) != 0;
    }

    // The top-level windows of the viewer's process of a class, with a title.
    HWND FindWindowOf(const wchar_t* cls, const std::wstring& title) const {
        HWND found = nullptr;
        EachWindow(nullptr, [&](HWND w) {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            if (process != process_.dwProcessId || ClassOf(w) != cls || !IsWindowVisible(w)) return true;
            if (!title.empty() && WindowText(w) != title) return true;
            found = w;
            return false;
        });
        return found;
    }
    HWND FindMainWindow() const { return FindWindowOf(L"TWWindow", title_); }

    // Every child window, with its place in the client area.
    std::vector<Child> Children() const {
        std::vector<Child> out;
        EachWindow(window_, [&](HWND w) {
            Child child;
            child.cls = ClassOf(w);
            child.text = WindowText(w);
            GetWindowRect(w, &child.rect);
            MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&child.rect), 2);
            out.push_back(child);
            return true;
        });
        return out;
    }
    HWND ChildOfClass(const wchar_t* cls, int left, int top) const {
        for (const Child& c : Children())
            if (c.cls == cls && c.rect.left == left && c.rect.top == top) {
                HWND found = nullptr;
                EachWindow(window_, [&](HWND w) {
                    RECT r;
                    GetWindowRect(w, &r);
                    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
                    if (ClassOf(w) != cls || r.left != left || r.top != top) return true;
                    found = w;
                    return false;
                });
                return found;
            }
        return nullptr;
    }

    POINT ClientOrigin() const {
        POINT p = {0, 0};
        ClientToScreen(window_, &p);
        return p;
    }
    RECT Client() const {
        RECT r = {};
        GetClientRect(window_, &r);
        return r;
    }
    // The canvas as shown (client (2, 0), its current size).
    Picture Canvas() const {
        const POINT o = ClientOrigin();
        const RECT c = Client();
        return Screen(o.x + 2, o.y, c.right - 4, c.bottom - 53);
    }
    // What the runtime's loop in the viewer answers through its hidden
    // timer window (kMainLoopStateMessage); -1 when it cannot be asked.
    LRESULT AskLoop(MainLoopStateQuery question) const {
        HWND timer = nullptr;
        EachWindow(nullptr, [&](HWND w) {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            if (process != process_.dwProcessId || ClassOf(w) != L"WinTimerClass") return true;
            timer = w;
            return false;
        });
        static const UINT message = RegisterWindowMessageA(kMainLoopStateMessage);
        DWORD_PTR answer = 0;
        if (!timer || !SendMessageTimeoutW(timer, message, question, 0, SMTO_ABORTIFHUNG, 5000, &answer)) return -1;
        return LRESULT(answer);
    }
    // Waits until the viewer's loop has handled everything pending and waits
    // for messages: two answers in a row that it waits with nothing queued,
    // with no idle point between them (it went to wait in between, and what
    // it painted has gone to the display).
    bool WaitForIdle(int timeoutMs = 15000) const {
        LRESULT last = -1;
        return WaitFor([&] {
            const LRESULT now = AskLoop(kAskIdleCount);
            const bool idle = now >= 0 && now == last;
            last = now;
            return idle;
        }, timeoutMs);
    }

    // xdotool on the window: the command after "xdotool" with the window's
    // screen origin for coordinates.
    bool X(const std::string& command) const { return RunUnixCommand("xdotool " + command); }
    bool Keys(const std::string& keys) const { return PressKeys(window_, keys); }
    // A drag with a button from a canvas point by (dx, dy), in small steps.
    bool Drag(int button, int x, int y, int dx, int dy) const {
        const POINT o = ClientOrigin();
        const int sx = o.x + 2 + x, sy = o.y + y;
        std::string steps;
        for (int i = 1; i <= 5; ++i)
            steps += " mousemove " + std::to_string(sx + dx * i / 5) + " " + std::to_string(sy + dy * i / 5) +
                     " sleep 0.1";
        return X("mousemove " + std::to_string(sx) + " " + std::to_string(sy) + " sleep 0.2 mousedown " +
                 std::to_string(button) + " sleep 0.2" + steps + " sleep 0.2 mouseup " + std::to_string(button));
    }

    std::wstring FieldText(int left, int top) const {
        HWND field = ChildOfClass(L"RichEdit20W", left, top);
        return field ? WindowText(field) : L"<no field>";
    }

private:
    std::wstring title_;
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr;
};

// The two edit fields' places.
constexpr int kStartDistanceLeft = 146, kStartDirectionLeft = 237, kFieldTop = 493;

// ---- Tests ----------------------------------------------------------------------------------

// The canvas until it shows the picture (a rebuild may still be under way).
bool ShowsAtLast(const Viewer& viewer, const Picture& expected) {
    return WaitFor([&] { return Differences(viewer.Canvas(), expected) == 0; }, 10000);
}

TEST(Viewer, StartsWithItsWindowAndControlsInPlace) {
    Viewer viewer;
    ASSERT_NE(viewer.Window(), nullptr);
    RECT client = viewer.Client();
    EXPECT_EQ(client.right, 660);
    EXPECT_EQ(client.bottom, 518);
    const struct {
        const wchar_t* cls;
        const wchar_t* text;  // nil: not compared
        RECT rect;            // left, top, right, bottom
    } expected[] = {
        {L"TW_CanvasPane", nullptr, {2, 0, 658, 465}},
        {L"Button", L"再描画", {2, 492, 71, 512}},
        {L"Button", L"FreeObj", {217, 468, 273, 488}},
        {L"msctls_trackbar32", nullptr, {354, 491, 658, 519}},
        {L"RichEdit20W", nullptr, {146, 493, 199, 512}},
        {L"RichEdit20W", nullptr, {237, 493, 290, 512}},
        {L"Button", L"ホームポジション", {589, 468, 658, 488}},
        {L"Button", L"Curve", {2, 468, 51, 488}},
        {L"Button", L"Pitch", {56, 468, 105, 488}},
        {L"Button", L"Limit", {110, 468, 159, 488}},
        {L"Button", L"Sta", {164, 468, 213, 488}},
    };
    const std::vector<Child> children = viewer.Children();
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.cls, e.cls + wcslen(e.cls)));
        bool found = false;
        for (const Child& c : children)
            if (c.cls == e.cls && (!e.text || c.text == e.text) && EqualRect(&c.rect, &e.rect)) found = true;
        EXPECT_TRUE(found) << e.rect.left << "," << e.rect.top;
    }
    EXPECT_EQ(viewer.FieldText(kStartDistanceLeft, kFieldTop), L"0");
    EXPECT_EQ(viewer.FieldText(kStartDirectionLeft, kFieldTop), L"0");
}

TEST(Viewer, ARouteOnTheCommandLineShowsTheMapToolsPicture) {
    const std::wstring route = SampleRoute(L"hanamizuki.csv");
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    const Picture expected = MapToolPicture(route);
    ASSERT_EQ(expected.width, 656);
    EXPECT_EQ(Differences(viewer.Canvas(), expected), 0);
}

TEST(Viewer, FileOpenThroughTheDialogShowsTheRoute) {
    Viewer viewer;
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.Keys("ctrl+o"));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = viewer.FindWindowOf(L"#32770", L"")) != nullptr; }));
    EXPECT_EQ(WindowText(dialog), L"路線ファイルを選択してください。");
    ASSERT_TRUE(EnterFileName(dialog, L"kogane.csv"));
    ASSERT_TRUE(WaitClosed(dialog));
    const Picture expected = MapToolPicture(SampleRoute(L"kogane.csv"));
    ShowsAtLast(viewer, expected);
    const Picture shown = viewer.Canvas();
    EXPECT_EQ(Differences(shown, expected), 0) << "compare " << std::string(WinePathless(SavePicture(shown, L"open_shown"))) << " with "
                                               << std::string(WinePathless(SavePicture(expected, L"open_expected")));
}

TEST(Viewer, ALeftDragMovesTheMapByTheDragDistance) {
    Viewer viewer(L"\"" + SampleRoute(L"hanamizuki.csv") + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    const Picture before = viewer.Canvas();
    ASSERT_TRUE(viewer.Drag(1, 300, 200, 30, -20));
    ASSERT_TRUE(viewer.WaitForIdle());
    const Picture after = viewer.Canvas();
    // The route moves; the path text (top rows) and the scale bar (bottom
    // right) stay where they are.
    int moved = 0, wrong = 0;
    for (int y = 25; y < before.height - 40; ++y)
        for (int x = 0; x < before.width; ++x) {
            if (before.At(x, y) == 0 || x + 30 >= after.width || y - 20 < 25) continue;
            ++moved;
            wrong += after.At(x + 30, y - 20) != before.At(x, y);
        }
    EXPECT_GT(moved, 200);
    EXPECT_EQ(wrong, 0);
    for (int x = 0; x < 300; ++x) EXPECT_EQ(after.At(x, 10), before.At(x, 10)) << x;
}

TEST(Viewer, ARightDragOfHalfTheCanvasTurnsTheStartBy90Degrees) {
    Viewer viewer(L"\"" + SampleRoute(L"hanamizuki.csv") + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.Drag(3, 100, 200, 328, 0));
    ASSERT_TRUE(viewer.WaitForIdle());
    const std::wstring angle = viewer.FieldText(kStartDirectionLeft, kFieldTop);
    EXPECT_NEAR(wcstod(angle.c_str(), nullptr), 90.0, 1e-4) << std::string(angle.begin(), angle.end());
    const Picture expected = MapToolPicture(SampleRoute(L"hanamizuki.csv"), {L"--angle", angle});
    const Picture shown = viewer.Canvas();
    EXPECT_EQ(Differences(shown, expected), 0) << "compare " << std::string(WinePathless(SavePicture(shown, L"turn_shown"))) << " with "
                                               << std::string(WinePathless(SavePicture(expected, L"turn_expected")));
}

TEST(Viewer, TheRedrawButtonAppliesATypedStartDistanceAndF5ResetsIt) {
    const std::wstring route = SampleRoute(L"hanamizuki.csv");
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    HWND field = viewer.ChildOfClass(L"RichEdit20W", kStartDistanceLeft, kFieldTop);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(viewer.Window(), kStartDistanceLeft + 20, kFieldTop + 9) +
                         " sleep 0.2 click 1 sleep 0.2 key ctrl+a"));
    ASSERT_TRUE(TypeInto(field, L"500"));
    ASSERT_TRUE(WaitFor([&] { return WindowText(field) == L"500"; }));
    // Typing changes nothing until the map is redrawn ("再描画").
    const Picture atZero = MapToolPicture(route);
    EXPECT_EQ(Differences(viewer.Canvas(), atZero), 0);
    ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(viewer.Window(), 30, 502) + " sleep 0.2 click 1"));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--start", L"500"})));
    // F5 with the focus on the button: the route read again from 0 m.
    ASSERT_TRUE(viewer.Keys("F5"));
    EXPECT_TRUE(WaitFor([&] { return WindowText(field) == L"0"; }));
    EXPECT_TRUE(ShowsAtLast(viewer, atZero));
}

// File > 路線ファイルの形式: a route is read in the layout it holds (the
// simulator's own CSV layout, the map grammar), again in the layout chosen
// (the CSV route as the published layout: its statements on lines of their
// own drop out; as the map grammar: nothing is drawn; the map read as the
// published layout: nothing is drawn), and as it holds once more when the
// choice goes back to automatic.
TEST(Viewer, TheFileMenuChoosesHowRouteFilesAreRead) {
    const struct {
        const wchar_t* route;
        std::vector<std::pair<const char*, const wchar_t*>> steps;  // keys, the layout then shown
    } cases[] = {
        {L"sakuragawa_track.csv", {{"alt+f l d", L"lines"}, {"alt+f l m", L"map"}, {"alt+f l a", L"auto"}}},
        {L"hoshimizaka.txt",
         {{"alt+f l d", L"lines"}, {"alt+f l m", L"map"}, {"alt+f l d", L"lines"}, {"alt+f l a", L"auto"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WinePathless(c.route));
        const std::wstring route = SampleRoute(c.route);
        Viewer viewer(L"\"" + route + L"\"");
        ASSERT_NE(viewer.Window(), nullptr);
        Picture shown = MapToolPicture(route);
        EXPECT_TRUE(ShowsAtLast(viewer, shown));
        // Every step changes the map (each case is a walk from one reading to another).
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.first);
            const Picture expected = MapToolPicture(route, {L"--layout", step.second});
            EXPECT_GT(Differences(shown, expected), 0);
            ASSERT_TRUE(viewer.Keys(step.first));
            EXPECT_TRUE(ShowsAtLast(viewer, expected));
            shown = expected;
        }
    }
}

// File > 画像として保存...: the picture the canvas shows, as a PNG file of
// the name given in the save dialog.
TEST(Viewer, TheCanvasIsSavedAsAPngPicture) {
    const std::wstring route = SampleRoute(L"kogane.csv");
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    const Picture expected = MapToolPicture(route);
    ASSERT_TRUE(ShowsAtLast(viewer, expected));
    const std::wstring file = FreshTempFolder(L"viewer_png") + L"\\saved map.png";
    ASSERT_TRUE(viewer.Keys("alt+f s"));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = viewer.FindWindowOf(L"#32770", L"")) != nullptr; }));
    ASSERT_TRUE(EnterFileName(dialog, file));
    ASSERT_TRUE(WaitClosed(dialog));
    Picture saved;
    ASSERT_TRUE(WaitFor([&] { return ReadPng(file, &saved.width, &saved.height, &saved.pixels); }));
    EXPECT_EQ(Differences(saved, expected), 0);
}

std::string FileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(file, &bytes[0], DWORD(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// Writes the bytes as an editor saves them: in pieces a moment apart, as a
// slow save does.
bool SaveInPieces(const std::wstring& path, const std::string& bytes, int pieces) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (int i = 0; i < pieces && ok; ++i) {
        const size_t from = bytes.size() * i / pieces, to = bytes.size() * (i + 1) / pieces;
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + from, DWORD(to - from), &written, nullptr) && written == to - from;
        FlushFileBuffers(file);
        // The pause of a slow save, shorter than the follower's quiet period:
        // part of the save, not a wait for the viewer.
        if (i + 1 < pieces) Sleep(120);
    }
    CloseHandle(file);
    return ok;
}

// The follower's quiet period (routeviewer/FileFollower.h): a change is read
// once the file has looked the same for this long.
constexpr double kFollowerQuietMs = 300;

double Milliseconds() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// The follower looks at its file on the viewer's periodic firings (its only
// periodic task). Waits for a look after the file changed, then for one
// more begun a quiet period after that look was seen (the clock is the
// follower's), then for the loop at rest: by then the follower has acted on
// the file as it is, or left it.
bool WaitForFollowerToDecide(const Viewer& viewer) {
    const LRESULT before = viewer.AskLoop(kAskPeriodicFirings);
    if (before < 0 || !WaitFor([&] { return viewer.AskLoop(kAskPeriodicFirings) > before; })) return false;
    const double seen = Milliseconds();
    LRESULT afterQuiet = -1;
    return WaitFor([&] {
        if (afterQuiet < 0 && Milliseconds() - seen > kFollowerQuietMs)
            afterQuiet = viewer.AskLoop(kAskPeriodicFirings);
        return afterQuiet >= 0 && viewer.AskLoop(kAskPeriodicFirings) > afterQuiet;
    }) && viewer.WaitForIdle();
}

// The map follows its file: saved again (slowly, in pieces), it is drawn
// anew with the start distance the user set; removed, the map and the
// program stay as they are.
TEST(Viewer, TheMapFollowsItsFileAsItIsSaved) {
    const std::wstring route = FreshTempFolder(L"viewer_follow") + L"\\line.csv";
    ASSERT_TRUE(SaveInPieces(route, FileBytes(SampleRoute(L"kogane.csv")), 1));
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(ShowsAtLast(viewer, MapToolPicture(route)));
    // A start distance typed and applied by the redraw button.
    HWND field = viewer.ChildOfClass(L"RichEdit20W", kStartDistanceLeft, kFieldTop);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(viewer.Window(), kStartDistanceLeft + 20, kFieldTop + 9) +
                         " sleep 0.2 click 1 sleep 0.2 key ctrl+a"));
    ASSERT_TRUE(TypeInto(field, L"300"));
    ASSERT_TRUE(WaitFor([&] { return WindowText(field) == L"300"; }));
    ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(viewer.Window(), 30, 502) + " sleep 0.2 click 1"));
    ASSERT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--start", L"300"})));

    ASSERT_TRUE(SaveInPieces(route, FileBytes(SampleRoute(L"hanamizuki.csv")), 4));
    const Picture saved = MapToolPicture(route, {L"--start", L"300"});
    EXPECT_TRUE(ShowsAtLast(viewer, saved));
    EXPECT_EQ(WindowText(field), L"300");

    // Removed: nothing changes, nothing is said; saved again, it is followed again.
    ASSERT_TRUE(DeleteFileW(route.c_str()));
    ASSERT_TRUE(WaitForFollowerToDecide(viewer));
    EXPECT_TRUE(viewer.Running());
    EXPECT_EQ(viewer.FindWindowOf(L"#32770", L""), nullptr);
    EXPECT_EQ(Differences(viewer.Canvas(), saved), 0);
    ASSERT_TRUE(SaveInPieces(route, FileBytes(SampleRoute(L"kogane.csv")), 2));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--start", L"300"})));
}

// A file of a route: its name in the route's folder (a folder of the name
// made first) and its bytes.
struct RouteFile {
    const wchar_t* name;
    std::string bytes;
};

bool WriteRouteFile(const std::wstring& folder, const RouteFile& f) {
    const std::wstring path = folder + L"\\" + f.name;
    const size_t slash = path.rfind(L'\\');
    CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    return SaveInPieces(path, f.bytes, 1);
}

// The map follows every file its route read besides its own (an included
// file of the simulator's CSV layout; of the map grammar, in a folder; a
// station list; the map a scenario names): saved again (slowly, in
// pieces), the route is read and drawn anew; removed, the map stays as it
// is until the file is saved again.
TEST(Viewer, TheMapFollowsEveryFileItsRouteRead) {
    const std::string map = "Simulator Map 2.02\r\n";
    const struct {
        const char* name;
        std::vector<RouteFile> files;  // the first is the route opened
        RouteFile saved;               // one of the others, saved again
    } cases[] = {
        {"an included file of the CSV layout",
         {{L"line.csv", "; line\r\nWith Track\r\n0\r\n.sta Main;\r\n.pitch 5;\r\n$Include(part.csv)\r\n"},
          {L"part.csv", "With Track\r\n200\r\n.curve 400;0\r\n700\r\n.curve 0;0\r\n900\r\n.sta East;\r\n"}},
         {L"part.csv", "With Track\r\n200\r\n.curve -250;0\r\n600\r\n.curve 0;0\r\n1100\r\n.sta West;\r\n"}},
        {"an included file of the map grammar in a folder",
         {{L"line.txt", map + "0;\r\nGradient.Begin(5);\r\nSpeedLimit.Begin(60);\r\ninclude 'parts\\part.txt';\r\n"},
          {L"parts\\part.txt", map + "200;\r\nCurve.Begin(400);\r\n700;\r\nCurve.End();\r\n"}},
         {L"parts\\part.txt", map + "200;\r\nCurve.Begin(-250);\r\n600;\r\nCurve.End();\r\nSpeedLimit.Begin(90);\r\n"}},
        {"a station list",
         {{L"line.txt", map + "Station.Load('stations.txt');\r\n0;\r\nStation['a'].Put(1, -8, 8);\r\n300;\r\n"
                              "Curve.Begin(500);\r\n800;\r\nStation['b'].Put(1, -8, 8);\r\n"},
          {L"stations.txt", "Simulator Station List 2.00\r\na, Alpha\r\nb, Bravo\r\n"}},
         {L"stations.txt", "Simulator Station List 2.00\r\na, Anchorage Harbour\r\nb, B\r\n"}},
        {"the map a scenario names",
         {{L"scenario.txt", "Simulator Scenario 2.00\r\n# follows its map\r\nRoute = map.txt\r\n"},
          {L"map.txt", map + "0;\r\nCurve.Begin(300);\r\n400;\r\nCurve.End();\r\n"}},
         {L"map.txt", map + "0;\r\nCurve.Begin(-600);\r\n900;\r\nCurve.End();\r\nGradient.Begin(-10);\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder(L"viewer_follow_read");
        for (const RouteFile& f : c.files) ASSERT_TRUE(WriteRouteFile(folder.Path(), f));
        const std::wstring route = folder.File(c.files[0].name), saved = folder.File(c.saved.name);
        const std::string first = FileBytes(saved);
        Viewer viewer(L"\"" + route + L"\"");
        ASSERT_NE(viewer.Window(), nullptr);
        const Picture before = MapToolPicture(route);
        ASSERT_TRUE(ShowsAtLast(viewer, before));

        ASSERT_TRUE(SaveInPieces(saved, c.saved.bytes, 3));
        const Picture after = MapToolPicture(route);
        EXPECT_GT(Differences(before, after), 0);
        EXPECT_TRUE(ShowsAtLast(viewer, after));

        // Removed: nothing changes; saved again, it is followed again.
        ASSERT_TRUE(DeleteFileW(saved.c_str()));
        ASSERT_TRUE(WaitForFollowerToDecide(viewer));
        EXPECT_EQ(Differences(viewer.Canvas(), after), 0);
        EXPECT_EQ(viewer.FindWindowOf(L"#32770", L""), nullptr);
        ASSERT_TRUE(SaveInPieces(saved, first, 2));
        EXPECT_TRUE(ShowsAtLast(viewer, before));
        EXPECT_TRUE(viewer.Running());
    }
}

// A scenario's title is the window's, before the viewer's name; a route
// without one gives the window the viewer's name back.
TEST(Viewer, AScenarioGivesTheWindowItsTitle) {
    const std::wstring titled = L"星見坂線 普通 星見坂→灯台岬 - OrvaneRouteViewer";
    Viewer viewer(L"\"" + SampleRoute(L"hoshimizaka_scenario.txt") + L"\"", true, titled);
    ASSERT_NE(viewer.Window(), nullptr);
    EXPECT_EQ(WindowText(viewer.Window()), titled);
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(SampleRoute(L"hoshimizaka_scenario.txt"))));
    ASSERT_TRUE(viewer.Keys("ctrl+o"));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = viewer.FindWindowOf(L"#32770", L"")) != nullptr; }));
    ASSERT_TRUE(EnterFileName(dialog, L"hoshimizaka.txt"));
    ASSERT_TRUE(WaitClosed(dialog));
    EXPECT_TRUE(WaitFor([&] { return WindowText(viewer.Window()) == L"OrvaneRouteViewer"; }))
        << WinePathless(WindowText(viewer.Window()));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(SampleRoute(L"hoshimizaka.txt"))));
}

// The number of items the file dialog's list shows; -1 without a list.
int ListedItems(HWND dialog) {
    HWND list = nullptr;
    EachWindow(dialog, [&](HWND w) {
        if (ClassOf(w) != L"SysListView32" || !IsWindowVisible(w)) return true;
        list = w;
        return false;
    });
    DWORD_PTR count = 0;
    if (!list || !SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count)) return -1;
    return int(count);
}

// The open dialog lists the route files of every layout: .csv, .rw and the
// .txt files of the map grammar (maps, scenarios, station lists), in any
// case, and no other file; its second choice of types lists every file. A
// .txt file chosen there opens as any route does.
TEST(Viewer, TheOpenDialogListsTheRouteFilesOfEveryLayout) {
    TempFolder folder(L"viewer_types");
    const std::string route = FileBytes(SampleRoute(L"kogane.csv"));
    const struct {
        const wchar_t* name;
        bool listed;  // among the route files
    } files[] = {{L"a.csv", true},  {L"b.rw", true},   {L"c.txt", true},  {L"D.TXT", true},
                 {L"e.bmp", false}, {L"f.png", false}, {L"g.dat", false}, {L"h.csv.bak", false}};
    int routes = 0, all = 0;
    for (const auto& f : files) {
        ASSERT_TRUE(SaveInPieces(folder.File(f.name), route, 1));
        routes += f.listed;
        ++all;
    }
    Viewer viewer;
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.Keys("ctrl+o"));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = viewer.FindWindowOf(L"#32770", L"")) != nullptr; }));
    // Into the folder, as a path typed and entered.
    ASSERT_TRUE(EnterFileName(dialog, folder.Path()));
    EXPECT_TRUE(WaitFor([&] { return ListedItems(dialog) == routes; })) << ListedItems(dialog);
    // The list of types, opened with a click; the next type (every file) chosen with the keys.
    HWND types = GetDlgItem(dialog, 0x470);  // cmb1
    ASSERT_NE(types, nullptr);
    RECT box = {};
    ASSERT_TRUE(GetWindowRect(types, &box));
    ASSERT_TRUE(viewer.X("mousemove " + std::to_string((box.left + box.right) / 2) + " " +
                         std::to_string((box.top + box.bottom) / 2) + " sleep 0.2 click 1 sleep 0.3 key Down sleep 0.2 key Return"));
    EXPECT_TRUE(WaitFor([&] { return ListedItems(dialog) == all; })) << ListedItems(dialog);
    // Back into the file name with a click (the list of types has the keys).
    HWND name = FileNameField(dialog);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(GetWindowRect(name, &box));
    ASSERT_TRUE(viewer.X("mousemove " + std::to_string((box.left + box.right) / 2) + " " +
                         std::to_string((box.top + box.bottom) / 2) + " sleep 0.2 click 1"));
    ASSERT_TRUE(EnterFileName(dialog, L"c.txt"));
    ASSERT_TRUE(WaitClosed(dialog));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(folder.File(L"c.txt"))));
}

// View > 勾配断面: the route's gradient profile in a window of its own, the
// map tool's profile at the window's size.
TEST(Viewer, TheProfileWindowShowsTheRoutesProfile) {
    const std::wstring route = SampleRoute(L"kogane.csv");
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(ShowsAtLast(viewer, MapToolPicture(route)));
    ASSERT_TRUE(viewer.Keys("alt+v p"));
    HWND profile = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (profile = viewer.FindWindowOf(L"TWWindow", L"勾配断面")) != nullptr; }));
    RECT client = {};
    GetClientRect(profile, &client);
    ASSERT_GT(client.right, 100);
    // The map tool's profile of the same size.
    const std::wstring folder = FreshTempFolder(L"viewer_profile");
    Picture expected;
    {
        const std::wstring size = std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom);
        const std::wstring out = folder + L"\\profile.bmp";
        std::wstring command = L"\"" + MapToolExe() + L"\" \"" + route + L"\" \"" + folder + L"\\map.bmp\" --size " + size +
                               L" --profile \"" + out + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(MapToolExe().c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.c_str(), &startup, &process));
        WaitForSingleObject(process.hProcess, kChildTimeoutMs);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        ASSERT_TRUE(LoadBmp(out, expected));
    }
    POINT origin = {0, 0};
    ClientToScreen(profile, &origin);
    EXPECT_TRUE(WaitFor([&] {
        return Differences(Screen(origin.x, origin.y, client.right, client.bottom), expected) == 0;
    }, 10000));
}

// F9: the route's problems in a window of their own; a click on one sets the
// start distance to its line's distance and draws the map from there.
TEST(Viewer, TheProblemsWindowJumpsToAProblemsLine) {
    const std::wstring route = FreshTempFolder(L"viewer_problems") + L"\\odd.csv";
    ASSERT_TRUE(SaveInPieces(route, "0,.sta A;\r\n300,.curve 600;0\r\n700,.pitch\r\n1200,.curve abc;0\r\n1500,.sta B;\r\n", 1));
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(ShowsAtLast(viewer, MapToolPicture(route)));
    ASSERT_TRUE(viewer.Keys("F9"));
    HWND problems = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (problems = viewer.FindWindowOf(L"TWWindow", L"問題の一覧")) != nullptr; }));
    POINT origin = {0, 0};
    ClientToScreen(problems, &origin);
    // Two rows of text, 16 pixels each: "line 3: no argument: ..." and "line 4: not a number: ...".
    auto inked = [&](int row) {
        const Picture p = Screen(origin.x, origin.y + row * 16, 300, 16);
        int dark = 0;
        for (uint32_t v : p.pixels) dark += v == 0;
        return dark;
    };
    ASSERT_TRUE(WaitFor([&] { return inked(0) > 20 && inked(1) > 20; }));
    EXPECT_EQ(inked(2), 0) << "two problems, two rows";
    ASSERT_TRUE(viewer.X("mousemove " + std::to_string(origin.x + 40) + " " + std::to_string(origin.y + 16 + 8) +
                         " sleep 0.2 click 1"));
    HWND field = viewer.ChildOfClass(L"RichEdit20W", kStartDistanceLeft, kFieldTop);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(WaitFor([&] { return WindowText(field) == L"1200"; }));
    // Closed, the list uncovers the map drawn from the problem's distance.
    ASSERT_TRUE(PressKeys(problems, "alt+F4"));
    ASSERT_TRUE(WaitFor([&] { return viewer.FindWindowOf(L"TWWindow", L"問題の一覧") == nullptr; }));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--start", L"1200"})));
    EXPECT_TRUE(viewer.Running());
}

// A long list scrolls with the wheel: after a notch towards you the top row
// is the fourth problem, and a click on it jumps to that problem's line.
TEST(Viewer, TheProblemsWindowScrollsWithTheWheel) {
    std::string text;
    for (int i = 1; i <= 40; ++i) text += std::to_string(i * 100) + ",.curve x" + std::to_string(i) + ";0\r\n";
    const std::wstring route = FreshTempFolder(L"viewer_problems") + L"\\many.csv";
    ASSERT_TRUE(SaveInPieces(route, text, 1));
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.Keys("F9"));
    HWND problems = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (problems = viewer.FindWindowOf(L"TWWindow", L"問題の一覧")) != nullptr; }));
    POINT origin = {0, 0};
    ClientToScreen(problems, &origin);
    ASSERT_TRUE(WaitFor([&] {
        const Picture now = Screen(origin.x, origin.y, 300, 16);
        int dark = 0;
        for (uint32_t v : now.pixels) dark += v == 0;
        return dark > 20;
    }));
    const Picture top = Screen(origin.x, origin.y, 300, 16);
    ASSERT_TRUE(viewer.X("mousemove " + std::to_string(origin.x + 60) + " " + std::to_string(origin.y + 40) +
                         " sleep 0.2 click 5"));
    ASSERT_TRUE(WaitFor([&] { return Differences(Screen(origin.x, origin.y, 300, 16), top) > 0; }));
    ASSERT_TRUE(viewer.X("mousemove " + std::to_string(origin.x + 40) + " " + std::to_string(origin.y + 8) +
                         " sleep 0.2 click 1"));
    HWND field = viewer.ChildOfClass(L"RichEdit20W", kStartDistanceLeft, kFieldTop);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(WaitFor([&] { return WindowText(field) == L"400"; }));
}

// A route of ASCII stations written to a folder of its own: stations at
// 200, 1500.7 (labelled 1500), 2400 and 3500, curves between them.
std::wstring StationRoute() {
    const std::wstring path = FreshTempFolder(L"viewer_stations") + L"\\stations.csv";
    const std::string text =
        "0,.pitch 5;,.limit 60;\r\n200,.sta Alpha;\r\n600,.curve 400;\r\n1500.7,.sta Bravo;\r\n"
        "1900,.curve -250;\r\n2400,.sta Charlie;\r\n2900,.curve 0;\r\n3500,.sta Delta;\r\n";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    return path;
}

// Page Down and Page Up step from station to station: the start distance
// becomes the station's distance as its label shows it, and the map is the
// map tool's from that distance (the station drawn at the start point);
// past the last station Page Down changes nothing, before the first Page Up
// goes back to 0.
TEST(Viewer, PageDownAndPageUpJumpFromStationToStation) {
    const std::wstring route = StationRoute();
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    const struct {
        const char* key;
        const wchar_t* start;
    } steps[] = {
        {"Next", L"200"},  {"Next", L"1500"}, {"Next", L"2400"}, {"Next", L"3500"}, {"Next", L"3500"},
        {"Prior", L"2400"}, {"Prior", L"1500"}, {"Prior", L"200"}, {"Prior", L"0"},  {"Prior", L"0"},
    };
    std::wstring last;
    Picture expected;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + WinePathless(step.start));
        ASSERT_TRUE(viewer.Keys(step.key));
        EXPECT_TRUE(WaitFor([&] { return viewer.FieldText(kStartDistanceLeft, kFieldTop) == step.start; }))
            << WinePathless(viewer.FieldText(kStartDistanceLeft, kFieldTop));
        if (last != step.start) expected = MapToolPicture(route, {L"--start", step.start});
        last = step.start;
        EXPECT_TRUE(ShowsAtLast(viewer, expected));
    }
}

// The help tag the viewer shows (a visible tooltip of its process), or "".
std::wstring TagShown(const Viewer& viewer) {
    HWND tip = viewer.FindWindowOf(L"tooltips_class32", L"");
    return tip ? WindowText(tip) : L"";
}

// Resting the pointer on the drawn track shows a help tag with the distance
// of the nearest track point and the radius and gradient in effect there,
// also at each station's mark after a jump to it (the station then lies at
// the start point); moving off the track takes the tag away.
TEST(Viewer, ThePointerOnTheTrackShowsItsDistanceRadiusAndGradient) {
    const std::wstring route = StationRoute();
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    const struct {
        const char* key;  // nil: none
        const wchar_t* start;
        int x, y;         // on the track, in the canvas: 0.1 pixels per metre from the start point (50, 259)
        const wchar_t* tag;
    } steps[] = {
        {nullptr, L"0", 80, 259, L"距離 300 m\r\n直線\r\n勾配 5 ‰"},
        {nullptr, L"0", 83, 263, L"距離 330 m\r\n直線\r\n勾配 5 ‰"},  // 4 pixels beside it
        {"Next", L"200", 50, 259, L"距離 200 m\r\n直線\r\n勾配 5 ‰"},
        {"Next", L"1500", 50, 259, L"距離 1500 m\r\n半径 400 m\r\n勾配 5 ‰"},
        {"Next", L"2400", 50, 259, L"距離 2400 m\r\n半径 -250 m\r\n勾配 5 ‰"},
        {"Next", L"3500", 50, 259, L"距離 3500 m\r\n直線\r\n勾配 5 ‰"},
    };
    auto at = [&](int x, int y) { return ScreenAt(viewer.Window(), 2 + x, y); };
    for (const auto& step : steps) {
        SCOPED_TRACE(WinePathless(step.tag));
        if (step.key) {
            ASSERT_TRUE(viewer.Keys(step.key));
        }
        ASSERT_TRUE(WaitFor([&] { return viewer.FieldText(kStartDistanceLeft, kFieldTop) == step.start; }));
        ASSERT_TRUE(viewer.WaitForIdle());
        // Onto the point from a pixel beside it, and resting there.
        ASSERT_TRUE(viewer.X("mousemove " + at(step.x, step.y + 1) + " sleep 0.1 mousemove " + at(step.x, step.y)));
        EXPECT_TRUE(WaitFor([&] { return TagShown(viewer) == step.tag; })) << WinePathless(TagShown(viewer));
        // Off the track: 30 pixels above it there is none.
        ASSERT_TRUE(viewer.X("mousemove " + at(step.x, step.y - 30)));
        EXPECT_TRUE(WaitFor([&] { return TagShown(viewer).empty(); })) << WinePathless(TagShown(viewer));
    }
}

// The trackbar's position, asked of the control itself.
int SliderPosition(const Viewer& viewer) {
    HWND slider = viewer.ChildOfClass(L"msctls_trackbar32", 354, 491);
    return slider ? int(SendMessageW(slider, TBM_GETPOS, 0, 0)) : -9999;
}

// Page Down typed into an edit field or the slider keeps its meaning there:
// the field keeps its text and the slider moves by its page step; the start
// distance does not jump.
TEST(Viewer, PageKeysInTheFieldsAndTheSliderStayThere) {
    const std::wstring route = StationRoute();
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    // The angle field: the key goes to the field.
    ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(viewer.Window(), kStartDirectionLeft + 20, kFieldTop + 9) +
                         " sleep 0.2 click 1 sleep 0.3 key Next"));
    ASSERT_TRUE(viewer.WaitForIdle());
    EXPECT_EQ(viewer.FieldText(kStartDistanceLeft, kFieldTop), L"0");
    EXPECT_EQ(viewer.FieldText(kStartDirectionLeft, kFieldTop), L"0");
    // The slider: a click on its far right end pages it up, then Page Down
    // moves it by its page step (20) and redraws at that scale.
    ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(viewer.Window(), 650, 505) +
                         " sleep 0.2 click 1"));
    ASSERT_TRUE(viewer.WaitForIdle());
    const int before = SliderPosition(viewer);
    ASSERT_GT(before, -200);
    ASSERT_TRUE(viewer.X("key Next"));
    EXPECT_TRUE(WaitFor([&] { return SliderPosition(viewer) != before; }));
    const int after = SliderPosition(viewer);
    EXPECT_EQ(std::abs(after - before), 20) << before << " -> " << after;
    ASSERT_TRUE(viewer.WaitForIdle());
    EXPECT_EQ(viewer.FieldText(kStartDistanceLeft, kFieldTop), L"0");
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--scale", std::to_wstring(after)})));
}

// View > 駅へ移動 lists the stations in the route's order; choosing the
// third jumps to it as Page Down would.
TEST(Viewer, TheViewMenuListsTheStationsAndJumpsToTheChosenOne) {
    const std::wstring route = StationRoute();
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.Keys("alt+v s Down Down Return"));
    EXPECT_TRUE(WaitFor([&] { return viewer.FieldText(kStartDistanceLeft, kFieldTop) == L"2400"; }))
        << WinePathless(viewer.FieldText(kStartDistanceLeft, kFieldTop));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--start", L"2400"})));
    // Another route: the list is made again from its stations (the first
    // one of hanamizuki.csv is at 0, its second at 500).
    ASSERT_TRUE(viewer.Keys("ctrl+o"));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = viewer.FindWindowOf(L"#32770", L"")) != nullptr; }));
    ASSERT_TRUE(EnterFileName(dialog, L"hanamizuki.csv"));
    ASSERT_TRUE(WaitClosed(dialog));
    ASSERT_TRUE(viewer.WaitForIdle());
    ASSERT_TRUE(viewer.Keys("alt+v s Down Return"));
    EXPECT_TRUE(WaitFor([&] { return viewer.FieldText(kStartDistanceLeft, kFieldTop) == L"500"; }))
        << WinePathless(viewer.FieldText(kStartDistanceLeft, kFieldTop));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(SampleRoute(L"hanamizuki.csv"), {L"--start", L"500"})));
}

// Ctrl+0 (View > 全体を表示) fits the whole drawn track to the canvas as the
// map tool's --fit does, whatever the scroll offsets and the slider were;
// from a later start distance only the track drawn from there is fitted.
TEST(Viewer, CtrlZeroFitsTheWholeRouteAsTheMapToolsFit) {
    const std::wstring route = SampleRoute(L"kogane.csv");
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    const Picture fitted = MapToolPicture(route, {L"--fit"});
    ASSERT_GT(Differences(fitted, MapToolPicture(route)), 0);
    ASSERT_TRUE(viewer.Drag(1, 300, 200, 40, 30));
    ASSERT_TRUE(viewer.WaitForIdle());
    ASSERT_TRUE(viewer.Keys("ctrl+0"));
    EXPECT_TRUE(ShowsAtLast(viewer, fitted));
    // The label follows the slider.
    const int value = SliderPosition(viewer);
    HWND label = nullptr;
    for (const Child& c : viewer.Children())
        if (c.rect.left == 302 && c.rect.top == 491) label = viewer.ChildOfClass(c.cls.c_str(), 302, 491);
    ASSERT_NE(label, nullptr);
    wchar_t expectedLabel[64];
    swprintf(expectedLabel, 64, L"倍率: %.2f", std::pow(10.0, value / 100.0 + 1));
    EXPECT_EQ(WindowText(label), expectedLabel);
    // Page Down to 800 m, then Ctrl+0 again.
    ASSERT_TRUE(viewer.Keys("Next"));
    EXPECT_TRUE(WaitFor([&] { return viewer.FieldText(kStartDistanceLeft, kFieldTop) == L"800"; }));
    ASSERT_TRUE(viewer.Keys("ctrl+0"));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--fit", L"--start", L"800"})));
}

// The scale label as the slider's value sets it.
std::wstring ScaleLabelFor(int value) {
    wchar_t text[64];
    swprintf(text, 64, L"倍率: %.2f", std::pow(10.0, value / 100.0 + 1));
    return text;
}
std::wstring ScaleLabelShown(const Viewer& viewer) {
    for (const Child& c : viewer.Children())
        if (c.rect.left == 302 && c.rect.top == 491) return c.text;
    return L"<no label>";
}

// The wheel turned over the canvas: a notch away from the user is ten
// slider steps closer, one towards the user ten steps farther, and the route
// point under the pointer stays under it (the start point moves); the map is
// the map tool's at that scale and start point. Over the window's bare
// background the wheel changes nothing.
TEST(Viewer, TheWheelOverTheCanvasZoomsAboutThePointer) {
    const std::wstring route = SampleRoute(L"hanamizuki.csv");
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    const struct {
        int button;     // 4 away from the user, 5 towards
        int x, y;       // in the canvas; y beyond it: the window's background
        int value;      // the slider afterwards
    } steps[] = {
        {4, 300, 200, -90}, {4, 120, 330, -80}, {5, 500, 100, -90}, {5, 40, 40, -100}, {4, 400, 475, -100},
    };
    int value = -100;
    long startX = 50, startY = 259;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.button) + " at " + std::to_string(step.x) + "," + std::to_string(step.y));
        ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(viewer.Window(), 2 + step.x, step.y) +
                             " sleep 0.3 click " + std::to_string(step.button) + " sleep 0.3"));
        if (step.value != value) {
            const double ratio = std::pow(10.0, step.value / 100.0) / std::pow(10.0, value / 100.0);
            startX = std::lround(step.x - ratio * (step.x - startX));
            startY = std::lround(step.y - ratio * (step.y - startY));
            value = step.value;
        }
        EXPECT_TRUE(WaitFor([&] { return SliderPosition(viewer) == value; })) << SliderPosition(viewer);
        ASSERT_TRUE(viewer.WaitForIdle());
        EXPECT_EQ(ScaleLabelShown(viewer), ScaleLabelFor(value));
        const Picture expected = MapToolPicture(
            route, {L"--scale", std::to_wstring(value), L"--origin", std::to_wstring(startX) + L"," + std::to_wstring(startY)});
        ASSERT_EQ(expected.width, 656);
        const Picture shown = viewer.Canvas();
        EXPECT_EQ(Differences(shown, expected), 0)
            << "compare " << WinePathless(SavePicture(shown, L"wheel_shown")) << " with "
            << WinePathless(SavePicture(expected, L"wheel_expected"));
    }
}

// A drag that lets go after a few looks at the pointer.
class LetGo : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override { return ++looks_ > 10 ? DRAGDROP_S_DROP : S_OK; }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    int looks_ = 0;
};

// A drag of one file with its own OLE apartment.
struct DragJob {
    std::wstring path;
    HRESULT result;
};
DWORD WINAPI DragOnThread(void* context) {
    auto* job = static_cast<DragJob*>(context);
    OleInitialize(nullptr);
    FileData files({job->path});
    LetGo letGo;
    DWORD effect = 0;
    job->result = DoDragDrop(&files, &letGo, DROPEFFECT_COPY, &effect);
    OleUninitialize();
    return 0;
}

// A route file dragged from another program and dropped on the map opens
// as File > Open opens it (the map tool's picture of the route), whatever its
// layout.
TEST(Viewer, ARouteFileDroppedOnTheWindowOpensAsFileOpenDoes) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    Viewer viewer;
    ASSERT_NE(viewer.Window(), nullptr);
    const POINT o = viewer.ClientOrigin();
    // Route files of every layout, one after the other: the last one shown stays.
    Picture expected;
    for (const wchar_t* name : {L"hoshimizaka.txt", L"sakuragawa.rw", L"kogane.csv"}) {
        SCOPED_TRACE(WinePathless(name));
        const std::wstring route = SampleRoute(name);
        SetCursorPos(o.x + 300, o.y + 200);
        FileData data({route});
        LetGo source;
        DWORD effect = 0;
        EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
        EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
        expected = MapToolPicture(route);
        EXPECT_TRUE(ShowsAtLast(viewer, expected));
    }
    OleUninitialize();
    // A file that cannot be read is reported, as File > Open reports it, and
    // the map stays. (The drop waits for the report: it runs on a thread.)
    const std::wstring missing = std::wstring(kRouteFolder) + L"nowhere.csv";
    DragJob job{missing, E_FAIL};
    HANDLE dragger = CreateThread(nullptr, 0, DragOnThread, &job, 0, nullptr);
    ASSERT_NE(dragger, nullptr);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = viewer.FindWindowOf(L"#32770", L"")) != nullptr; }));
    std::wstring texts;
    EachWindow(box, [&](HWND w) {
        texts += WindowText(w) + L"|";
        return true;
    });
    EXPECT_NE(texts.find(L"路線ファイルを開けませんでした。\r\n" + missing), std::wstring::npos)
        << WinePathless(texts);
    ASSERT_TRUE(PressKeys(box, "Return"));
    ASSERT_TRUE(WaitClosed(box));
    EXPECT_EQ(WaitForSingleObject(dragger, 30000), WAIT_OBJECT_0);
    CloseHandle(dragger);
    EXPECT_EQ(job.result, DRAGDROP_S_DROP);
    ASSERT_TRUE(viewer.WaitForIdle());
    EXPECT_EQ(Differences(viewer.Canvas(), expected), 0);
    EXPECT_TRUE(viewer.Running());
}

TEST(Viewer, F5BeforeAnyRouteKeepsTheViewerRunning) {
    Viewer viewer;
    ASSERT_NE(viewer.Window(), nullptr);
    const Picture before = viewer.Canvas();
    ASSERT_TRUE(viewer.Keys("F5"));
    ASSERT_TRUE(viewer.WaitForIdle());
    EXPECT_TRUE(viewer.Running());
    EXPECT_NE(viewer.FindMainWindow(), nullptr);
    EXPECT_EQ(Differences(viewer.Canvas(), before), 0);
}

TEST(Viewer, ASliderStepRedrawsAtTheNewScale) {
    const std::wstring route = SampleRoute(L"hanamizuki.csv");
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    // A click on the slider's track left of the thumb: one page (20) down;
    // then the right arrow: one line (1) up.
    ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(viewer.Window(), 370, 505) +
                         " sleep 0.2 click 1"));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--scale", L"-120"})));
    ASSERT_TRUE(viewer.Keys("Right"));
    EXPECT_TRUE(ShowsAtLast(viewer, MapToolPicture(route, {L"--scale", L"-119"})));
    // The magnification label: ten times the drawing scale, two decimals.
    HWND label = nullptr;
    for (const Child& c : viewer.Children())
        if (c.rect.left == 302 && c.rect.top == 491) label = viewer.ChildOfClass(c.cls.c_str(), 302, 491);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(WindowText(label), L"倍率: 0.65");
}

TEST(Viewer, ResizingRedrawsAtTheNewSize) {
    const std::wstring route = SampleRoute(L"hanamizuki.csv");
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    const Picture before = viewer.Canvas();
    // Sized from the keyboard through the window menu, as without a mouse:
    // the first arrow picks the edge, every further one moves it.
    std::string wider = "alt+space s", taller = "alt+space s";
    for (int i = 0; i < 18; ++i) wider += " Right";
    for (int i = 0; i < 8; ++i) taller += " Down";
    ASSERT_TRUE(viewer.Keys(wider + " Return"));
    ASSERT_TRUE(WaitFor([&] { return viewer.Client().right > 660; }));
    ASSERT_TRUE(viewer.Keys(taller + " Return"));
    ASSERT_TRUE(WaitFor([&] { return viewer.Client().bottom > 518; }));
    ASSERT_TRUE(viewer.WaitForIdle());
    const RECT client = viewer.Client();
    const Picture after = viewer.Canvas();
    // The canvas follows every edge: only it grows.
    ASSERT_EQ(after.width, client.right - 4);
    ASSERT_EQ(after.height, client.bottom - 53);
    ASSERT_NE(viewer.ChildOfClass(L"Button", 589 + (client.right - 660), 468 + (client.bottom - 518)), nullptr);
    ASSERT_NE(viewer.ChildOfClass(L"Button", 2, 492 + (client.bottom - 518)), nullptr);
    // The same map from the same start point, on the larger picture; the
    // scale bar moved to the new lower right corner.
    int wrong = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < before.width; ++x) wrong += after.At(x, y) != before.At(x, y);
    EXPECT_EQ(wrong, 0);
    int barOld = 0, barNew = 0;
    for (int x = 0; x < after.width; ++x) {
        barOld += after.At(x, 465 - 5) == 0xFFC000;
        barNew += after.At(x, after.height - 5) == 0xFFC000;
    }
    EXPECT_EQ(barOld, 0);
    EXPECT_GE(barNew, 100);
    EXPECT_EQ(after.At(after.width - 5, after.height - 5), 0xFFC000u);
}

TEST(Viewer, TheAboutWindowShowsTheVersionAndClosesOnAClick) {
    Viewer viewer;
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.Keys("alt+h"));
    ASSERT_TRUE(viewer.Keys("a"));
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (about = viewer.FindWindowOf(L"TWWindow", L"名称未設定")) != nullptr; }));
    RECT r;
    GetClientRect(about, &r);
    EXPECT_EQ(r.right, 271);
    EXPECT_EQ(r.bottom, 96);
    std::wstring texts;
    EachWindow(about, [&](HWND w) {
        texts += WindowText(w) + L"|";
        return true;
    });
    EXPECT_NE(texts.find(L"OrvaneRouteViewer\r\nVersion 1.0.0.0|"), std::wstring::npos)
        << std::string(texts.begin(), texts.end());
    ASSERT_TRUE(viewer.X("mousemove " + ScreenAt(about, 150, 90) + " sleep 0.2 click 1"));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(about) || !IsWindowVisible(about); }));
    EXPECT_TRUE(viewer.Running());
}

TEST(Viewer, AnUnreadableRouteIsReportedAndChangesNothing) {
    const std::wstring missing = std::wstring(kRouteFolder) + L"nowhere.csv";
    Viewer viewer(L"\"" + missing + L"\"", false);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = viewer.FindWindowOf(L"#32770", L"")) != nullptr; }));
    std::wstring texts;
    EachWindow(box, [&](HWND w) {
        texts += WindowText(w) + L"|";
        return true;
    });
    EXPECT_NE(texts.find(L"路線ファイルを開けませんでした。\r\n" + missing), std::wstring::npos)
        << std::string(texts.begin(), texts.end());
    ASSERT_TRUE(PressKeys(box, "Return"));
    ASSERT_TRUE(WaitClosed(box));
    // The main window opens with nothing loaded.
    EXPECT_TRUE(WaitFor([&] { return viewer.FindMainWindow() != nullptr; }));
    EXPECT_TRUE(viewer.Running());
}

// A route long enough that its rebuild takes a while.
std::wstring LongRoute() {
    const std::wstring folder = FreshTempFolder(L"viewer_long");
    const std::wstring route = folder + L"\\long.csv";
    std::string text;
    for (int i = 0; i < 30000; ++i) {
        text += std::to_string(i * 25) + ",.curve " + std::to_string(i % 7 == 0 ? 0 : 300 + i % 900) + ";0";
        if (i % 5 == 0) text += ",.pitch " + std::to_string(i % 40 - 20);
        if (i % 11 == 0) text += ",.limit " + std::to_string(40 + i % 60) + ";";
        text += "\r\n";
    }
    HANDLE file = CreateFileW(route.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    return written == text.size() ? route : std::wstring();
}

// Input arriving all through long rebuilds: the viewer keeps up and ends
// cleanly.
TEST(Viewer, InputDuringALongRebuildEndsWell) {
    const std::wstring route = LongRoute();
    ASSERT_FALSE(route.empty());
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.Keys("F5"));
    ASSERT_TRUE(viewer.Drag(1, 300, 200, 40, 10));
    ASSERT_TRUE(viewer.Keys("F5"));
    ASSERT_TRUE(viewer.Drag(3, 300, 200, 60, 0));
    ASSERT_TRUE(viewer.Keys("alt+F4"));
    DWORD code = 1;
    ASSERT_TRUE(viewer.Ended(&code, 120000));
    EXPECT_EQ(code, 0u);
}

// Requests made while a long route is still being drawn are all carried
// out in turn: the last picture is the one the final controls ask for.
TEST(Viewer, TheLastRequestDuringALongRebuildWins) {
    const std::wstring route = LongRoute();
    ASSERT_FALSE(route.empty());
    Viewer viewer(L"\"" + route + L"\"");
    ASSERT_NE(viewer.Window(), nullptr);
    ASSERT_TRUE(viewer.Keys("F5"));
    ASSERT_TRUE(viewer.Drag(3, 100, 200, 328, 0));
    ASSERT_TRUE(viewer.Keys("F5"));
    std::wstring angle;
    EXPECT_TRUE(WaitFor([&] {
        angle = viewer.FieldText(kStartDirectionLeft, kFieldTop);
        return angle != L"0";
    }, 120000));
    EXPECT_NEAR(wcstod(angle.c_str(), nullptr), 90.0, 1e-4) << std::string(angle.begin(), angle.end());
    const Picture expected = MapToolPicture(route, {L"--angle", angle});
    ASSERT_EQ(expected.width, 656);
    EXPECT_TRUE(WaitFor([&] { return Differences(viewer.Canvas(), expected) == 0; }, 120000));
    EXPECT_EQ(viewer.FieldText(kStartDistanceLeft, kFieldTop), L"0");
    ASSERT_TRUE(viewer.Keys("alt+F4"));
    DWORD code = 1;
    ASSERT_TRUE(viewer.Ended(&code, 120000));
    EXPECT_EQ(code, 0u);
}

TEST(Viewer, ClosingTheWindowOrQuittingEndsWithExitCodeZero) {
    for (const char* keys : {"alt+F4", "ctrl+q"}) {
        SCOPED_TRACE(keys);
        Viewer viewer;
        ASSERT_NE(viewer.Window(), nullptr);
        ASSERT_TRUE(viewer.Keys(keys));
        DWORD code = 1;
        ASSERT_TRUE(viewer.Ended(&code));
        EXPECT_EQ(code, 0u);
    }
}

}  // namespace
