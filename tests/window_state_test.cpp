// Window members that act on the display: the window's SetFocus and
// Control (Index), activation giving the remembered focus back, the cursor
// (the application's, else the control's or window's under the pointer),
// FullScreen, a double click, the modal run, the back colour behind check
// boxes, MenuBarVisible and the taskbar, and help tags. Windows and canvases are
// built as compiled module code builds them; the activations, pointer moves,
// clicks and keys are real input on the display (xdotool), so the program
// runs alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "tests/EventRecorder.h"
#include "tests/ModuleWindows.h"
#include "tests/RealInput.h"
#include "tests/TestSupport.h"
#include "tests/WindowTestSupport.h"
#include "ui/Canvas.h"
#include "ui/CheckBox.h"
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/Focus.h"
#include "ui/MenuItemClasses.h"
#include "ui/MouseCursor.h"
#include "ui/Slider.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"
#include "ui/window.h"

extern "C" void windowFullScreenSetter(ObjectHeader* window, int32_t, int32_t value);
extern "C" void windowMenuBarVisibleSetter(ObjectHeader* window, int32_t, int32_t value);
extern "C" void windowBackColorSetter(ObjectHeader* window, int32_t field, int32_t value);
extern "C" void controlHelpTagSetter(ObjectHeader* control, int32_t, StringValue* text);

namespace {

struct WindowSetup {
    int left = 200, top = 150;
    std::vector<std::string> canvases;
    std::vector<std::string> boxes;
    std::vector<std::string> sliders;
    bool fullScreen = false;
    bool menuBarVisible = true;
    ObjectHeader* menuBar = nullptr;  // installed in Layout, as the viewer does
};

// The window class of that name, made once, whose handlers follow the
// running test's setup of that name.
ClassRecord* WindowClass(const std::string& name);

// Each test's state, which the handlers below read and write through
// Current(): a fresh fixture for every test.
class WindowStateTest : public WindowFixture<WindowStateTest> {
public:
    std::map<std::string, WindowSetup> windowSetups;  // by window class name
    // Each canvas class is laid out at its own place: 100 x 80, the n-th made at x = 20 + 120 n.
    std::map<std::string, int> place;
    std::map<std::string, std::string> helpTags;  // the HelpTag a canvas class is laid out with
    bool hideInActivate = false;  // Activate and Paint hide the window

protected:
    void TearDown() override {
        hideInActivate = false;
        WindowFixture::TearDown();
    }
    // The window class of that name, with this setup for this test.
    ClassRecord* WindowClass(const std::string& name, const WindowSetup& setup) {
        windowSetups[name] = setup;
        return ::WindowClass(name);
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
    // The loop runs until the event is traced (input may take a while to arrive on a busy machine).
    bool Await(const std::string& event) { return events.WaitFor(event, 1, 500); }
};

void Record(const std::string& e) { WindowStateTest::Record(e); }
std::string NameOf(ObjectHeader* o) { return StringText(o->classPtr->name); }
std::string Point(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

// Canvas property indexes (Control 0-6, RectControl 7-24, Canvas 25-29).
enum { kVisible = 11, kLeft = 12, kTop = 13, kWidth = 14, kHeight = 15, kEnabled = 16, kAcceptFocus = 27 };
// Canvas event indexes.
enum { kPaintAt = 7, kGotFocusAt = 8, kLostFocusAt = 9, kKeyDownAt = 10, kMouseDownAt = 11, kMouseUpAt = 13 };

enum { kHelpTag = 7 };

void __cdecl CanvasLayout(ObjectHeader* c) {
    WindowStateTest* t = WindowStateTest::Current();
    if (!t) return;
    Packed()
        .Int(kLeft, 20 + 120 * t->place[NameOf(c)]).Int(kTop, 20).Int(kWidth, 100).Int(kHeight, 80)
        .Bool(kVisible, true).Bool(kEnabled, true).Bool(kAcceptFocus, true)
        .SetOn(c);
    auto tag = t->helpTags.find(NameOf(c));
    if (tag != t->helpTags.end()) Packed().Text(kHelpTag, tag->second).SetOn(c);
}

// Check boxes: 200 x 24 below the canvases, at (20, 120).
enum { kBoxCaption = 25 };
void __cdecl BoxLayout(ObjectHeader* c) {
    Packed()
        .Int(kLeft, 20).Int(kTop, 120).Int(kWidth, 200).Int(kHeight, 24).Bool(kVisible, true).Bool(kEnabled, true)
        .Text(kBoxCaption, "Stations")
        .SetOn(c);
}
// Sliders: 200 x 30 below the check boxes, at (20, 155), the thumb at the left end.
enum { kSliderMinimum = 25, kSliderValue = 26, kSliderMaximum = 27 };
void __cdecl SliderLayout(ObjectHeader* c) {
    Packed()
        .Int(kLeft, 20).Int(kTop, 155).Int(kWidth, 200).Int(kHeight, 30).Bool(kVisible, true).Bool(kEnabled, true)
        .Int(kSliderMinimum, 0).Int(kSliderMaximum, 100).Int(kSliderValue, 0)
        .SetOn(c);
}
void __cdecl BoxSetWindow(ObjectHeader*, ObjectHeader*) {}
int32_t __cdecl BoxIndex(ObjectHeader*) { return -1; }

ClassRecord* StandardControlClass(ObjectDefinition* base, const std::string& name, void* layout) {
    static std::map<std::string, ClassRecord*> made;
    ClassRecord*& c = made[name];
    if (c) return c;
    // The intrinsic class's interfaces come first, then the module's own.
    int32_t inherited = ClassOfDefinition(base)->interfaceCount;
    c = ModuleSubclass(base, name.c_str(), 0, inherited + 1);
    MethodEntry* table = RuntimeNewVtable(4);
    table[0] = {nullptr, nullptr};
    table[1] = {layout, StringMakeC("_Layout")};
    table[2] = {reinterpret_cast<void*>(&BoxSetWindow), StringMakeC("_SetWindow")};
    table[3] = {reinterpret_cast<void*>(&BoxIndex), StringMakeC("_Index")};
    ClassInterfaces(c)[inherited] = InterfaceEntry{ClassOfDefinition(PaneChildDefinition()), 4, table};
    return c;
}

ClassRecord* BoxClass(const std::string& name) {
    return StandardControlClass(CheckBoxDefinition(), name, reinterpret_cast<void*>(&BoxLayout));
}
ClassRecord* SliderClass(const std::string& name) {
    return StandardControlClass(SliderDefinition(), name, reinterpret_cast<void*>(&SliderLayout));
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
       kWinMenuBarVisible = 8, kWinHasBackColor = 17 };


void __cdecl WinLayout(ObjectHeader* w) {
    WindowStateTest* t = WindowStateTest::Current();
    if (!t) return;
    const WindowSetup& s = t->windowSetups[NameOf(w)];
    Packed()
        .Bool(kWinVisible, true).Int(kWinLeft, s.left).Int(kWinTop, s.top).Int(kWinWidth, 360).Int(kWinHeight, 200)
        .Text(kWinTitle, NameOf(w)).Bool(kWinFullScreen, s.fullScreen).Bool(kWinHasBackColor, true)
        .Bool(kWinMenuBarVisible, s.menuBarVisible)
        .SetOn(w);
    AsWindow(w)->backColor = 0xFF00FF;
    if (s.menuBar) WindowMenuBarSetter(w, s.menuBar);
}
void __cdecl WinCreateControls(ObjectHeader* w) {
    WindowStateTest* t = WindowStateTest::Current();
    if (!t) return;
    const WindowSetup& s = t->windowSetups[NameOf(w)];
    int n = 0;
    for (const std::string& name : s.canvases) {
        t->place[name] = n++;
        ObjectHandle c = ObjectHandle::Adopt(WindowAllocateObject(w, CanvasClass(name)));
        WindowAddControl(w, c.Get());
    }
    for (const std::string& name : s.boxes) {
        ObjectHandle c = ObjectHandle::Adopt(WindowAllocateObject(w, BoxClass(name)));
        WindowAddControl(w, c.Get());
    }
    for (const std::string& name : s.sliders) {
        ObjectHandle c = ObjectHandle::Adopt(WindowAllocateObject(w, SliderClass(name)));
        WindowAddControl(w, c.Get());
    }
}
bool HidingInActivate() { return WindowStateTest::Current() && WindowStateTest::Current()->hideInActivate; }
void __cdecl WinActivate(ObjectHeader* w) {
    Record(NameOf(w) + ".Activate");
    if (HidingInActivate()) RuntimeHideWindow(w);
}
void __cdecl WinPaint(ObjectHeader* w, ObjectHeader*) {
    if (HidingInActivate()) RuntimeHideWindow(w);
}
void __cdecl WinDeactivate(ObjectHeader* w) { Record(NameOf(w) + ".Deactivate"); }
bool __cdecl WinKeyDown(ObjectHeader* w, StringValue* key) {
    Record(NameOf(w) + ".KeyDown " + std::string(StringText(key), size_t(StringLength(key))));
    return true;
}

ClassRecord* WindowClass(const std::string& name) {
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

// ---- Real input ------------------------------------------------------------------------------

std::string XWindow(HWND handle) {
    return std::to_string(reinterpret_cast<uintptr_t>(GetPropA(handle, "__wine_x11_whole_window")));
}

// The display gives the window the focus, as a window manager does on a click.
std::string FocusOn(HWND handle) { return "windowfocus " + XWindow(handle) + " sleep 0.4"; }

// A click on a bare part of the window: it activates the window (no window
// manager gives activation for the display's focus alone).
std::string ClickOn(HWND handle) { return "mousemove " + ScreenAt(handle, 300, 150) + " sleep 0.2 click 1 sleep 0.4"; }

// The pointer held still at a client point, the loop running, and the cursor shown there.
HCURSOR CursorAt(HWND handle, int x, int y) {
    std::string at = ScreenAt(handle, x, y);
    SetCursorPos(2, 2);
    std::string line = "/usr/bin/xdotool mousemove " + at + " sleep 0.3 mousemove_relative 1 0 sleep 0.3";
    if (!StartUnixProgram(line)) return nullptr;
    POINT target = {0, 0};
    sscanf(at.c_str(), "%ld %ld", &target.x, &target.y);
    // xdotool's last step, read back from the display, then the input on
    // its way: the cursor the window set for the pointer is the one shown.
    const bool arrived = RunUntil([&] {
        POINT p;
        return GetCursorPos(&p) && p.x == target.x + 1 && p.y == target.y;
    }, 3000);
    if (!arrived) return nullptr;
    TakeInputOnItsWay();
    return GetCursor();
}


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
    ASSERT_TRUE(Await("KeysA.KeyDown x")) << events.Text();
    WindowSetFocus(w.Get());
    EXPECT_EQ(FocusPane(), nullptr);
    EXPECT_EQ(GetFocus(), Handle(w));
    Xdotool(FocusOn(Handle(w)) + " key --delay 80 y");
    Await("KeysWindow.KeyDown y");
    EXPECT_EQ(events.Compare({{"KeysWindow.Activate", true},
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
    events.Clear();
    Xdotool(ClickOn(Handle(one)) + " key --delay 80 z");
    ASSERT_TRUE(Await("RememberB.KeyDown z")) << events.Text();
    EXPECT_EQ(FocusPane(), b);
    // Deactivated, the window remembers it; activated, it gives it back.
    Xdotool(ClickOn(Handle(two)));
    ASSERT_TRUE(Await("SecondWindow.Activate")) << events.Text();
    EXPECT_EQ(FocusPane(), nullptr);
    Xdotool(ClickOn(Handle(one)) + " key --delay 80 w");
    ASSERT_TRUE(Await("RememberB.KeyDown w")) << events.Text();
    EXPECT_EQ(FocusPane(), b);
    EXPECT_EQ(events.Compare({{"SecondWindow.Deactivate", false},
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
    EXPECT_EQ(events.Compare({{"DoubleWindow.Activate", true},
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
    hideInActivate = true;
    RuntimeShowModal(w.Get());  // returns: the window hid itself when activated or painted
    EXPECT_FALSE(IsWindowVisible(Handle(w)));
    EXPECT_EQ(AsWindow(w.Get())->visible, 0);
    EXPECT_TRUE(events.Contains("ModalWindow.Activate")) << events.Text();
}

}  // namespace

namespace {

// ---- Colours behind controls ----------------------------------------------------------------------

struct PixelCount {
    int matching = 0, total = 0;
};

// How many screen pixels of the client rectangle have the colour.
PixelCount CountPixels(HWND window, RECT r, COLORREF colour) {
    PixelCount n;
    HDC screen = GetDC(nullptr);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            POINT p = {x, y};
            ClientToScreen(window, &p);
            ++n.total;
            n.matching += GetPixel(screen, p.x, p.y) == colour;
        }
    ReleaseDC(nullptr, screen);
    return n;
}

class WindowColourTest : public WindowStateTest {};

// A check box has no colour of its own: behind its caption shows the
// window's back colour, and the button face once the window has none; so
// does a slider's trackbar, a child of its pane. The brush given is made
// anew each time; the one before is deleted, the last one with the window.
TEST_F(WindowColourTest, ACheckBoxShowsTheWindowsBackColourBehindItsCaption) {
    WindowSetup s;
    s.boxes = {"ColourBox"};
    s.sliders = {"ColourSlider"};
    ObjectHandle w = Open("ColourWindow", s);
    HWND h = Handle(w);
    HWND box = AsControl(ControlNamed(w, "ColourBox"))->pane->handle.Get();
    const RECT caption = {40, 121, 219, 143};  // right of the box glyph, inside the control
    const RECT aboveTrack = {120, 156, 215, 159};  // the slider's top rows, right of its thumb
    const COLORREF magenta = RGB(255, 0, 255), face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(magenta, face);
    struct Case {
        bool hasBackColor;
        COLORREF behind, never;
    } cases[] = {{true, magenta, face}, {false, face, magenta}, {true, magenta, face}};
    for (const Case& c : cases) {
        windowBackColorSetter(w.Get(), int32_t(offsetof(WindowObject, hasBackColor)), c.hasBackColor);
        RunIterations(5);
        UpdateWindow(h);
        GdiFlush();
        PixelCount behind = CountPixels(h, caption, c.behind), never = CountPixels(h, caption, c.never);
        // The caption's letters cover some of it.
        EXPECT_GT(behind.matching, behind.total * 3 / 5) << c.hasBackColor;
        EXPECT_EQ(never.matching, 0) << c.hasBackColor;
        PixelCount track = CountPixels(h, aboveTrack, c.behind), notTrack = CountPixels(h, aboveTrack, c.never);
        EXPECT_EQ(track.matching, track.total) << "slider, " << c.hasBackColor;
        EXPECT_EQ(notTrack.matching, 0) << "slider, " << c.hasBackColor;
    }

    HBRUSH first = AsWindow(w.Get())->native->controlBrush.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetObjectType(first), DWORD(OBJ_BRUSH));
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HBRUSH second = AsWindow(w.Get())->native->controlBrush.Get();
    EXPECT_NE(second, first);
    EXPECT_EQ(GetObjectType(first), 0u) << "the previous brush is deleted";
    EXPECT_EQ(GetObjectType(second), DWORD(OBJ_BRUSH));
    LOGBRUSH logical = {};
    ASSERT_EQ(GetObject(second, sizeof logical, &logical), int(sizeof logical));
    EXPECT_EQ(logical.lbColor, magenta);
    RuntimeCloseWindow(w.Get());
    EXPECT_EQ(GetObjectType(second), 0u) << "deleted with the window";
}

// ---- The menu bar ----------------------------------------------------------------------------------

class MenuBarVisibleTest : public WindowStateTest {
protected:
    void SetUp() override {
        WindowStateTest::SetUp();
        app_ = ObjectHandle::Adopt(CreateInstance(ApplicationDefinition()));
        gApplicationObject = app_.Get();
    }
    void TearDown() override {
        WindowStateTest::TearDown();
        gApplicationObject = nullptr;
        app_ = ObjectHandle();
    }
    static ObjectHandle NewMenuBar() {
        ObjectHandle bar = ObjectHandle::Adopt(RuntimeNewObject(ClassOfDefinition(MenuBarDefinition())));
        RuntimeMenuItemDefaultConstructor(bar.Get());
        ObjectHandle file = ObjectHandle::Adopt(RuntimeNewObject(ClassOfDefinition(MenuItemDefinition())));
        RuntimeMenuItemDefaultConstructor(file.Get());
        StringHandle text("File");
        RuntimeMenuItemTextSetter(file.Get(), 0, text.Get());
        RuntimeMenuItemAppend(bar.Get(), file.Get());
        return bar;
    }
    ObjectHandle app_;
};

SIZE ClientSize(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return SIZE{r.right, r.bottom};
}

int WindowHeight(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r.bottom - r.top;
}

// The window in front shows or hides its menu bar as soon as MenuBarVisible
// changes; a window behind does so when it is next activated. The client
// area keeps its size: the window grows and shrinks by the bar.
TEST_F(MenuBarVisibleTest, TheMenuBarFollowsMenuBarVisibleAndTheClientAreaKeepsItsSize) {
    ObjectHandle bar = NewMenuBar();
    WindowSetup s, other;
    s.menuBar = bar.Get();
    other.left = 300, other.top = 420;
    ObjectHandle w = Open("MenuWindow", s);
    ObjectHandle two = Open("BehindWindow", other);
    HWND h = Handle(w);
    HMENU menu = MenuBarHandle(bar.Get());
    ASSERT_NE(menu, nullptr);
    Xdotool(ClickOn(h));
    ASSERT_TRUE(RunUntil([&] { return GetForegroundWindow() == h; }));
    EXPECT_EQ(GetMenu(h), menu);
    const SIZE client = ClientSize(h);
    const int withBar = WindowHeight(h);

    windowMenuBarVisibleSetter(w.Get(), 8, 0);  // in front: at once
    EXPECT_EQ(GetMenu(h), nullptr);
    EXPECT_EQ(ClientSize(h).cx, client.cx);
    EXPECT_EQ(ClientSize(h).cy, client.cy);
    EXPECT_LT(WindowHeight(h), withBar);
    windowMenuBarVisibleSetter(w.Get(), 8, 1);
    EXPECT_EQ(GetMenu(h), menu);
    EXPECT_EQ(WindowHeight(h), withBar);
    EXPECT_EQ(ClientSize(h).cy, client.cy);

    // A new menu bar given while the bar is hidden stays hidden until asked for.
    ObjectHandle second = NewMenuBar();
    HMENU secondMenu = MenuBarHandle(second.Get());
    ASSERT_NE(secondMenu, nullptr);
    windowMenuBarVisibleSetter(w.Get(), 8, 0);
    WindowMenuBarSetter(w.Get(), second.Get());
    EXPECT_EQ(GetMenu(h), nullptr);
    EXPECT_EQ(ClientSize(h).cy, client.cy);
    windowMenuBarVisibleSetter(w.Get(), 8, 1);
    EXPECT_EQ(GetMenu(h), secondMenu);
    EXPECT_EQ(ClientSize(h).cy, client.cy);
    WindowMenuBarSetter(w.Get(), bar.Get());  // shown: the bar changes at once
    EXPECT_EQ(GetMenu(h), menu);
    EXPECT_EQ(WindowHeight(h), withBar);

    struct Case {
        bool visible;
        HMENU expected;
    } cases[] = {{false, nullptr}, {true, menu}, {false, nullptr}};
    for (const Case& c : cases) {
        Xdotool(ClickOn(Handle(two)));
        ASSERT_TRUE(RunUntil([&] { return GetForegroundWindow() == Handle(two); }));
        HMENU before = GetMenu(h);
        windowMenuBarVisibleSetter(w.Get(), 8, c.visible);
        EXPECT_EQ(GetMenu(h), before) << "behind: nothing changes yet";
        Xdotool(ClickOn(h));
        ASSERT_TRUE(RunUntil([&] { return GetForegroundWindow() == h; }));
        EXPECT_EQ(GetMenu(h), c.expected) << c.visible;
        EXPECT_EQ(ClientSize(h).cy, client.cy) << c.visible;
        EXPECT_EQ(AsWindow(w.Get())->menuBarVisible, c.visible);
    }
}

// ---- The taskbar ------------------------------------------------------------------------------------

// A stand-in taskbar and another application's window, on a thread of
// their own: activation moving between threads is what the system
// announces with WM_ACTIVATEAPP.
class OtherApplication {
public:
    explicit OtherApplication(bool taskbarShown) : taskbarShown_(taskbarShown) {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &OtherApplication::Run, this, 0, &threadId_);
        while (WaitForSingleObject(ready_, 10) == WAIT_TIMEOUT) RunIterations(1);
    }
    ~OtherApplication() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        while (WaitForSingleObject(thread_, 10) == WAIT_TIMEOUT) RunIterations(1);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    OtherApplication(const OtherApplication&) = delete;
    OtherApplication& operator=(const OtherApplication&) = delete;
    HWND taskbar() const { return taskbar_; }
    HWND window() const { return window_; }

private:
    static DWORD WINAPI Run(void* self) { return static_cast<OtherApplication*>(self)->Loop(); }
    DWORD Loop() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"Shell_TrayWnd";
        RegisterClassW(&wc);
        wc.lpszClassName = L"OtherApplicationWindow";
        RegisterClassW(&wc);
        taskbar_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 730, 1024, 30, nullptr,
                                   nullptr, wc.hInstance, nullptr);
        window_ = CreateWindowExW(0, L"OtherApplicationWindow", L"Other", WS_POPUP | WS_VISIBLE, 640, 100, 200, 150,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        if (taskbarShown_) ShowWindow(taskbar_, SW_SHOWNOACTIVATE);
        SetEvent(ready_);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        DestroyWindow(window_);
        DestroyWindow(taskbar_);
        return 0;
    }
    bool taskbarShown_;
    HANDLE ready_ = nullptr, thread_ = nullptr;
    DWORD threadId_ = 0;
    HWND taskbar_ = nullptr, window_ = nullptr;
};

std::string ClickAt(HWND handle, int x, int y) {
    return "mousemove " + ScreenAt(handle, x, y) + " sleep 0.2 click 1 sleep 0.4";
}

// A window without a menu bar hides a showing taskbar while the application
// is active and shows it again, without activating it, when the
// application is deactivated. A taskbar it did not hide it leaves alone.
TEST_F(WindowStateTest, AWindowWithoutMenuBarHidesTheTaskbarWhileTheApplicationIsActive) {
    struct Case {
        bool menuBarVisible, taskbarShown;
        bool shownWhileActive, shownAfterwards;
    } cases[] = {
        {false, true, false, true},
        {true, true, true, true},
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("MenuBarVisible ") + (c.menuBarVisible ? "true" : "false") + ", taskbar " +
                     (c.taskbarShown ? "shown" : "hidden"));
        OtherApplication other(c.taskbarShown);
        ASSERT_EQ(FindWindowW(L"SHELL_TRAYWND", nullptr), other.taskbar()) << "the stand-in is the taskbar found";
        WindowSetup s;
        s.menuBarVisible = c.menuBarVisible;
        ObjectHandle w = Open("TaskbarWindow", s);
        Xdotool(ClickAt(other.window(), 100, 75));
        ASSERT_TRUE(RunUntil([&] { return GetForegroundWindow() == other.window(); }));
        EXPECT_EQ(IsWindowVisible(other.taskbar()) != 0, c.taskbarShown);
        Xdotool(ClickOn(Handle(w)));
        ASSERT_TRUE(RunUntil([&] { return GetForegroundWindow() == Handle(w); }));
        EXPECT_EQ(IsWindowVisible(other.taskbar()) != 0, c.shownWhileActive);
        Xdotool(ClickAt(other.window(), 100, 75));
        ASSERT_TRUE(RunUntil([&] { return GetForegroundWindow() == other.window(); }));
        EXPECT_EQ(IsWindowVisible(other.taskbar()) != 0, c.shownAfterwards);
        EXPECT_NE(GetForegroundWindow(), other.taskbar()) << "shown without activation";
        RuntimeCloseWindow(w.Get());
    }
}

// ---- Help tags ---------------------------------------------------------------------------------------

struct ShownTag {
    HWND tooltip = nullptr;
    std::wstring text;
};

BOOL CALLBACK FindShownTooltip(HWND handle, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(handle, name, 64);
    if (lstrcmpiW(name, TOOLTIPS_CLASSW) != 0 || !IsWindowVisible(handle)) return TRUE;
    auto* tag = reinterpret_cast<ShownTag*>(found);
    tag->tooltip = handle;
    wchar_t text[256] = {};
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.lpszText = text;
    if (SendMessageW(handle, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) tag->text = text;
    return FALSE;
}

// A tooltip of this program on the screen, with the text it shows.
ShownTag ShownTooltip() {
    ShownTag tag;
    EnumThreadWindows(GetCurrentThreadId(), FindShownTooltip, reinterpret_cast<LPARAM>(&tag));
    return tag;
}

// The pointer comes to rest at a client point of the window and stays
// while the loop runs for about three seconds or until a tag shows.
ShownTag RestPointerAt(HWND handle, int x, int y) {
    std::string line = "/usr/bin/xdotool mousemove " + ScreenAt(handle, x - 6, y - 4) + " sleep 0.1 mousemove " +
                       ScreenAt(handle, x, y);
    UnixProgram xdotool = StartUnixProgram(line);
    if (!xdotool) return ShownTag{};
    while (WaitForSingleObject(xdotool.process.Get(), 10) == WAIT_TIMEOUT) RunIterations(1);
    ShownTag tag;
    RunUntil([&] { return (tag = ShownTooltip()).tooltip != nullptr; }, 300);
    return tag;
}

// The pointer leaves for the parking place, and the tag with it.
void ParkPointer() {
    Xdotool("sleep 0.1");
    RunUntil([] { return ShownTooltip().tooltip == nullptr; }, 300);
}

// A control's HelpTag shows in a tooltip while the pointer rests over it,
// unless the application turned help tags off; a changed tag shows its new
// text, an emptied one none.
TEST_F(WindowStateTest, AHelpTagShowsWhileThePointerRestsOverItsControl) {
    helpTags["TaggedCanvas"] = "Zoom the map";
    WindowSetup s;
    s.canvases = {"TaggedCanvas", "PlainCanvas"};
    s.boxes = {"LaterBox"};
    ObjectHandle w = Open("HelpTagWindow", s);
    HWND h = Handle(w);
    ObjectHandle app = ObjectHandle::Adopt(CreateInstance(ApplicationDefinition()));
    ObjectHeader* tagged = ControlNamed(w, "TaggedCanvas");
    enum class Change { kNone, kOff, kOn, kRetag, kEmpty, kTagBox };
    // Over TaggedCanvas (20-120, 20-100), PlainCanvas (140-240) or the check box's caption (20-220, 120-144).
    const POINT canvas = {60, 50}, plain = {180, 50}, box = {120, 132};
    struct Case {
        const char* what;
        Change change;
        POINT at;
        const wchar_t* shown;  // nil: no tag appears
    } cases[] = {
        {"by default", Change::kNone, canvas, L"Zoom the map"},
        {"a control without a tag", Change::kNone, plain, nullptr},
        {"a check box without a tag", Change::kNone, box, nullptr},
        {"a check box tagged while open", Change::kTagBox, box, L"Show stations"},
        {"turned off", Change::kOff, canvas, nullptr},
        {"turned off, the check box", Change::kNone, box, nullptr},
        {"turned on again", Change::kOn, canvas, L"Zoom the map"},
        {"a new tag", Change::kRetag, canvas, L"Drag to move"},
        {"an empty tag", Change::kEmpty, canvas, nullptr},
        {"the other tag stays", Change::kNone, box, L"Show stations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.change) {
            case Change::kNone: break;
            case Change::kOff: AppBalloonHelpVisibleSetter(app.Get(), 36, 0); break;
            case Change::kOn: AppBalloonHelpVisibleSetter(app.Get(), 36, 1); break;
            case Change::kRetag: controlHelpTagSetter(tagged, 0, StringHandle("Drag to move").Get()); break;
            case Change::kEmpty: controlHelpTagSetter(tagged, 0, nullptr); break;
            case Change::kTagBox:
                controlHelpTagSetter(ControlNamed(w, "LaterBox"), 0, StringHandle("Show stations").Get());
                break;
        }
        ShownTag tag = RestPointerAt(h, c.at.x, c.at.y);
        if (!c.shown) {
            EXPECT_EQ(tag.tooltip, nullptr);
        } else {
            ASSERT_NE(tag.tooltip, nullptr);
            EXPECT_EQ(tag.text, c.shown);
            // On the screen, in the tooltip's colour, near the pointer.
            RunIterations(3);
            UpdateWindow(tag.tooltip);
            GdiFlush();
            RECT r;
            GetWindowRect(tag.tooltip, &r);
            HDC screen = GetDC(nullptr);
            COLORREF inside = GetPixel(screen, r.left + 2, r.top + 2);
            ReleaseDC(nullptr, screen);
            EXPECT_EQ(inside, GetSysColor(COLOR_INFOBK));
            POINT pointer;
            GetCursorPos(&pointer);
            EXPECT_LT(std::abs(r.top - pointer.y), 60);
        }
        ParkPointer();
    }
    EXPECT_EQ(AppBalloonHelpVisibleGetter(app.Get(), 36), 1);
}

// A dialog or menu of the window waiting for input (WM_ENTERIDLE) takes a
// tag that is showing away.
TEST_F(WindowStateTest, AWindowEnteringIdleTakesAShowingHelpTagAway) {
    helpTags["IdleCanvas"] = "Redraw";
    WindowSetup s;
    s.canvases = {"IdleCanvas"};
    ObjectHandle w = Open("IdleWindow", s);
    ShownTag tag = RestPointerAt(Handle(w), 60, 50);
    ASSERT_NE(tag.tooltip, nullptr);
    EXPECT_EQ(tag.text, L"Redraw");
    SendMessageW(Handle(w), WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
    EXPECT_FALSE(IsWindowVisible(tag.tooltip));
    ParkPointer();
}

// Closing a control takes its tag with it; the window's tooltip goes with the window.
TEST_F(WindowStateTest, TheTooltipGoesWithTheWindowAndATagWithItsControl) {
    helpTags["ClosingCanvas"] = "Closing";
    WindowSetup s;
    s.canvases = {"ClosingCanvas"};
    ObjectHandle w = Open("ClosingTagWindow", s);
    HWND tooltip = AsWindow(w.Get())->native->helpTags.Get();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    ControlClose(ControlNamed(w, "ClosingCanvas"));
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_EQ(RestPointerAt(Handle(w), 60, 50).tooltip, nullptr);
    ParkPointer();
    RuntimeCloseWindow(w.Get());
    EXPECT_FALSE(IsWindow(tooltip));

    // Destroyed at a deferred request rather than closed: the tooltip and the
    // tagged control's pane go with the window's handle, and nothing is left.
    ObjectHandle destroyed = Open("DestroyedTagWindow", s);
    HWND handle = Handle(destroyed);
    tooltip = AsWindow(destroyed.Get())->native->helpTags.Get();
    ASSERT_NE(tooltip, nullptr);
    ASSERT_TRUE(PostMessageW(handle, 0x862, 1, 2));
    RunIterations(3);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(IsWindow(tooltip));
    EXPECT_EQ(AsWindow(destroyed.Get())->native, nullptr);
    EXPECT_EQ(RuntimeViewWindowCount(), 0);
    EXPECT_EQ(destroyed.Get()->refCount, 1);
}

}  // namespace
