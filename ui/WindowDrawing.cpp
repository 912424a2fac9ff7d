/*
 * Gives a runtime window a Graphics drawing on its client area, copies that area into another
 * Graphics, and lets the Graphics go when the window is destroyed. The Graphics is made on first
 * request and kept in the native view, so windowGraphicsGetter returns the same object until
 * ForgetWindowGraphics detaches its surface and drops the view's reference.
 */
#include "ui/WindowDrawing.h"

#include <windows.h>

#include "graphics/DrawingContext.h"
#include "graphics/Graphics.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "orvane/exports.h"
#include "startup/Win32Owners.h"
#include "ui/NilArgument.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"

extern "C" ObjectHeader* windowGraphicsGetter(ObjectHeader* window, int32_t) {
    if (!window) RUNCTL_NIL("self", nullptr);
    ViewWindow* view = AsWindow(window)->native;
    if (!view || !view->handle.Get()) return nullptr;
    // The Graphics is made once per native view, and the view keeps its own reference; the lock
    // below belongs to the caller.
    if (!view->graphics) view->graphics = NewGraphicsObject(DrawingContextCreateOnWindow(view->handle.Get()));
    RuntimeLockObject(view->graphics);
    return view->graphics;
}

extern "C" void windowDrawInto(ObjectHeader* window, ObjectHeader* g, int32_t x, int32_t y) {
    if (!window) RUNCTL_NIL("self");
    if (!g) {
        RaiseNilObjectException();
        return;
    }
    ViewWindow* view = AsWindow(window)->native;
    DrawingContext* dc = GraphicsDrawingContext(g);
    if (!view || !view->handle.Get() || !dc) return;
    HWND handle = view->handle.Get();
    // What is still to be painted, the controls' panes included, is painted
    // first, so that the copy shows the window as it is now.
    RedrawWindow(handle, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client;
    if (!GetClientRect(handle, &client)) return;
    WindowDC source(handle);
    // GetClientRect gives a left and top of 0, so right and bottom are the client size, copied
    // from the client origin.
    DrawingContextCopyFromDevice(dc, source.Get(), 0, 0, client.right, client.bottom, x, y);
    // Pending GDI calls are flushed so the copy is complete when the call returns.
    GdiFlush();
}

void ForgetWindowGraphics(ViewWindow* view) {
    ObjectHeader* g = view->graphics;
    if (!g) return;
    view->graphics = nullptr;
    DrawingContextDetachSurface(GraphicsDrawingContext(g));
    RuntimeUnlockObject(g);
}
