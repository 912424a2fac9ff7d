// Drawing on a window and from it, through the Window class record as
// compiled module code reaches them: the property Graphics (a Graphics on the
// window's client area) and the method DrawInto (the client area copied into
// another Graphics at a point), checked pixel by pixel against what the
// window shows on the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/Picture.h"
#include "graphics/PixelMap.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectFields.h"
#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "startup/ProcessState.h"
#include "startup/RuntimeMain.h"
#include "tests/TestSupport.h"
#include "tests/WindowTestSupport.h"
#include "ui/ViewWindow.h"
#include "ui/WindowEvents.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"
#include "ui/window.h"

namespace {

// Opens a window of a module-made Window subclass whose Layout handler sizes the client to 300 by
// 200 with a green BackColor and whose Paint handler fills one red rectangle, so every client
// pixel has a known colour given by ClientColour. Each test opens one through OpenPainted, which
// runs the event loop until the first paint and visibility. It then checks the screen, the
// window's Graphics property, or DrawInto's copy into a white Picture against that colour map.
// SetUp clears the paint counter and quit flag, and TearDown closes every runtime window and
// expects none to remain, so no test sees another's window.
constexpr int kClientWidth = 300, kClientHeight = 200;
constexpr COLORREF kBack = RGB(0, 255, 0);  // the window's BackColor
constexpr COLORREF kMark = RGB(255, 0, 0);  // Paint's rectangle
constexpr RECT kMarkRect = {10, 10, 60, 50};
// The signature the row lookups match for DrawInto; calls pass a Graphics and then the x and y of
// the destination point.
const char kDrawInto[] = "DrawInto%%o<Window>o<Graphics>ii";

// Counts Paint events; OpenPainted waits for it to pass zero, and SetUp resets it for each test.
int gPaints = 0;

// Window properties by table index.
enum { kVisible = 0, kLeft = 1, kTop = 2, kWidth = 3, kHeight = 4, kHasBackColor = 17, kBackColor = 18 };

// Sets the window's properties by table index: position 640,120, the client size, and BackColor.
// The value 0x00FF00 is the same number as kBack, RGB(0,255,0).
void __cdecl OnLayout(ObjectHeader* w) {
    Packed()
        .Bool(kVisible, true)
        .Int(kLeft, 640)
        .Int(kTop, 120)
        .Int(kWidth, kClientWidth)
        .Int(kHeight, kClientHeight)
        .Color(kBackColor, 0x00FF00)
        .Bool(kHasBackColor, true)
        .SetOn(w);
}
// The setter takes 0xRRGGBB, so 0xFF0000 is red, which the screen reads back as kMark; the
// rectangle's right and bottom become width 50 and height 40.
void __cdecl OnPaint(ObjectHeader*, ObjectHeader* g) {
    ++gPaints;
    graphicsForeColorSetter(g, 0, 0xFF0000);
    RuntimeGraphicsFillRect(g, kMarkRect.left, kMarkRect.top, kMarkRect.right - kMarkRect.left,
                            kMarkRect.bottom - kMarkRect.top);
}

// The function-local static builds the subclass once, so every test shares one class record, with
// Layout and Paint placed by event index.
ClassRecord* DrawnWindowClass() {
    static ClassRecord* c = [] {
        ClassRecord* cls = ModuleSubclass(WindowDefinition(), "DrawnWindow1", 0);
        cls->events[kWindowLayout].function = reinterpret_cast<void*>(&OnLayout);
        cls->events[kWindowPaint].function = reinterpret_cast<void*>(&OnPaint);
        return cls;
    }();
    return c;
}

// What the client area shows at a client point.
COLORREF ClientColour(int x, int y) {
    POINT p = {x, y};
    return PtInRect(&kMarkRect, p) ? kMark : kBack;
}

// Reads the Picture's PixelMap directly, row-major at y*width+x; x and y must lie inside the map.
// The low 24 bits hold 0xRRGGBB, which are split and repacked as a COLORREF so they compare with
// screen pixels.
COLORREF PicturePixel(ObjectHeader* picture, int x, int y) {
    PixelMap* map = FieldAt<PixelMap*>(picture, kPictureMapAt);
    uint32_t v = map->pixels[size_t(y) * size_t(map->width) + size_t(x)] & 0xFFFFFF;
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Six hex digits of the COLORREF for failure messages, so kMark prints as 0000FF.
std::string Hex(COLORREF c) {
    char text[16];
    snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(c));
    return text;
}

class WindowDrawingTest : public ::testing::Test {
protected:
    // Runs once per suite: registers the native window classes with this executable's instance and
    // installs the window layer before any window opens.
    static void SetUpTestSuite() {
        RegisterRuntimeWindowClasses(GetModuleHandleW(nullptr));
        InstallWindowLayer();
    }
    void SetUp() override {
        gPaints = 0;
        gQuit = false;
    }
    // Closes whatever the test left open and checks the view count is zero, so a leaked window
    // fails the test that leaked it.
    void TearDown() override {
        CloseEveryRuntimeWindow();
        gQuit = false;
        EXPECT_EQ(RuntimeViewWindowCount(), 0);
    }

    // A window as module code makes one, shown and painted.
    ObjectHandle OpenPainted() {
        // Made as module code makes it: a new object adopted by the handle, then the default
        // constructor. After the first paint, two more iterations and GdiFlush let queued drawing
        // reach the screen before ScreenPixel reads it.
        ObjectHandle w = ObjectHandle::Adopt(RuntimeNewObject(DrawnWindowClass()));
        WindowDefaultConstructor(w.Get());
        EXPECT_TRUE(RunUntil([&] { return gPaints > 0 && IsWindowVisible(HandleOf(w)); }));
        RunIterations(2);
        GdiFlush();
        return w;
    }
    static HWND HandleOf(const ObjectHandle& w) {
        // Null when the window has no native view.
        ViewWindow* view = AsWindow(w.Get())->native;
        return view ? view->handle.Get() : nullptr;
    }
    // The tests rely on a new 32-bit picture reading back as white wherever nothing has been
    // copied.
    static ObjectHandle WhitePicture(int width, int height) { return ObjectHandle::Adopt(newPicture(width, height, 32)); }
    static ObjectHandle GraphicsOf(const ObjectHandle& picture) {
        return ObjectHandle::Adopt(pictureGraphicsGetter(picture.Get(), 0));
    }
};

// First confirms the screen matches ClientColour at the corners and on both sides of the red
// edges, so a later mismatch belongs to DrawInto and not to the window.
TEST_F(WindowDrawingTest, DrawIntoCopiesTheClientAreaToThePointPixelForPixel) {
    ObjectHandle w = OpenPainted();
    HWND handle = HandleOf(w);
    ASSERT_NE(handle, nullptr);
    // The screen shows what the copy must show.
    for (POINT p : {POINT{0, 0}, POINT{10, 10}, POINT{59, 49}, POINT{60, 50}, POINT{299, 199}})
        ASSERT_EQ(ScreenPixel(handle, p.x, p.y), ClientColour(p.x, p.y)) << p.x << "," << p.y;

    // The points are the origin, an inner offset, a negative offset that clips the client's
    // top-left, and one where the 300x200 area runs past the 400x300 picture.
    struct Case {
        int x, y;
    } cases[] = {{0, 0}, {30, 20}, {-10, -5}, {150, 120}};
    const int width = 400, height = 300;
    for (const Case& c : cases) {
        ObjectHandle picture = WhitePicture(width, height);
        ObjectHandle g = GraphicsOf(picture);
        CallThroughRow<void>(w.Get(), kDrawInto, g.Get(), c.x, c.y);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Maps a picture pixel back to a client pixel. For case (30,20), picture (40,30)
                // is client (10,10), red, and picture (29,19) lies outside and stays white. For
                // (-10,-5), picture (0,0) is client (10,5), green.
                const int cx = x - c.x, cy = y - c.y;
                const bool inside = cx >= 0 && cy >= 0 && cx < kClientWidth && cy < kClientHeight;
                const COLORREF expected = inside ? ClientColour(cx, cy) : RGB(255, 255, 255);
                const COLORREF got = PicturePixel(picture.Get(), x, y);
                if (got == expected) continue;
                // Only the first mismatch is described; the rest are only counted.
                if (wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + Hex(got) + " not " + Hex(expected);
            }
        }
        EXPECT_EQ(wrong, 0) << "at (" << c.x << ", " << c.y << "), first " << first;
    }
}

// The copy is of the window, not of the screen: a window of another program
// over it does not show in the copy.
TEST_F(WindowDrawingTest, DrawIntoCopiesTheWindowNotWhatCoversIt) {
    ObjectHandle w = OpenPainted();
    HWND handle = HandleOf(w);
    // The cover starts at client (100,60) and is 150x100, hiding client x 100..249 and y 60..159,
    // all of it green.
    POINT corner = {100, 60};
    ClientToScreen(handle, &corner);
    WNDCLASSW plain = {};
    plain.lpfnWndProc = DefWindowProcW;
    plain.hInstance = GetModuleHandleW(nullptr);
    plain.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    plain.lpszClassName = L"OrvaneTestCover";
    RegisterClassW(&plain);  // once per process; later calls fail harmlessly
    // Topmost so it lies over the test window, a tool window with no taskbar button, and shown
    // without activation so the test window keeps focus.
    HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"OrvaneTestCover", L"", WS_POPUP, corner.x,
                                 corner.y, 150, 100, nullptr, nullptr, plain.hInstance, nullptr);
    ASSERT_NE(cover, nullptr);
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    // Waits until the screen really shows black under the cover, so the copy is taken while the
    // window is covered.
    ASSERT_TRUE(RunUntil([&] { return ScreenPixel(handle, 150, 100) == RGB(0, 0, 0); }));
    ObjectHandle picture = WhitePicture(kClientWidth, kClientHeight);
    ObjectHandle g = GraphicsOf(picture);
    CallThroughRow<void>(w.Get(), kDrawInto, g.Get(), 0, 0);
    // Three points under the cover must still read as the window drew them; (20,20), outside the
    // cover, checks the red.
    for (POINT p : {POINT{150, 100}, POINT{101, 61}, POINT{249, 159}, POINT{20, 20}})
        EXPECT_EQ(PicturePixel(picture.Get(), p.x, p.y), ClientColour(p.x, p.y)) << p.x << "," << p.y;
    DestroyWindow(cover);
}

TEST_F(WindowDrawingTest, TheWindowsGraphicsDrawsOnItsClientAreaUntilItCloses) {
    ObjectHandle w = OpenPainted();
    HWND handle = HandleOf(w);
    // Adopted because the getter returns a reference the handle must own.
    ObjectHandle g = ObjectHandle::Adopt(GetThroughRow<ObjectHeader*>(w.Get(), "Graphics"));
    ASSERT_TRUE(g);
    EXPECT_EQ(StringText(g.Get()->classPtr->name), std::string("Graphics"));
    // A second read must return the same object.
    ObjectHandle same = ObjectHandle::Adopt(GetThroughRow<ObjectHeader*>(w.Get(), "Graphics"));
    EXPECT_EQ(same.Get(), g.Get()) << "one Graphics per window";
    EXPECT_EQ(graphicsWidthGetter(g.Get(), 0), kClientWidth);
    EXPECT_EQ(graphicsHeightGetter(g.Get(), 0), kClientHeight);
    // 0x0000FF is blue in the 0xRRGGBB form the setter takes.
    graphicsForeColorSetter(g.Get(), 0, 0x0000FF);
    // Covers x 100..129 and y 120..139; the probes check both corners and the pixels just outside
    // them.
    RuntimeGraphicsFillRect(g.Get(), 100, 120, 30, 20);
    // It reaches the screen as the loop runs, as any drawing outside Paint does.
    ASSERT_TRUE(RunUntil([&] { return ScreenPixel(handle, 100, 120) == RGB(0, 0, 255); }));
    struct Probe {
        int x, y;
        COLORREF colour;
    } probes[] = {{100, 120, RGB(0, 0, 255)}, {129, 139, RGB(0, 0, 255)}, {130, 140, kBack}, {99, 119, kBack},
                  {20, 20, kMark}};
    for (const Probe& p : probes) EXPECT_EQ(ScreenPixel(handle, p.x, p.y), p.colour) << p.x << "," << p.y;
    // What it drew is what DrawInto copies.
    ObjectHandle picture = WhitePicture(kClientWidth, kClientHeight);
    ObjectHandle into = GraphicsOf(picture);
    CallThroughRow<void>(w.Get(), kDrawInto, into.Get(), 0, 0);
    for (const Probe& p : probes) EXPECT_EQ(PicturePixel(picture.Get(), p.x, p.y), p.colour) << p.x << "," << p.y;

    // Once closed, the property reads nil.
    RuntimeCloseWindow(w.Get());
    EXPECT_EQ(GetThroughRow<ObjectHeader*>(w.Get(), "Graphics"), nullptr) << "a closed window has none";
    // The two remaining references are those of g and same.
    EXPECT_EQ(g.Get()->refCount, 2) << "the window let its Graphics go";
    RuntimeGraphicsFillRect(g.Get(), 0, 0, 10, 10);  // kept by the module: draws nothing, and does not fail
    // A Graphics whose window is gone reports width 0.
    EXPECT_EQ(graphicsWidthGetter(g.Get(), 0), 0);
}

TEST_F(WindowDrawingTest, DrawIntoWithBadArgumentsDrawsNothing) {
    ObjectHandle w = OpenPainted();
    ObjectHandle picture = WhitePicture(50, 50);
    ObjectHandle g = GraphicsOf(picture);
    {
        // A nil Graphics raises NilObjectException through the row call instead of drawing.
        RaisedExceptions raised;
        CallThroughRow<void>(w.Get(), kDrawInto, static_cast<ObjectHeader*>(nullptr), 0, 0);
        EXPECT_EQ(raised.names, std::vector<std::string>{"NilObjectException"});
    }
    // Calls the method's function directly with a nil self. That call and the Graphics getter with
    // a nil self must each yield one report from unit runctl on condition self, and the getter
    // must return nil.
    const MethodEntry* drawInto = StaticMethodSigned(w.Get()->classPtr, kDrawInto);
    ASSERT_NE(drawInto, nullptr);
    auto call = reinterpret_cast<void(__cdecl*)(ObjectHeader*, ObjectHeader*, int32_t, int32_t)>(drawInto->function);
    {
        AssertionCapture capture;
        call(nullptr, g.Get(), 0, 0);
        const PropertyEntry* graphics = PropertyNamed(w.Get()->classPtr, "Graphics");
        auto getter = reinterpret_cast<ObjectHeader*(__cdecl*)(ObjectHeader*, int32_t)>(graphics->getter);
        EXPECT_EQ(getter(nullptr, 0), nullptr);
        ASSERT_EQ(capture.Reports().size(), 2u);
        for (const CapturedReport& r : capture.Reports()) {
            EXPECT_EQ(r.unit, "runctl");
            EXPECT_EQ(r.condition, "self");
        }
    }
    // After close, DrawInto copies nothing, so the picture stays white both at its corner and at
    // (20,20), where the window was red.
    RuntimeCloseWindow(w.Get());
    call(w.Get(), g.Get(), 0, 0);  // closed: nothing to copy
    EXPECT_EQ(PicturePixel(picture.Get(), 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PicturePixel(picture.Get(), 20, 20), RGB(255, 255, 255));
}

}  // namespace
