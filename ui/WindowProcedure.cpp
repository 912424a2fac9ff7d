// The window procedure of TWWindow: painting, activation of the window and
// the application, sizes and moves, menu commands, the mouse buttons, the
// session's end and the handle's destruction, each as a runtime window
// answers it.
#include "ui/window.h"

#include "graphics/DrawingContext.h"
#include "graphics/Graphics.h"
#include "graphics/Picture.h"
#include "graphics/PixelMap.h"
#include "objects/ObjectFields.h"
#include "objects/ObjectHandle.h"
#include "objects/application.h"
#include "startup/ProcessState.h"
#include "strings/string.h"
#include "ui/Focus.h"
#include "ui/HelpTags.h"
#include "ui/MenuItemClasses.h"
#include "ui/ModalStack.h"
#include "ui/MouseDispatch.h"
#include "ui/RuntimePalette.h"
#include "ui/Screen.h"
#include "ui/SubPane.h"
#include "ui/UpwardCalls.h"
#include "ui/ViewWindow.h"
#include "ui/WindowControls.h"
#include "ui/WindowEvents.h"
#include "ui/WindowFrames.h"
#include "ui/WindowGeometry.h"
#include "ui/WindowLifecycle.h"
#include "ui/WindowObject.h"

namespace {

bool gAnyWindowActivated = false;  // before the first activation, sizes and moves are not reported
HWND gHiddenTaskbar = nullptr;     // the taskbar a window without a menu bar hid; shown again on deactivation

// Asks for the window's destruction from a later message (wParam, lParam say which request it is).
constexpr UINT kDeferredDestroyMessage = 0x862;

ViewWindow* ViewFromHandle(HWND handle) { return reinterpret_cast<ViewWindow*>(GetWindowLongPtrW(handle, 0)); }

// ---- Messages ----------------------------------------------------------------------------

using PaintHandler = void(__cdecl*)(ObjectHeader* window, ObjectHeader* g);

// Paint with a fresh Graphics on the paint's device context. The Graphics
// loses its surface when the paint ends, so one kept by the module draws
// nothing afterwards instead of on a device context that is gone.
void RaisePaint(ViewWindow* view, HDC device) {
    ObjectHeader* window = view->window;
    WindowEventLock lock(window);
    void* handler = EventHandlerFor(window, *WindowEventRow(kWindowPaint));
    if (!handler) return;
    RECT client;
    GetClientRect(view->handle.Get(), &client);
    DrawingContext* dc = DrawingContextCreateOnDevice(device, client.right, client.bottom);
    ObjectHandle g = ObjectHandle::Adopt(NewGraphicsObject(dc));
    if (!g) return;
    reinterpret_cast<PaintHandler>(handler)(window, g.Get());
    DrawingContextDetachSurface(dc);
}

void DrawBackdrop(ObjectHeader* picture, HDC device) {
    PixelMap* map = picture ? FieldAt<PixelMap*>(picture, kPictureMapAt) : nullptr;
    if (!map || !map->bitmap) return;
    // A bitmap is selected into one device context at a time: the picture's
    // own Graphics may hold it as the current context.
    DrawingContextReleaseCurrent();
    MemoryDC source;
    SelectedObject bitmap(source.Get(), map->bitmap);
    BitBlt(device, 0, 0, map->width, map->height, source.Get(), 0, 0, SRCCOPY);
}

void PaintView(ViewWindow* view) {
    PaintDC paint(view->handle.Get());
    if (!paint.Get()) return;
    SelectRuntimePalette(paint.Get());
    SetTextAlign(paint.Get(), TA_BASELINE);
    DrawBackdrop(view->backdrop, paint.Get());
    RaisePaint(view, paint.Get());
}

LRESULT EraseView(ViewWindow* view, HDC dc) {
    RECT r;
    GetClientRect(view->handle.Get(), &r);
    GdiHandle<HBRUSH> brush(CreateSolidBrush(view->ownBackground ? view->backColor : GetSysColor(COLOR_BTNFACE)));
    FillRect(dc, &r, brush.Get());
    return 1;
}

// A control that paints no colour of its own (a check box, a push button)
// shows the window's back colour behind it, when the window has one. The
// brush given lasts until the next one: the control paints with it as soon
// as it has it.
LRESULT ControlColor(ViewWindow* view, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT own = 0;
    if (OfferToChildPane(message, wParam, lParam, &own)) return own;
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (!view->ownBackground) return DefWindowProcW(view->handle.Get(), message, wParam, lParam);
    GdiHandle<HBRUSH> brush(CreateSolidBrush(view->backColor));
    if (!brush) return DefWindowProcW(view->handle.Get(), message, wParam, lParam);
    view->controlBrush = std::move(brush);  // the previous one is deleted
    SetBkColor(dc, view->backColor);
    return reinterpret_cast<LRESULT>(view->controlBrush.Get());
}

// The window may realise its palette in the foreground: true when it did.
LRESULT RealizeWindowPalette(HWND handle) {
    WindowDC dc(handle);
    UINT mapped = SelectRuntimePalette(dc.Get());
    if (mapped != GDI_ERROR && mapped > 0) InvalidateRect(handle, nullptr, FALSE);
    return mapped != GDI_ERROR;
}

// The display changed: the screens are asked for again when next needed.
void DisplayChanged() { ReleaseScreens(); }

// The system asks whether the session may end: it may when the application
// would quit, that is when no window refuses to close. Every top-level
// window is asked; the newest runtime window answers for the application,
// so that each CancelClose is raised once. Nothing closes yet. While the
// application is quitting already (a CancelClose may be asking the user),
// the windows are not asked again inside it: the session waits.
LRESULT QueryEndSession(ViewWindow* view) {
    if (ViewWindowListCount() > 0 && ViewWindowListAt(0) != view) return TRUE;
    if (gApplicationObject && FieldAt<uint8_t>(gApplicationObject, kAppQuittingAt)) return FALSE;
    return AnyRuntimeWindowRefusesClose() ? FALSE : TRUE;
}

// A destruction asked for earlier, delivered when the loop next reads the queue.
bool DeferredDestroy(HWND handle, WPARAM wParam, LPARAM lParam) {
    if (wParam != 1 || lParam != 2) return false;
    DestroyWindow(handle);
    return true;
}

void ActivateView(ViewWindow* view, bool active) {
    gAnyWindowActivated = true;
    HWND handle = view->handle.Get();
    if (active) ShowMenuBar(AsWindow(view->window), AsWindow(view->window)->menuBarVisible != 0);
    view = FindViewWindow(handle);
    if (!view || !view->window) return;
    WindowFocusActivated(view, active);
    RaiseWindowEvent(view->window, active ? kWindowActivate : kWindowDeactivate);
    // The handler may have closed the window.
    view = FindViewWindow(handle);
    if (view && !view->closing) UpdateMenusForFrontWindow();
}

// The client area took its new size: controls follow, then Resized.
void ReportResized(ViewWindow* view) {
    WindowObject* w = AsWindow(view->window);
    w->current = ToRect16(ClientScreenRect(view->handle.Get()));
    LayOutLockedControls(view->window, w->current);
    view->resizedOwed = false;
    if (!view->closing) RaiseWindowEvent(view->window, kWindowResized);
}

void SizeView(ViewWindow* view) {
    if (!gAnyWindowActivated || view->closing) return;
    if (view->inSizeMove) {
        WindowObject* w = AsWindow(view->window);
        w->current = ToRect16(ClientScreenRect(view->handle.Get()));
        if (w->liveResize) LayOutLockedControls(view->window, w->current);
        view->resizedOwed = true;
        RaiseWindowEvent(view->window, kWindowResizing);
        return;
    }
    ReportResized(view);
}

void MoveView(ViewWindow* view) {
    if (!gAnyWindowActivated || view->closing) return;
    WindowObject* w = AsWindow(view->window);
    RECT r = ClientScreenRect(view->handle.Get());
    w->bounds = ToRect16(r);
    w->current = w->bounds;
    RaiseWindowEvent(view->window, kWindowMoved);
}

void ClampView(ViewWindow* view, WPARAM edge, RECT* dragged) {
    WindowObject* w = AsWindow(view->window);
    RECT window, client;
    GetWindowRect(view->handle.Get(), &window);
    GetClientRect(view->handle.Get(), &client);
    int32_t frameWidth = (window.right - window.left) - (client.right - client.left);
    int32_t frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
    ClampSizingRect(dragged, edge, SizeLimits{w->minWidth, w->minHeight, w->maxWidth, w->maxHeight}, frameWidth,
                    frameHeight);
}

// A window without a menu bar takes the whole screen's attention: the
// taskbar hides while the application is active. Only a taskbar that was
// showing is hidden, and only the one hidden is shown again.
void HideTaskbar() {
    if (gHiddenTaskbar) return;
    HWND taskbar = FindWindowW(L"SHELL_TRAYWND", nullptr);
    if (!taskbar || !IsWindowVisible(taskbar)) return;
    ShowWindow(taskbar, SW_HIDE);
    gHiddenTaskbar = taskbar;
}

void ShowHiddenTaskbar() {
    HWND taskbar = gHiddenTaskbar;
    gHiddenTaskbar = nullptr;
    if (taskbar && IsWindow(taskbar)) ShowWindow(taskbar, SW_SHOWNOACTIVATE);
}

// The application became active or inactive: its Activate or Deactivate.
void ActivateApplication(ViewWindow* view, bool active) {
    if (active && !AsWindow(view->window)->menuBarVisible) HideTaskbar();
    if (!active) ShowHiddenTaskbar();
    const ApplicationCalls& application = CurrentUpwardCalls().application;
    if (application.activation) application.activation(active, view->closing);
}

// A click on another window while a modal window is up is refused.
LRESULT MouseActivate(HWND handle) {
    HWND modal = ModalStackNewestVisible();
    if (modal && modal != handle) {
        MessageBeep(0);
        return MA_NOACTIVATEANDEAT;
    }
    return MA_ACTIVATE;
}

void MouseButtonDown(ViewWindow* view, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
    bool doubleClick = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
    WindowMouseDown(view, p, right, doubleClick, MouseMessageModifiers(wParam));
}

void MouseButtonUp(HWND handle, LPARAM lParam) {
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(handle, &p);
    WindowMouseUp(p);
}

// The handle went without the window closing (its owner was destroyed):
// the window object lets go as if closed.
void HandleDestroyed(ViewWindow* view) {
    view->dropTarget.Reset();  // while the handle still is
    HWND handle = view->handle.Release();
    view->helpTags.Release();  // an owned window, destroyed with its owner
    SetWindowLongPtrW(handle, 0, 0);
    ModalStackRemove(handle);
    view->closing = true;
    if (view->lockCount == 0) FinishClose(view);
}

}  // namespace

LRESULT CALLBACK ViewWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    ViewWindow* view = ViewFromHandle(handle);
    if (!view || !view->window) return DefWindowProcW(handle, message, wParam, lParam);
    LRESULT result = 0;
    switch (message) {
        case WM_CLOSE: CloseRuntimeWindow(view->window); return 0;
        case WM_PAINT: PaintView(view); return 0;
        case WM_ERASEBKGND: return EraseView(view, reinterpret_cast<HDC>(wParam));
        case WM_ACTIVATE: ActivateView(view, LOWORD(wParam) != WA_INACTIVE); return 0;
        case WM_ACTIVATEAPP: ActivateApplication(view, wParam != 0); break;
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC: return ControlColor(view, message, wParam, lParam);
        case WM_QUERYENDSESSION: return QueryEndSession(view);
        case WM_DISPLAYCHANGE: DisplayChanged(); break;
        case WM_SETTINGCHANGE: NumberSeparatorsChanged(); break;
        case WM_QUERYNEWPALETTE: return RealizeWindowPalette(handle);
        case WM_ENTERIDLE: ServiceHelpTags(view); break;
        case kDeferredDestroyMessage:
            if (DeferredDestroy(handle, wParam, lParam)) return 0;
            break;
        case WM_MOUSEACTIVATE: return MouseActivate(handle);
        case WM_COMMAND:
            if (lParam == 0) {  // a menu item or its shortcut
                ChooseMenuItem(LOWORD(wParam));
                return 0;
            }
            if (OfferToChildPane(message, wParam, lParam, &result)) return result;
            break;
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (OfferToChildPane(message, wParam, lParam, &result)) return result;
            break;
        case WM_INITMENU: UpdateMenusForFrontWindow(); return 0;
        case WM_ENTERSIZEMOVE: view->inSizeMove = true; break;
        case WM_EXITSIZEMOVE:
            view->inSizeMove = false;
            if (view->resizedOwed && !view->closing) ReportResized(view);
            break;
        case WM_SIZE: SizeView(view); return 0;
        case WM_MOVE: MoveView(view); return 0;
        case WM_SIZING: ClampView(view, wParam, reinterpret_cast<RECT*>(lParam)); return TRUE;
        case WM_SHOWWINDOW:
            SendMessageW(handle, WM_CHANGEUISTATE, 0x10002, 0);  // show focus rectangles
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: MouseButtonDown(view, message, wParam, lParam); return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: MouseButtonUp(handle, lParam); return 0;
        case WM_MOUSEWHEEL:
            if (WindowMouseWheel(view, wParam, lParam)) return 0;
            break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && WindowSetCursor(view, reinterpret_cast<HWND>(wParam))) return TRUE;
            break;
        case WM_NCDESTROY: HandleDestroyed(view); return 0;
        default: break;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}
