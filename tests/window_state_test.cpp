// Window members that act on the display: the window's SetFocus and
// Control (Index), activation giving the remembered focus back, the cursor
// (the application's, else the control's or window's under the pointer),
// FullScreen, a double click, and the modal run. Windows and canvases are
// built as compiled module code builds them; the activations, pointer moves,
// clicks and keys are real input on the display (xdotool), so the program
// runs alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/application.h"
#include "objects/intrinsicInterfaces.h"
#include "orvane/exports.h"
#include "startup/ProcessState.h"
#include "startup/RuntimeMain.h"
#include "startup/Win32Owners.h"
#include "tests/TestSupport.h"
#include "tests/WindowTestSupport.h"
#include "ui/Canvas.h"
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/Focus.h"
#include "ui/MouseCursor.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"
#include "ui/window.h"

extern "C" void windowFullScreenSetter(ObjectHeader* window, int32_t, int32_t value);

namespace {

std::vector<std::string> gEvents;
void Record(const std::string& e) { gEvents.push_back(e); }
std::string NameOf(ObjectHeader* o) { return StringText(o->classPtr->name); }
std::string Point(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

// Canvas property indexes (Control 0-6, RectControl 7-24, Canvas 25-29).
enum { kVisible = 11, kLeft = 12, kTop = 13, kWidth = 14, kHeight = 15, kEnabled = 16, kAcceptFocus = 27 };
// Canvas event indexes.
enum { kPaintAt = 7, kGotFocusAt = 8, kLostFocusAt = 9, kKeyDownAt = 10, kMouseDownAt = 11, kMouseUpAt = 13 };

// Each canvas class is laid out at its own place: 100 x 80, the n-th made at x = 20 + 120 n.
std::map<std::string, int> gPlace;
bool gHideInActivate = false;

void __cdecl CanvasLayout(ObjectHeader* c) {
    Packed()
        .Int(kLeft, 20 + 120 * gPlace[NameOf(c)]).Int(kTop, 20).Int(kWidth, 100).Int(kHeight, 80)
        .Bool(kVisible, true).Bool(kEnabled, true).Bool(kAcceptFocus, true)
        .SetOn(c);
}
void __cdecl CanvasSetWindow(ObjectHeader*, ObjectHeader*) {}
int32_t __cdecl CanvasIndex(ObjectHeader*) { return -1; }
void __cdecl CanvasPaint(ObjectHeader*, ObjectHeader* g) {
    graphicsForeColorSetter(g, 0, 0x0000FF);
    RuntimeGraphicsFillRect(g, 0, 0, 100, 80);
}
void __cdecl CanvasGotFocus(ObjectHeader* c) { Record(NameOf(c) + ".GotFocus"); }
void __cdecl CanvasLostFocus(ObjectHeader* c) { Record(NameOf(c) + ".LostFocus"); }
bool __cdecl CanvasKeyDown(ObjectHeader* c, StringValue* key) {
    Record(NameOf(c) + ".KeyDown " + std::string(StringText(key), size_t(StringLength(key))));
    return true;
}
bool __cdecl CanvasMouseDown(ObjectHeader* c, int32_t x, int32_t y) {
    Record(NameOf(c) + ".MouseDown" + Point(x, y));
    return true;
}
void __cdecl CanvasMouseUp(ObjectHeader* c, int32_t x, int32_t y) { Record(NameOf(c) + ".MouseUp" + Point(x, y)); }

ClassRecord* CanvasClass(const std::string& name) {
    static std::map<std::string, ClassRecord*> made;
    ClassRecord*& c = made[name];
    if (c) return c;
    c = ModuleSubclass(CanvasDefinition(), name.c_str(), 8, 1);
    MethodEntry* table = RuntimeNewVtable(4);
    table[0] = {nullptr, nullptr};
    table[1] = {reinterpret_cast<void*>(&CanvasLayout), StringMakeC("_Layout")};
    table[2] = {reinterpret_cast<void*>(&CanvasSetWindow), StringMakeC("_SetWindow")};
    table[3] = {reinterpret_cast<void*>(&CanvasIndex), StringMakeC("_Index")};
    ClassInterfaces(c)[0] = InterfaceEntry{ClassOfDefinition(PaneChildDefinition()), 4, table};
    auto set = [&](int at, void* f) { c->events[at].function = f; };
    set(kPaintAt, reinterpret_cast<void*>(&CanvasPaint));
    set(kGotFocusAt, reinterpret_cast<void*>(&CanvasGotFocus));
    set(kLostFocusAt, reinterpret_cast<void*>(&CanvasLostFocus));
    set(kKeyDownAt, reinterpret_cast<void*>(&CanvasKeyDown));
    set(kMouseDownAt, reinterpret_cast<void*>(&CanvasMouseDown));
    set(kMouseUpAt, reinterpret_cast<void*>(&CanvasMouseUp));
    return c;
}

// ---- Windows -------------------------------------------------------------------------------

enum { kWinVisible = 0, kWinLeft = 1, kWinTop = 2, kWinWidth = 3, kWinHeight = 4, kWinTitle = 6, kWinFullScreen = 7,
       kWinHasBackColor = 17 };

struct WindowSetup {
    int left = 200, top = 150;
    std::vector<std::string> canvases;
    bool fullScreen = false;
};
std::map<std::string, WindowSetup> gWindowSetups;  // by window class name

void __cdecl WinLayout(ObjectHeader* w) {
    const WindowSetup& s = gWindowSetups[NameOf(w)];
    Packed()
        .Bool(kWinVisible, true).Int(kWinLeft, s.left).Int(kWinTop, s.top).Int(kWinWidth, 360).Int(kWinHeight, 200)
        .Text(kWinTitle, NameOf(w)).Bool(kWinFullScreen, s.fullScreen).Bool(kWinHasBackColor, true)
        .SetOn(w);
    AsWindow(w)->backColor = 0xFF00FF;
}
void __cdecl WinCreateControls(ObjectHeader* w) {
    int n = 0;
    for (const std::string& name : gWindowSetups[NameOf(w)].canvases) {
        gPlace[name] = n++;
        ObjectHandle c = ObjectHandle::Adopt(WindowAllocateObject(w, CanvasClass(name)));
        WindowAddControl(w, c.Get());
    }
}
void __cdecl WinActivate(ObjectHeader* w) {
    Record(NameOf(w) + ".Activate");
    if (gHideInActivate) RuntimeHideWindow(w);
}
void __cdecl WinPaint(ObjectHeader* w, ObjectHeader*) {
    if (gHideInActivate) RuntimeHideWindow(w);
}
void __cdecl WinDeactivate(ObjectHeader* w) { Record(NameOf(w) + ".Deactivate"); }
bool __cdecl WinKeyDown(ObjectHeader* w, StringValue* key) {
    Record(NameOf(w) + ".KeyDown " + std::string(StringText(key), size_t(StringLength(key))));
    return true;
}

ClassRecord* WindowClass(const std::string& name, const WindowSetup& setup) {
    gWindowSetups[name] = setup;
    static std::map<std::string, ClassRecord*> made;
    ClassRecord*& c = made[name];
    if (c) return c;
    c = ModuleSubclass(WindowDefinition(), name.c_str(), 8);
    auto set = [&](WindowEvent e, void* f) { c->events[e].function = f; };
    set(kWindowLayout, reinterpret_cast<void*>(&WinLayout));
    set(kWindowCreateControls, reinterpret_cast<void*>(&WinCreateControls));
    set(kWindowActivate, reinterpret_cast<void*>(&WinActivate));
    set(kWindowDeactivate, reinterpret_cast<void*>(&WinDeactivate));
    set(kWindowPaint, reinterpret_cast<void*>(&WinPaint));
    set(kWindowKeyDown, reinterpret_cast<void*>(&WinKeyDown));
    return c;
}

HWND Handle(const ObjectHandle& w) {
    ViewWindow* view = AsWindow(w.Get())->native;
    return view ? view->handle.Get() : nullptr;
}

ObjectHeader* ControlNamed(const ObjectHandle& w, const char* name) {
    StringHandle key(name);
    ObjectHeader* c = RuntimeControlReference(w.Get(), key.Get());
    RuntimeUnlockObject(c);  // the window holds it
    return c;
}

// ---- Real input ------------------------------------------------------------------------------

constexpr POINT kParked = {1005, 755};

bool PointerParked() {
    POINT p;
    return GetCursorPos(&p) && p.x == kParked.x && p.y == kParked.y;
}

// Runs xdotool on the display, the loop running meanwhile and for a while after.
void Xdotool(const std::string& arguments) {
    SetCursorPos(2, 2);
    std::string line = "/usr/bin/xdotool " + arguments + " mousemove " + std::to_string(kParked.x) + " " +
                       std::to_string(kParked.y);
    std::wstring command(line.begin(), line.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(L"/usr/bin/xdotool", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "xdotool";
    KernelHandle processHandle(process.hProcess), thread(process.hThread);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000 && !PointerParked();) {
        RunIterations(1);
        Sleep(5);
    }
    ASSERT_TRUE(PointerParked()) << "xdotool did not finish: " << line;
    for (int i = 0; i < 20; ++i) {
        RunIterations(1);
        Sleep(10);
    }
}

std::string XWindow(HWND handle) {
    return std::to_string(reinterpret_cast<uintptr_t>(GetPropA(handle, "__wine_x11_whole_window")));
}

// The display gives the window the focus, as a window manager does on a click.
std::string FocusOn(HWND handle) { return "windowfocus " + XWindow(handle) + " sleep 0.4"; }

std::string ScreenAt(HWND handle, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(handle, &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

// A click on a bare part of the window: it activates the window (no window
// manager gives activation for the display's focus alone).
std::string ClickOn(HWND handle) { return "mousemove " + ScreenAt(handle, 300, 150) + " sleep 0.2 click 1 sleep 0.4"; }

// The pointer held still at a client point, the loop running, and the cursor shown there.
HCURSOR CursorAt(HWND handle, int x, int y) {
    std::string at = ScreenAt(handle, x, y);
    SetCursorPos(2, 2);
    std::string line = "/usr/bin/xdotool mousemove " + at + " sleep 0.3 mousemove_relative 1 0 sleep 0.3";
    std::wstring command(line.begin(), line.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"/usr/bin/xdotool", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    KernelHandle processHandle(process.hProcess), thread(process.hThread);
    POINT target = {0, 0};
    sscanf(at.c_str(), "%ld %ld", &target.x, &target.y);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
        POINT p;
        GetCursorPos(&p);
        if (p.x == target.x + 1 && p.y == target.y) break;
        RunIterations(1);
        Sleep(5);
    }
    for (int i = 0; i < 20; ++i) {
        RunIterations(1);
        Sleep(10);
    }
    return GetCursor();
}

// The loop runs until the event is traced (input may take a while to arrive on a busy machine).
bool Await(const std::string& event) {
    return RunUntil([&] { return std::find(gEvents.begin(), gEvents.end(), event) != gEvents.end(); }, 500);
}

class WindowStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterRuntimeWindowClasses(GetModuleHandleW(nullptr));
        InstallWindowLayer();
    }
    void SetUp() override {
        gEvents.clear();
        gHideInActivate = false;
        gQuit = false;
    }
    void TearDown() override {
        gHideInActivate = false;
        CloseEveryRuntimeWindow();
        gQuit = false;
        EXPECT_EQ(RuntimeViewWindowCount(), 0);
    }
    ObjectHandle Open(const std::string& name, const WindowSetup& setup) {
        ObjectHandle w = ObjectHandle::Adopt(RuntimeNewObject(WindowClass(name, setup)));
        WindowDefaultConstructor(w.Get());
        HWND handle = Handle(w);
        EXPECT_TRUE(RunUntil([&] { return handle && IsWindowVisible(handle); }));
        RunIterations(5);
        UpdateWindow(handle);
        return w;
    }
};

TEST_F(WindowStateTest, ControlByIndexFollowsTheOrderTheControlsWereAdded) {
    WindowSetup s;
    s.canvases = {"IndexC", "IndexA", "IndexB"};
    ObjectHandle w = Open("IndexWindow", s);
    ASSERT_EQ(windowPosGetter(w.Get(), 2), 360);
    for (int i = 0; i < 3; ++i) {
        ObjectHandle c = ObjectHandle::Adopt(RuntimeControlAtIndex(w.Get(), i));
        ASSERT_TRUE(c) << i;
        EXPECT_EQ(NameOf(c.Get()), s.canvases[size_t(i)]);
        EXPECT_EQ(c.Get()->refCount, 3) << "the window's, the pane's and the caller's";
    }
    for (int outside : {-1, 3, 1000}) EXPECT_EQ(RuntimeControlAtIndex(w.Get(), outside), nullptr) << outside;
    AssertionCapture capture;
    EXPECT_EQ(RuntimeControlAtIndex(nullptr, 0), nullptr);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].condition, "self");
}

TEST_F(WindowStateTest, SetFocusOnTheWindowTakesTheFocusFromItsControlAndKeysGoToTheWindow) {
    WindowSetup s;
    s.canvases = {"KeysA"};
    ObjectHandle w = Open("KeysWindow", s);
    Xdotool(ClickOn(Handle(w)));
    ObjectHeader* a = ControlNamed(w, "KeysA");
    RuntimeSetFocus(a);
    Xdotool(FocusOn(Handle(w)) + " key --delay 80 x");
    ASSERT_TRUE(Await("KeysA.KeyDown x")) << CompareEvents(gEvents, {});
    WindowSetFocus(w.Get());
    EXPECT_EQ(FocusPane(), nullptr);
    EXPECT_EQ(GetFocus(), Handle(w));
    Xdotool(FocusOn(Handle(w)) + " key --delay 80 y");
    Await("KeysWindow.KeyDown y");
    EXPECT_EQ(CompareEvents(gEvents, {{"KeysWindow.Activate", true},
                                      {"KeysA.GotFocus", false},
                                      {"KeysA.KeyDown x", false},
                                      {"KeysA.LostFocus", false},
                                      {"KeysWindow.KeyDown y", false}}),
              "");
}

TEST_F(WindowStateTest, ActivationGivesBackTheFocusTheWindowHadWhenDeactivated) {
    WindowSetup first, second;
    first.canvases = {"RememberA", "RememberB"};
    second.left = 300, second.top = 420;
    ObjectHandle one = Open("FirstWindow", first);
    ObjectHandle two = Open("SecondWindow", second);
    Pane* b = AsControl(ControlNamed(one, "RememberB"))->pane;
    Xdotool(ClickOn(Handle(two)));
    ASSERT_TRUE(RunUntil([&] { return GetActiveWindow() == Handle(two); }));
    // Given to a control of an inactive window, the focus waits for its activation.
    RuntimeSetFocus(ControlNamed(one, "RememberB"));
    EXPECT_EQ(FocusPane(), nullptr);
    gEvents.clear();
    Xdotool(ClickOn(Handle(one)) + " key --delay 80 z");
    ASSERT_TRUE(Await("RememberB.KeyDown z")) << CompareEvents(gEvents, {});
    EXPECT_EQ(FocusPane(), b);
    // Deactivated, the window remembers it; activated, it gives it back.
    Xdotool(ClickOn(Handle(two)));
    ASSERT_TRUE(Await("SecondWindow.Activate")) << CompareEvents(gEvents, {});
    EXPECT_EQ(FocusPane(), nullptr);
    Xdotool(ClickOn(Handle(one)) + " key --delay 80 w");
    ASSERT_TRUE(Await("RememberB.KeyDown w")) << CompareEvents(gEvents, {});
    EXPECT_EQ(FocusPane(), b);
    EXPECT_EQ(CompareEvents(gEvents, {{"SecondWindow.Deactivate", false},
                                      {"RememberB.GotFocus", false},
                                      {"FirstWindow.Activate", false},
                                      {"RememberB.KeyDown z", false},
                                      {"RememberB.LostFocus", false},
                                      {"FirstWindow.Deactivate", false},
                                      {"SecondWindow.Activate", false},
                                      {"SecondWindow.Deactivate", false},
                                      {"RememberB.GotFocus", false},
                                      {"FirstWindow.Activate", false},
                                      {"RememberB.KeyDown w", false}}),
              "");
}

// Which cursor shows where: the application's everywhere; else the one of
// the control (or the window) under the pointer; else the one of the
// control last entered; else the arrow.
TEST_F(WindowStateTest, TheCursorShownIsTheApplicationsElseTheControlsOrTheWindows) {
    WindowSetup s;
    s.canvases = {"CursorA", "CursorB"};
    ObjectHandle w = Open("CursorWindow", s);
    HWND h = Handle(w);
    Xdotool(ClickOn(h));
    HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS), beam = LoadCursorA(nullptr, IDC_IBEAM),
            hand = LoadCursorA(nullptr, IDC_HAND), arrow = LoadCursorA(nullptr, IDC_ARROW);
    ObjectHandle crossCursor = ObjectHandle::Adopt(NewMouseCursorObject(cross));
    ObjectHandle beamCursor = ObjectHandle::Adopt(NewMouseCursorObject(beam));
    ObjectHandle handCursor = ObjectHandle::Adopt(NewMouseCursorObject(hand));
    ObjectHandle app = ObjectHandle::Adopt(CreateInstance(ApplicationDefinition()));
    ObjectHeader* a = ControlNamed(w, "CursorA");
    // CursorA (20-120) shows the I-beam; CursorB (140-240) has none; the window the hand.
    RuntimeLockUnlockObjects(beamCursor.Get(), AsControl(a)->mouseCursor);
    AsControl(a)->mouseCursor = beamCursor.Get();

    EXPECT_EQ(CursorAt(h, 60, 50), beam) << "over the control with a cursor";
    EXPECT_EQ(CursorAt(h, 300, 150), beam) << "over the window without one: the control last entered";
    EXPECT_EQ(CursorAt(h, 180, 50), arrow) << "over a control without one, entered last";
    RuntimeLockUnlockObjects(handCursor.Get(), AsWindow(w.Get())->mouseCursor);
    AsWindow(w.Get())->mouseCursor = handCursor.Get();
    EXPECT_EQ(CursorAt(h, 300, 150), hand) << "over the window with a cursor";
    appMouseCursorSetter(app.Get(), 28, crossCursor.Get());
    EXPECT_EQ(GetCursor(), cross) << "shown at once";
    EXPECT_EQ(CursorAt(h, 60, 50), cross) << "the application's, everywhere";
    EXPECT_EQ(CursorAt(h, 300, 150), cross);
    appMouseCursorSetter(app.Get(), 28, nullptr);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(CursorAt(h, 60, 50), beam);
    RuntimeLockUnlockObjects(nullptr, AsWindow(w.Get())->mouseCursor);
    AsWindow(w.Get())->mouseCursor = nullptr;
    RuntimeLockUnlockObjects(nullptr, AsControl(a)->mouseCursor);
    AsControl(a)->mouseCursor = nullptr;
    EXPECT_EQ(CursorAt(h, 300, 150), arrow) << "no cursor anywhere: the arrow";
    EXPECT_EQ(MouseCursorHandle(app.Get()), nullptr) << "not a cursor object";
}

TEST_F(WindowStateTest, FullScreenCoversTheScreenAndGivesTheWindowBack) {
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    WindowSetup s;
    s.fullScreen = true;  // set in Layout: applied when the window is made
    ObjectHandle w = Open("FullWindow", s);
    HWND h = Handle(w);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, screenW);
    EXPECT_EQ(r.bottom, screenH);
    EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(ScreenPixel(h, screenW - 5, screenH - 5), RGB(255, 0, 255)) << "the window's colour fills the screen";
    windowPosSetter(w.Get(), 2, 100);  // Width: nothing while full screen
    RunIterations(3);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, screenW);

    windowFullScreenSetter(w.Get(), 0, 0);
    RunIterations(3);
    EXPECT_EQ(AsWindow(w.Get())->fullScreen, 0);
    EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(windowPosGetter(w.Get(), 2), 360);
    EXPECT_EQ(windowPosGetter(w.Get(), 3), 200);
    windowPosSetter(w.Get(), 2, 300);  // the setters work again
    RunIterations(3);
    EXPECT_EQ(windowPosGetter(w.Get(), 2), 300);

    windowFullScreenSetter(w.Get(), 0, 1);  // on an open window
    RunIterations(3);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, screenW);
    EXPECT_EQ(r.bottom - r.top, screenH);
    windowFullScreenSetter(w.Get(), 0, 0);
    RunIterations(3);
    EXPECT_EQ(windowPosGetter(w.Get(), 2), 300);
    EXPECT_EQ(windowPosGetter(w.Get(), 3), 200);
}

// The window classes have no double-click style: the second click of a
// double click comes as a click of its own, so nothing is lost.
TEST_F(WindowStateTest, ADoubleClickArrivesAsTwoClicks) {
    WindowSetup s;
    s.canvases = {"DoubleA"};
    ObjectHandle w = Open("DoubleWindow", s);
    for (const wchar_t* cls : {L"TWWindow", L"TW_Pane", L"TW_CanvasPane"}) {
        WNDCLASSW wc = {};
        ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), cls, &wc));
        EXPECT_EQ(wc.style & CS_DBLCLKS, 0u);
    }
    Xdotool(FocusOn(Handle(w)) + " mousemove " + ScreenAt(Handle(w), 50, 40) + " sleep 0.3 click --repeat 2 --delay 120 1 sleep 0.3");
    EXPECT_EQ(CompareEvents(gEvents, {{"DoubleWindow.Activate", true},
                                      {"DoubleA.GotFocus", true},
                                      {"DoubleA.MouseDown 30,20", false},
                                      {"DoubleA.MouseUp 30,20", false},
                                      {"DoubleA.MouseDown 30,20", false},
                                      {"DoubleA.MouseUp 30,20", false}}),
              "");
}

// The modal run lasts while the window is shown: hidden by its own handler
// during the run, the window ends it.
TEST_F(WindowStateTest, TheModalRunEndsWhenTheWindowHidesItself) {
    WindowSetup s;
    ObjectHandle w = ObjectHandle::Adopt(RuntimeNewObject(WindowClass("ModalWindow", s)));
    WindowDefaultConstructor(w.Get());
    gHideInActivate = true;
    RuntimeShowModal(w.Get());  // returns: the window hid itself when activated or painted
    EXPECT_FALSE(IsWindowVisible(Handle(w)));
    EXPECT_EQ(AsWindow(w.Get())->visible, 0);
    EXPECT_NE(std::find(gEvents.begin(), gEvents.end(), "ModalWindow.Activate"), gEvents.end());
}

}  // namespace
