// Windows from creation to close: the events a module's window subclass
// receives, in order, compared with an expected table; showing on the next
// loop iteration; CancelClose for Close and quitting; closed
// windows; the messages only the system sends (the end of the session, a
// display change, the palette) and the deferred destruction request. The window subclass is built as compiled module code builds it:
// handlers written into the event table of a Window subclass, properties set
// through the packed property setter.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/Picture.h"
#include "loop/runtimemainloop.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/RuntimeObjectFoundation.h"
#include "objects/application.h"
#include "objects/globalFunctionsDecl.h"
#include "orvane/exports.h"
#include "startup/ProcessState.h"
#include "startup/RuntimeMain.h"
#include "strings/string.h"
#include "tests/EventRecorder.h"
#include "tests/MessageRecorder.h"
#include "tests/ModuleWindows.h"
#include "tests/TestSupport.h"
#include "tests/WindowTestSupport.h"
#include "ui/RuntimePalette.h"
#include "ui/ScreenCache.h"
#include "ui/ViewWindow.h"
#include "ui/WindowFrames.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"
#include "ui/window.h"

namespace {

// Each test's state, which the handlers below read and write through
// Current(): a fresh fixture for every test.
class WindowTest : public WindowFixture<WindowTest> {
public:
    bool refuseClose = false;       // CancelClose's answer
    bool closeInsideClose = false;  // Close closes the window again
    bool askSessionInCancelClose = false;  // CancelClose asks whether the session may end, once
    LRESULT sessionAnswerInside = -1;      // the answer it got
    ObjectHeader* paintGraphics = nullptr;  // the last Paint's Graphics, kept as a module might

protected:
    void TearDown() override {
        RuntimeUnlockObject(paintGraphics);
        paintGraphics = nullptr;
        refuseClose = false;
        WindowFixture::TearDown();
    }

    // A window as module code makes one: the object, then the constructor.
    ObjectHandle Open(ClassRecord* cls) {
        ObjectHandle w = ObjectHandle::Adopt(RuntimeNewObject(cls));
        WindowDefaultConstructor(w.Get());
        return w;
    }
    static HWND HandleOf(const ObjectHandle& w) {
        ViewWindow* view = AsWindow(w.Get())->native;
        return view ? view->handle.Get() : nullptr;
    }
};

void Record(const char* event) { WindowTest::Record(event); }

// Window properties by table index.
enum { kVisible = 0, kLeft = 1, kTop = 2, kWidth = 3, kHeight = 4, kTitle = 6, kCloseBox = 9 };

void __cdecl OnLayout(ObjectHeader* w) {
    Record("Layout");
    Packed().Bool(kVisible, true).Int(kWidth, 300).Int(kHeight, 200).Bool(kCloseBox, true).Text(kTitle, "Trace").SetOn(w);
}
void __cdecl OnHiddenLayout(ObjectHeader* w) {
    Record("Layout");
    Packed().Bool(kVisible, false).Int(kWidth, 200).Int(kHeight, 100).SetOn(w);
}
void __cdecl OnCreateControls(ObjectHeader*) { Record("CreateControls"); }
void __cdecl OnSetupBindings(ObjectHeader*) { Record("SetupBindings"); }
void __cdecl OnOpen(ObjectHeader*) { Record("Open"); }
void __cdecl OnClose(ObjectHeader* w) {
    Record("Close");
    if (WindowTest::Current() && WindowTest::Current()->closeInsideClose) RuntimeCloseWindow(w);
}
bool __cdecl OnCancelClose(ObjectHeader* w) {
    WindowTest* t = WindowTest::Current();
    if (!t) return false;
    Record("CancelClose");
    if (t->askSessionInCancelClose) {
        t->askSessionInCancelClose = false;  // once: a nested question would ask again
        t->sessionAnswerInside = SendMessageW(AsWindow(w)->native->handle.Get(), WM_QUERYENDSESSION, 0, 0);
    }
    return t->refuseClose;
}
void __cdecl OnActivate(ObjectHeader*) { Record("Activate"); }
void __cdecl OnDeactivate(ObjectHeader*) { Record("Deactivate"); }
void __cdecl OnResized(ObjectHeader*) { Record("Resized"); }
void __cdecl OnMoved(ObjectHeader*) { Record("Moved"); }
void __cdecl OnPaint(ObjectHeader*, ObjectHeader* g) {
    Record("Paint");
    graphicsForeColorSetter(g, 0, 0xFF0000);
    RuntimeGraphicsFillRect(g, 10, 10, 50, 40);
    if (WindowTest* t = WindowTest::Current()) {
        RuntimeLockUnlockObjects(g, t->paintGraphics);
        t->paintGraphics = g;
    }
}

ClassRecord* WindowSubclass(void* layout) {
    ClassRecord* base = ClassOfDefinition(WindowDefinition());
    ClassRecord* c = RuntimeNewClass(base, base->methodCount, 0, base->eventCount, base->staticMethodCount,
                                     base->propertyCount);
    c->name = StringMakeC("TestWindow1");
    c->instanceSize = 144 + 8;  // own fields after the Window part
    auto set = [c](WindowEvent e, void* f) { c->events[e].function = f; };
    set(kWindowLayout, layout);
    set(kWindowCreateControls, reinterpret_cast<void*>(&OnCreateControls));
    set(kWindowSetupBindings, reinterpret_cast<void*>(&OnSetupBindings));
    set(kWindowOpen, reinterpret_cast<void*>(&OnOpen));
    set(kWindowClose, reinterpret_cast<void*>(&OnClose));
    set(kWindowCancelClose, reinterpret_cast<void*>(&OnCancelClose));
    set(kWindowActivate, reinterpret_cast<void*>(&OnActivate));
    set(kWindowDeactivate, reinterpret_cast<void*>(&OnDeactivate));
    set(kWindowResized, reinterpret_cast<void*>(&OnResized));
    set(kWindowMoved, reinterpret_cast<void*>(&OnMoved));
    set(kWindowPaint, reinterpret_cast<void*>(&OnPaint));
    return c;
}

// Away from the corner where other test programs put their windows.
void __cdecl OnPlacedLayout(ObjectHeader* w) {
    Record("Layout");
    Packed().Bool(kVisible, true).Int(kLeft, 600).Int(kTop, 400).Int(kWidth, 300).Int(kHeight, 200).SetOn(w);
}

ClassRecord* PlacedWindowClass() {
    static ClassRecord* c = WindowSubclass(reinterpret_cast<void*>(&OnPlacedLayout));
    return c;
}

ClassRecord* VisibleWindowClass() {
    static ClassRecord* c = WindowSubclass(reinterpret_cast<void*>(&OnLayout));
    return c;
}
ClassRecord* HiddenWindowClass() {
    static ClassRecord* c = WindowSubclass(reinterpret_cast<void*>(&OnHiddenLayout));
    return c;
}

// The messages that show, activate, close and destroy a window.
const std::vector<UINT> kLifeMessages = {WM_SHOWWINDOW, WM_ACTIVATE, WM_CLOSE, WM_DESTROY, WM_NCDESTROY};

ExpectedMessage Sent(UINT message, unsigned flags = kAnyParameters, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ExpectedMessage{message, MessageKind::kSent, flags, wParam, lParam};
}

TEST_F(WindowTest, EventsFromCreationToCloseComeInOrder) {
    ObjectHandle w = Open(VisibleWindowClass());
    ASSERT_NE(HandleOf(w), nullptr);
    MessageRecorder messages(HandleOf(w), kLifeMessages);
    ASSERT_TRUE(RunUntil([&] { return IsWindowVisible(HandleOf(w)) != 0; }));
    RunIterations(3);
    RuntimeCloseWindow(w.Get());
    EXPECT_EQ(events.Compare({{"Layout", false},
                              {"CreateControls", false},
                              {"SetupBindings", false},
                              {"Open", false},
                              {"Activate", false},
                              {"Resized", true},
                              {"Moved", true},
                              // windows of other programs on the display may take the front
                              {"Deactivate", true},
                              {"Activate", true},
                              {"Paint", false},
                              {"CancelClose", false},
                              {"Deactivate", true},
                              {"Close", false}}),
              "");
    // Shown and activated by the loop; closed by destroying, not through WM_CLOSE.
    EXPECT_EQ(CompareMessages(messages.Messages(), {Sent(WM_SHOWWINDOW, kCheckWParam, TRUE),
                                                    Sent(WM_ACTIVATE, kCheckWParam, WA_ACTIVE),
                                                    // windows of other programs on the display may take the front
                                                    Sent(WM_ACTIVATE, kCheckWParam | kOptional, WA_INACTIVE),
                                                    Sent(WM_ACTIVATE, kCheckWParam | kOptional, WA_ACTIVE),
                                                    Sent(WM_ACTIVATE, kCheckWParam | kOptional, WA_INACTIVE),
                                                    Sent(WM_DESTROY), Sent(WM_NCDESTROY)}),
              "");
    EXPECT_EQ(AsWindow(w.Get())->native, nullptr);
    EXPECT_EQ(RuntimeViewWindowCount(), 0);
}

TEST_F(WindowTest, PaintDrawsOnTheScreenOverTheBackground) {
    ObjectHandle w = Open(PlacedWindowClass());
    HWND handle = HandleOf(w);
    ASSERT_TRUE(events.WaitFor("Paint")) << events.Text();
    RunIterations(2);
    GdiFlush();
    EXPECT_EQ(ScreenPixel(handle, 20, 20), RGB(255, 0, 0));        // Paint's rectangle
    EXPECT_EQ(ScreenPixel(handle, 59, 49), RGB(255, 0, 0));        // its last pixel
    EXPECT_EQ(ScreenPixel(handle, 60, 50), GetSysColor(COLOR_BTNFACE));  // the erased background
    EXPECT_EQ(ScreenPixel(handle, 200, 150), GetSysColor(COLOR_BTNFACE));
    // The Graphics of a finished paint draws nothing.
    ASSERT_NE(paintGraphics, nullptr);
    RuntimeGraphicsFillRect(paintGraphics, 100, 100, 50, 50);
    GdiFlush();
    EXPECT_EQ(ScreenPixel(handle, 120, 120), GetSysColor(COLOR_BTNFACE));
}

// A window property set as compiled code sets it: through the class's row.
void SetProperty(ObjectHeader* w, const char* name, intptr_t value) {
    ClassRecord* cls = w->classPtr;
    for (int32_t i = 0; i < cls->propertyCount; ++i) {
        const PropertyEntry& p = cls->properties[i];
        std::string declaration = StringText(p.declaration);
        if (declaration.substr(0, declaration.find('%')) != name) continue;
        reinterpret_cast<void(__cdecl*)(ObjectHeader*, int32_t, intptr_t)>(p.setter)(w, p.parameter, value);
        return;
    }
    ADD_FAILURE() << "no property " << name;
}

TEST_F(WindowTest, TheBackdropIsDrawnAtTheOriginInItsOwnSizeOverTheBackColor) {
    ObjectHandle w = Open(PlacedWindowClass());
    HWND handle = HandleOf(w);
    ObjectHandle picture = ObjectHandle::Adopt(newPicture(50, 30, 32));
    ObjectHandle g = ObjectHandle::Adopt(pictureGraphicsGetter(picture.Get(), 0));
    graphicsForeColorSetter(g.Get(), 0, 0x0000FF);
    RuntimeGraphicsFillRect(g.Get(), 0, 0, 50, 30);
    SetProperty(w.Get(), "Backdrop", reinterpret_cast<intptr_t>(picture.Get()));
    SetProperty(w.Get(), "BackColor", 0x00FF00);
    SetProperty(w.Get(), "HasBackColor", 1);
    ASSERT_TRUE(events.WaitFor("Paint")) << events.Text();
    RunIterations(2);
    GdiFlush();
    EXPECT_EQ(ScreenPixel(handle, 2, 2), RGB(0, 0, 255));     // backdrop
    EXPECT_EQ(ScreenPixel(handle, 20, 20), RGB(255, 0, 0));   // Paint draws over it
    EXPECT_EQ(ScreenPixel(handle, 49, 5), RGB(0, 0, 255));    // its last column
    EXPECT_EQ(ScreenPixel(handle, 5, 29), RGB(0, 0, 255));    // its last row
    EXPECT_EQ(ScreenPixel(handle, 50, 5), RGB(0, 255, 0));
    EXPECT_EQ(ScreenPixel(handle, 5, 30), RGB(0, 255, 0));
    EXPECT_EQ(ScreenPixel(handle, 70, 20), RGB(0, 255, 0));   // beyond it, the back colour
    EXPECT_EQ(ScreenPixel(handle, 20, 35), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(handle, 20, 60), RGB(0, 255, 0));
    EXPECT_EQ(ScreenPixel(handle, 250, 150), RGB(0, 255, 0));
}

TEST_F(WindowTest, AProgrammaticResizeIsAppliedOnTheNextIteration) {
    ObjectHandle w = Open(PlacedWindowClass());
    HWND handle = HandleOf(w);
    RunIterations(2);
    events.Clear();
    windowPosSetter(w.Get(), 2, 400);
    windowPosSetter(w.Get(), 3, 120);
    RECT client;
    GetClientRect(handle, &client);
    EXPECT_EQ(client.right, 300);  // pending until the loop comes round
    RunIterations(1);
    GetClientRect(handle, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 120);
    EXPECT_EQ(windowPosGetter(w.Get(), 2), 400);
    EXPECT_EQ(windowPosGetter(w.Get(), 0), 610);  // where the placement put it
    EXPECT_EQ(events.Compare({{"Resized", false}, {"Paint", true}}), "");

    AsWindow(w.Get())->fullScreen = 1;  // while full screen, the setters change nothing
    windowPosSetter(w.Get(), 2, 500);
    windowPosSetter(w.Get(), 0, 0);
    RunIterations(1);
    GetClientRect(handle, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(windowPosGetter(w.Get(), 0), 610);
    AsWindow(w.Get())->fullScreen = 0;
}

TEST_F(WindowTest, TheNativeWindowFollowsTheLayout) {
    ObjectHandle w = Open(VisibleWindowClass());
    HWND handle = HandleOf(w);
    ASSERT_NE(handle, nullptr);
    RECT client;
    GetClientRect(handle, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    wchar_t title[32] = {};
    GetWindowTextW(handle, title, 32);
    EXPECT_STREQ(title, L"Trace");
    EXPECT_NE(GetWindowLongW(handle, GWL_STYLE) & WS_SYSMENU, 0);
    wchar_t className[32] = {};
    GetClassNameW(handle, className, 32);
    EXPECT_STREQ(className, L"TWWindow");
    EXPECT_EQ(windowPosGetter(w.Get(), 2), 300);
    EXPECT_EQ(windowPosGetter(w.Get(), 3), 200);
}

TEST_F(WindowTest, AVisibleWindowAppearsOnlyOnTheNextIteration) {
    ObjectHandle w = Open(VisibleWindowClass());
    MessageRecorder messages(HandleOf(w), {WM_SHOWWINDOW});
    EXPECT_FALSE(IsWindowVisible(HandleOf(w)));  // Open has run, nothing is on screen yet
    EXPECT_EQ(CompareMessages(messages.Messages(), {}), "");
    RunIterations(1);
    EXPECT_TRUE(IsWindowVisible(HandleOf(w)));
    EXPECT_EQ(CompareMessages(messages.Messages(), {Sent(WM_SHOWWINDOW, kCheckParameters, TRUE, 0)}), "");
}

TEST_F(WindowTest, AHiddenWindowAppearsOnlyWhenShown) {
    ObjectHandle w = Open(HiddenWindowClass());
    MessageRecorder messages(HandleOf(w), {WM_SHOWWINDOW});
    RunIterations(3);
    EXPECT_FALSE(IsWindowVisible(HandleOf(w)));
    EXPECT_EQ(CompareMessages(messages.Messages(), {}), "");
    RuntimeShowWindow(w.Get());
    EXPECT_TRUE(IsWindowVisible(HandleOf(w)));
    EXPECT_EQ(AsWindow(w.Get())->visible, 1);
    EXPECT_EQ(CompareMessages(messages.Messages(), {Sent(WM_SHOWWINDOW, kCheckParameters, TRUE, 0)}), "");
    RuntimeHideWindow(w.Get());
    RunIterations(2);
    EXPECT_FALSE(IsWindowVisible(HandleOf(w)));
    EXPECT_EQ(CompareMessages(messages.Messages(), {Sent(WM_SHOWWINDOW, kCheckParameters, TRUE, 0),
                                                    Sent(WM_SHOWWINDOW, kCheckParameters, FALSE, 0)}),
              "");
}

TEST_F(WindowTest, CancelCloseKeepsTheWindowForCloseAndQuitting) {
    ObjectHandle w = Open(VisibleWindowClass());
    HWND handle = HandleOf(w);
    RunIterations(2);
    refuseClose = true;

    RuntimeCloseWindow(w.Get());
    EXPECT_EQ(HandleOf(w), handle) << "Close";

    EXPECT_TRUE(AnyRuntimeWindowRefusesClose()) << "quit";
    EXPECT_TRUE(AnyRuntimeWindowCancelsClose()) << "quit, as the application asks the window list";
    CloseEveryRuntimeWindow();
    EXPECT_EQ(HandleOf(w), handle) << "closing every window";

    refuseClose = false;
    events.Clear();
    RuntimeCloseWindow(w.Get());
    EXPECT_EQ(HandleOf(w), nullptr);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(events.Compare({{"CancelClose", false}, {"Deactivate", true}, {"Close", false}}), "");
}

TEST_F(WindowTest, ClosingInsideCloseDestroysOnceAfterTheHandler) {
    ObjectHandle w = Open(HiddenWindowClass());
    HWND handle = HandleOf(w);
    closeInsideClose = true;
    RuntimeCloseWindow(w.Get());
    EXPECT_FALSE(IsWindow(handle));
    // The inner Close asks CancelClose again but closes nothing twice.
    EXPECT_EQ(events.Compare({{"Layout", false},
                              {"CreateControls", false},
                              {"SetupBindings", false},
                              {"Open", false},
                              {"CancelClose", false},
                              {"Close", false},
                              {"CancelClose", false}}),
              "");
}

TEST_F(WindowTest, AClosedWindowsMethodsDoNothing) {
    ObjectHandle w = Open(VisibleWindowClass());
    RuntimeCloseWindow(w.Get());
    ASSERT_EQ(HandleOf(w), nullptr);
    events.Clear();
    AssertionCapture capture;
    RuntimeShowWindow(w.Get());
    RuntimeHideWindow(w.Get());
    RuntimeShowModal(w.Get());
    RuntimeCloseWindow(w.Get());
    formRefresh(w.Get());
    WindowForceUpdateFrontBuffer(w.Get());
    EXPECT_TRUE(events.Empty()) << events.Text();
    EXPECT_TRUE(capture.Reports().empty());
    EXPECT_EQ(HandleOf(w), nullptr);
    EXPECT_EQ(RuntimeViewWindowCount(), 0);
}

TEST_F(WindowTest, ANilWindowIsReportedNamingTheArgument) {
    AssertionCapture capture;
    RuntimeShowWindow(nullptr);
    RuntimeCloseWindow(nullptr);
    WindowDefaultConstructor(nullptr);
    ASSERT_EQ(capture.Reports().size(), 3u);
    EXPECT_EQ(capture.Reports()[0].unit, "runctl");
    EXPECT_EQ(capture.Reports()[0].condition, "self");
    EXPECT_EQ(capture.Reports()[2].condition, "window");
}

TEST_F(WindowTest, TheWindowObjectLivesOnWhileTheModuleHoldsIt) {
    int32_t live = RuntimeLiveObjectCount();
    {
        ObjectHandle w = Open(VisibleWindowClass());
        EXPECT_EQ(w.Get()->refCount, 2);  // the module's and the native window's
        RuntimeCloseWindow(w.Get());
        EXPECT_EQ(w.Get()->refCount, 1);
    }
    EXPECT_EQ(RuntimeLiveObjectCount(), live);
}

TEST_F(WindowTest, TheFrontWindowIsTheNewestVisibleOne) {
    ObjectHandle first = Open(VisibleWindowClass());
    ObjectHandle hidden = Open(HiddenWindowClass());
    RunIterations(2);
    EXPECT_EQ(FrontWindowObject(), first.Get());
    ObjectHandle second = Open(VisibleWindowClass());
    RunIterations(2);
    EXPECT_EQ(FrontWindowObject(), second.Get());
    RuntimeCloseWindow(second.Get());
    EXPECT_EQ(FrontWindowObject(), first.Get());
}

// The system asks every top-level window before the session ends: the
// answer is the application's (no window may refuse to close), given once
// by the newest window, and asking closes nothing.
TEST_F(WindowTest, TheSessionMayEndOnlyWhenNoWindowRefusesToClose) {
    ObjectHandle first = Open(VisibleWindowClass());
    ObjectHandle second = Open(VisibleWindowClass());
    RunIterations(2);
    struct Case {
        bool refuse;
        bool askNewest;
        LRESULT answer;
        size_t asked;  // CancelClose raised: every window, or up to the first that refuses
    } cases[] = {{false, true, TRUE, 2}, {true, true, FALSE, 1}, {true, false, TRUE, 0}, {false, false, TRUE, 0},
                 {false, true, TRUE, 2}};
    for (const Case& c : cases) {
        refuseClose = c.refuse;
        events.Clear();
        HWND asked = HandleOf(c.askNewest ? second : first);
        HWND other = HandleOf(c.askNewest ? first : second);
        const std::vector<UINT> watched = {WM_QUERYENDSESSION, WM_ENDSESSION, WM_CLOSE, WM_DESTROY};
        MessageRecorder askedMessages(asked, watched), otherMessages(other, watched);
        EXPECT_EQ(SendMessageW(asked, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), c.answer) << c.refuse;
        EXPECT_EQ(events.Count("CancelClose"), c.asked) << c.refuse;
        EXPECT_EQ(events.Count("Close"), 0u);
        // The question alone reaches a window: nothing closes, the other window is not asked.
        EXPECT_EQ(CompareMessages(askedMessages.Messages(),
                                  {Sent(WM_QUERYENDSESSION, kCheckParameters, 0, ENDSESSION_LOGOFF)}),
                  "")
            << c.refuse;
        EXPECT_EQ(CompareMessages(otherMessages.Messages(), {}), "") << c.refuse;
        EXPECT_NE(HandleOf(first), nullptr);
        EXPECT_NE(HandleOf(second), nullptr);
    }
    EXPECT_FALSE(gQuit);
}

// The system asks while the application is quitting and a CancelClose is
// running (as one that asks the user would be): the windows are not asked
// again inside it, and the session waits.
TEST_F(WindowTest, TheSessionQuestionDuringAQuitDoesNotAskTheWindowsAgain) {
    ObjectHandle app = ObjectHandle::Adopt(CreateInstance(ApplicationDefinition()));
    gApplicationObject = app.Get();
    ObjectHandle w = Open(VisibleWindowClass());
    RunIterations(2);
    events.Clear();
    refuseClose = true;  // the quit is refused, so the test goes on
    askSessionInCancelClose = true;
    sessionAnswerInside = -1;
    ApplicationQuit();
    gApplicationObject = nullptr;
    EXPECT_EQ(sessionAnswerInside, FALSE);
    EXPECT_EQ(events.Count("CancelClose"), 1u);
    EXPECT_NE(HandleOf(w), nullptr);
    EXPECT_FALSE(gQuit);
    events.Clear();
    EXPECT_EQ(SendMessageW(HandleOf(w), WM_QUERYENDSESSION, 0, 0), FALSE) << "asked afterwards: CancelClose refuses";
    EXPECT_EQ(events.Count("CancelClose"), 1u);
}

// The deferred destruction request: only wParam 1 with lParam 2 destroys
// the window, which then lets go of its object as a window whose handle
// went does.
TEST_F(WindowTest, TheDeferredDestructionRequestDestroysTheWindowOnlyWithItsOwnParameters) {
    struct Case {
        WPARAM wParam;
        LPARAM lParam;
        bool destroyed;
    } cases[] = {{1, 2, true}, {0, 2, false}, {1, 0, false}, {2, 1, false}, {1, 3, false}};
    for (const Case& c : cases) {
        ObjectHandle w = Open(HiddenWindowClass());
        HWND handle = HandleOf(w);
        ASSERT_NE(handle, nullptr);
        MessageRecorder messages(handle, {0x862, WM_DESTROY, WM_NCDESTROY});
        ASSERT_TRUE(PostMessageW(handle, 0x862, c.wParam, c.lParam));
        RunIterations(3);
        EXPECT_EQ(IsWindow(handle) == 0, c.destroyed) << c.wParam << "," << c.lParam;
        // Destroyed while the request is dispatched, or the request is all there is.
        std::vector<ExpectedMessage> expected = {
            ExpectedMessage{0x862, MessageKind::kPosted, kCheckParameters, c.wParam, c.lParam}};
        if (c.destroyed) expected.insert(expected.end(), {Sent(WM_DESTROY), Sent(WM_NCDESTROY)});
        EXPECT_EQ(CompareMessages(messages.Messages(), expected), "") << c.wParam << "," << c.lParam;
        EXPECT_EQ(HandleOf(w) == nullptr, c.destroyed) << c.wParam << "," << c.lParam;
        EXPECT_EQ(w.Get()->refCount, c.destroyed ? 1 : 2) << "the module's, and the native window's while it lives";
        CloseEveryRuntimeWindow();
        EXPECT_EQ(RuntimeViewWindowCount(), 0);
    }
}

// The screens are asked for once and kept; a display change releases them
// and the next use asks the system again.
TEST_F(WindowTest, ADisplayChangeMakesTheScreensBeAskedForAgain) {
    ObjectHandle w = Open(HiddenWindowClass());  // its placement used the main screen
    const int32_t builds = ScreenCacheBuilds();
    ASSERT_GE(builds, 1);
    ObjectHandle again = Open(HiddenWindowClass());
    MainScreenArea();
    EXPECT_EQ(ScreenCacheBuilds(), builds) << "kept";
    SendMessageW(HandleOf(w), WM_DISPLAYCHANGE, 24, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(ScreenCacheBuilds(), builds) << "asked for only when needed";
    ScreenArea area = MainScreenArea();
    EXPECT_EQ(ScreenCacheBuilds(), builds + 1);
    MainScreenArea();
    EXPECT_EQ(ScreenCacheBuilds(), builds + 1);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(area.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(area.height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(area.availableLeft, work.left);
    EXPECT_EQ(area.availableTop, work.top);
}

HPALETTE SelectedPalette(HWND handle) {
    HDC dc = GetDC(handle);
    HPALETTE palette = static_cast<HPALETTE>(GetCurrentObject(dc, OBJ_PAL));
    ReleaseDC(handle, dc);
    return palette;
}

// The runtime palette (the colour cube of the 8-bit pictures) is selected
// into the window's own device context when the window may realise its
// palette, and before it paints.
TEST_F(WindowTest, TheWindowRealisesTheRuntimePaletteWhenAskedAndWhenItPaints) {
    HPALETTE palette = RuntimePalette();
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[216] = {};
    ASSERT_EQ(GetPaletteEntries(palette, 0, 216, entries), 216u);
    EXPECT_EQ(RGB(entries[0].peRed, entries[0].peGreen, entries[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(entries[215].peRed, entries[215].peGreen, entries[215].peBlue), RGB(255, 255, 255));
    EXPECT_EQ(RGB(entries[36 * 5].peRed, entries[36 * 5].peGreen, entries[36 * 5].peBlue), RGB(255, 0, 0));

    ObjectHandle hidden = Open(HiddenWindowClass());  // never painted
    HWND handle = HandleOf(hidden);
    EXPECT_EQ(SelectedPalette(handle), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SendMessageW(handle, WM_QUERYNEWPALETTE, 0, 0), TRUE);
    EXPECT_EQ(SelectedPalette(handle), palette);

    // Shown behind the others, the window paints without being activated
    // (activation alone may bring the palette's question).
    ObjectHandle behind = Open(HiddenWindowClass());
    HWND painted = HandleOf(behind);
    EXPECT_EQ(SelectedPalette(painted), GetStockObject(DEFAULT_PALETTE));
    ShowWindow(painted, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(events.WaitFor("Paint")) << events.Text();
    EXPECT_NE(GetActiveWindow(), painted);
    EXPECT_EQ(SelectedPalette(painted), palette);
}

TEST_F(WindowTest, TheLoopEndsWhenTheLastWindowIsGone) {
    ObjectHandle w = Open(VisibleWindowClass());
    RunIterations(2);
    EXPECT_FALSE(gQuit);
    RuntimeCloseWindow(w.Get());
    RunIterations(1);
    EXPECT_TRUE(gQuit);
}

}  // namespace
