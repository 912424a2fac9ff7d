// Repainting a 656 x 465 canvas whose Paint copies a picture of its size
// (as the route viewer's map does), against a bare BitBlt of the same
// picture onto the canvas's window, measured in the same run.
#include <windows.h>

#include <cstdio>

#include "graphics/DrawingContext.h"
#include "graphics/Graphics.h"
#include "graphics/Picture.h"
#include "graphics/PixelMap.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectFields.h"
#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "startup/RuntimeMain.h"
#include "startup/Win32Owners.h"
#include "startup/intrinsicClass.h"
#include "tests/WindowTestSupport.h"
#include "ui/Canvas.h"
#include "ui/ControlObject.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"
#include "ui/window.h"

namespace {

constexpr int32_t kWidth = 656, kHeight = 465, kPaints = 300;
ObjectHeader* gPicture = nullptr;
ObjectHeader* gCanvas = nullptr;
// Returns milliseconds from the performance counter (ticks × 1000 ÷ ticks per second); only
// differences between two calls are used.
double Now() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

// Counts raised Paint events; main waits for it to become positive before timing, then resets it
// so the printed count covers only the timed canvas paints.
int gPainted = 0;
// Read on every Paint, so flipping it between two RepaintMs runs changes what the same canvas does
// without rebuilding it.
bool gCopy = true;  // false: Paint is raised but draws nothing (the cost of the paint cycle alone)

void __cdecl CanvasPaint(ObjectHeader*, ObjectHeader* g) {
    // Source and destination rectangles are both the full kWidth × kHeight at the origin, so the
    // picture is copied one to one with no scaling.
    if (gCopy) RuntimeGraphicsDrawPicture(g, gPicture, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight);
    ++gPainted;
}

// Each round invalidates the whole client area without erasing the background. UpdateWindow then
// delivers the paint at once instead of waiting for the message loop. GdiFlush makes batched GDI
// work finish inside the timed span. The result is the mean over kPaints = 300 rounds.
double RepaintMs(HWND pane) {
    double start = Now();
    for (int i = 0; i < kPaints; ++i) {
        InvalidateRect(pane, nullptr, FALSE);
        UpdateWindow(pane);
        GdiFlush();
    }
    return (Now() - start) / kPaints;
}

void __cdecl WindowLayout(ObjectHeader* w) {
    Packed().Bool(0, true).Int(1, 20).Int(2, 20).Int(3, kWidth).Int(4, kHeight).SetOn(w);
}

void __cdecl WindowCreateControls(ObjectHeader* w) {
    ClassRecord* canvasClass = ModuleSubclass(CanvasDefinition(), "BenchCanvas", 0);
    canvasClass->events[7].function = reinterpret_cast<void*>(&CanvasPaint);  // Paint, after 3 + 4 inherited events
    gCanvas = WindowAllocateObject(w, canvasClass);
    ctlPosSetter(gCanvas, 2, kWidth);
    ctlPosSetter(gCanvas, 3, kHeight);
    WindowAddControl(w, gCanvas);
}

// A plain window whose WM_PAINT blits the picture: the platform's own
// invalidate-and-paint cycle with the least drawing code possible.
HBITMAP gPlainBitmap = nullptr;
int gPlainPainted = 0;

// Every message but WM_PAINT goes to default handling; the paint copies the shared bitmap through
// a memory DC, just as the canvas's bare-blit reference does.
LRESULT CALLBACK PlainWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(w, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    MemoryDC source;
    SelectedObject bitmap(source.Get(), gPlainBitmap);
    BitBlt(dc, 0, 0, kWidth, kHeight, source.Get(), 0, 0, SRCCOPY);
    EndPaint(w, &ps);
    ++gPlainPainted;
    return 0;
}

double PlainWindowRepaintMs() {
    WNDCLASSW c = {};
    c.lpfnWndProc = PlainWindowProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"CanvasBenchPlain";
    RegisterClassW(&c);
    HWND w = CreateWindowExW(0, c.lpszClassName, L"plain", WS_POPUP | WS_VISIBLE, 20, 20, kWidth, kHeight, nullptr,
                             nullptr, c.hInstance, nullptr);
    // The first paint happens here, before timing, so RepaintMs measures repaints of an already
    // shown window.
    UpdateWindow(w);
    double ms = RepaintMs(w);
    DestroyWindow(w);
    return ms;
}

}  // namespace

int main() {
    RuntimeInitProcessState(GetModuleHandleA(nullptr));
    BuildIntrinsicDefinitions();
    RegisterRuntimeWindowClasses(GetModuleHandleW(nullptr));
    InstallWindowLayer();

    ObjectHandle picture = ObjectHandle::Adopt(newPicture(kWidth, kHeight, 32));
    gPicture = picture.Get();
    {
        ObjectHandle g = ObjectHandle::Adopt(pictureGraphicsGetter(gPicture, 0));
        for (int i = 0; i < 64; ++i) {
            // Colours vary per rectangle so the copy is not of a uniform picture; for example, i =
            // 1 gives 0x040404 ^ 0x00FF40 = 0x04FB44.
            graphicsForeColorSetter(g.Get(), 0, (i * 0x040404) ^ 0x00FF40);
            // Rectangles step by (10, 7); at i = 63 one starts at (630, 441), so the last ones run
            // past the 656 × 465 edge.
            RuntimeGraphicsFillRect(g.Get(), i * 10, i * 7, 60, 40);
        }
        DrawingContextReleaseCurrent();
    }
    ClassRecord* windowClass = ModuleSubclass(WindowDefinition(), "BenchWindow", 0);
    windowClass->events[kWindowLayout].function = reinterpret_cast<void*>(&WindowLayout);
    windowClass->events[kWindowCreateControls].function = reinterpret_cast<void*>(&WindowCreateControls);
    ObjectHandle window = ObjectHandle::Adopt(RuntimeNewObject(windowClass));
    WindowDefaultConstructor(window.Get());
    // Timing must not start until the canvas has raised Paint once, since its pane handle is read
    // next.
    RunUntil([] { return gPainted > 0; });
    HWND pane = AsControl(gCanvas)->pane->handle.Get();

    // The canvas: invalidate and paint now, Paint copying the picture.
    gPainted = 0;
    double canvasMs = RepaintMs(pane);
    int painted = gPainted;
    // With the copy off, the same loop gives the cost of the paint cycle alone; canvasMs minus
    // cycleMs approximates the copy itself.
    gCopy = false;
    double cycleMs = RepaintMs(pane);

    // The reference: the same picture blitted onto the same window.
    PixelMap* map = FieldAt<PixelMap*>(gPicture, kPictureMapAt);
    // The reference copy uses the pane's window DC directly on each iteration, outside any
    // invalidate-and-paint cycle, and blits the picture's own bitmap.
    double start = Now();
    for (int i = 0; i < kPaints; ++i) {
        WindowDC dc(pane);
        MemoryDC source;
        SelectedObject bitmap(source.Get(), map->bitmap);
        BitBlt(dc.Get(), 0, 0, kWidth, kHeight, source.Get(), 0, 0, SRCCOPY);
        GdiFlush();
    }
    double blitMs = (Now() - start) / kPaints;

    // The plain window blits the very same bitmap, so every figure printed below copies identical
    // pixels.
    gPlainBitmap = map->bitmap;
    gPlainPainted = 0;
    double plainMs = PlainWindowRepaintMs();

    std::printf("canvas_bench: %d x %d, %d paints (%d raised Paint)\n", kWidth, kHeight, kPaints, painted);
    std::printf("  canvas Paint copying the picture: %.3f ms per paint\n", canvasMs);
    std::printf("  the paint cycle, Paint drawing nothing: %.3f ms per paint\n", cycleMs);
    std::printf("  bare BitBlt of the picture:       %.3f ms per copy\n", blitMs);
    std::printf("  plain window, WM_PAINT blitting:  %.3f ms per paint (%d painted)\n", plainMs, gPlainPainted);
    // A zero reference time prints a ratio of 0 rather than dividing by zero.
    std::printf("  ratio to the bare BitBlt: %.2f; to the plain window's paint: %.2f\n",
                blitMs > 0 ? canvasMs / blitMs : 0.0, plainMs > 0 ? canvasMs / plainMs : 0.0);
    RuntimeCloseWindow(window.Get());
    RuntimeUnlockObject(gCanvas);
    return 0;
}
