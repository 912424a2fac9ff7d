// Window objects and their native windows: creation in order, opening,
// showing on the next loop iteration, the modal run, closing, and the
// window procedure of TWWindow.
#include "ui/window.h"

#include <new>
#include <vector>

#include "graphics/DrawingContext.h"
#include "graphics/Graphics.h"
#include "graphics/Picture.h"
#include "graphics/PixelMap.h"
#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectFields.h"
#include "objects/ObjectHandle.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "objects/StringMap.h"
#include "objects/application.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "startup/ProcessState.h"
#include "startup/SystemVersion.h"
#include "strings/MemoryPool.h"
#include "strings/string.h"
#include "ui/ControlObject.h"
#include "ui/Focus.h"
#include "ui/HelpTags.h"
#include "ui/MenuItemClasses.h"
#include "ui/ModalStack.h"
#include "ui/MouseDispatch.h"
#include "ui/NilArgument.h"
#include "ui/RuntimePalette.h"
#include "ui/Screen.h"
#include "ui/SubPane.h"
#include "ui/UpwardCalls.h"
#include "ui/ViewWindow.h"
#include "ui/WindowControls.h"
#include "ui/WindowDrawing.h"
#include "ui/WindowEvents.h"
#include "ui/WindowFrames.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"

namespace {

bool gAnyWindowActivated = false;  // before the first activation, sizes and moves are not reported
HWND gHiddenTaskbar = nullptr;     // the taskbar a window without a menu bar hid; shown again on deactivation

// Asks for the window's destruction from a later message (wParam, lParam say which request it is).
constexpr UINT kDeferredDestroyMessage = 0x862;

void FinishClose(ViewWindow* view);

ViewWindow* ViewOf(ObjectHeader* window) { return window ? AsWindow(window)->native : nullptr; }

// Opening: each control's Open, then the window's.
void OpenWindow(ObjectHeader* window) {
    WindowEventLock lock(window);
    OpenWindowControls(window);
    RaiseWindowEvent(window, kWindowOpen);
}

// During start-up the opening events run behind a landing block, so that an
// exception in them is reported as any unhandled one.
void RaiseOpening(ObjectHeader* window) {
    if (gRunning) return OpenWindow(window);
    ObjectHandle exception = ObjectHandle::Adopt(ProtectedCall(
        [](void* context) { OpenWindow(static_cast<ObjectHeader*>(context)); }, window));
    if (exception) RuntimeUnhandledException(exception.Get());
}

// ---- Geometry ----------------------------------------------------------------------------

RECT ClientScreenRect(HWND handle) {
    RECT r = {0, 0, 0, 0};
    GetClientRect(handle, &r);
    MapWindowPoints(handle, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

Rect16 ToRect16(const RECT& r) {
    return Rect16{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// The window rectangle whose client area is bounds, for the window's styles.
RECT WindowRectFor(HWND handle, const Rect16& bounds) {
    RECT r = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    AdjustWindowRectEx(&r, DWORD(GetWindowLongW(handle, GWL_STYLE)), GetMenu(handle) != nullptr,
                       DWORD(GetWindowLongW(handle, GWL_EXSTYLE)));
    return r;
}

// ---- The native window -------------------------------------------------------------------

ViewWindow* ViewFromHandle(HWND handle) { return reinterpret_cast<ViewWindow*>(GetWindowLongPtrW(handle, 0)); }

HWND OwnerForNewWindow() {
    if (HWND modal = ModalStackNewestVisible()) return modal;
    if (!ModalStackIsEmpty()) return nullptr;
    if (gMDIMode) return gMDIFrame;
    HWND active = GetActiveWindow();
    ViewWindow* view = FindViewWindow(active);
    if (view && IsDocumentFrameCode(view->frameCode) && IsWindowVisible(active)) return active;
    return nullptr;
}

std::vector<wchar_t> WideTitle(StringValue* title) {
    StringHandle wide = StringHandle::Borrow(title).ToUtf16();
    std::vector<wchar_t> text;
    if (!wide.IsEmpty()) {
        const uint16_t* units = wide.Utf16();
        text.assign(units, units + wide.Length() / 2);
    }
    text.push_back(0);
    return text;
}

ViewWindow* NewView() {
    void* block = PoolAlloc(sizeof(ViewWindow), false);
    return new (block) ViewWindow;
}

void FreeView(ViewWindow* view) {
    view->~ViewWindow();
    PoolFree(view, sizeof(ViewWindow));
}

// Steps 1-3 of building the native window: the handle, its state and the lists.
ViewWindow* CreateNativeWindow(WindowObject* w, int32_t code) {
    FrameStyle f = StyleForFrameCode(code, w->closeBox, w->growIcon, w->zoomIcon, gMDIMode);
    RECT r = {w->bounds.left, w->bounds.top, w->bounds.right, w->bounds.bottom};
    AdjustWindowRectEx(&r, f.style, FALSE, f.exStyle);
    HWND owner = f.owned ? OwnerForNewWindow() : nullptr;
    HWND handle;
    if (IsWindowsNT()) {
        handle = CreateWindowExW(f.exStyle, L"TWWindow", WideTitle(w->title).data(), f.style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, owner, nullptr, gInstance, nullptr);
    } else {
        handle = CreateWindowExA(f.exStyle, "TWWindow", StringText(w->title), f.style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, owner, nullptr, gInstance, nullptr);
    }
    if (!handle) return nullptr;
    ViewWindow* view = NewView();
    view->finishClose = FinishClose;
    view->handle.Reset(handle);
    view->window = &w->header;
    RuntimeLockObject(&w->header);
    view->frameCode = code;
    view->resizable = f.resizable;
    view->shown = true;
    SetWindowLongPtrW(handle, 0, reinterpret_cast<LONG_PTR>(view));
    view->dropTarget.Register(view);
    ViewWindowListAdd(view);
    if (f.modal) ModalStackPush(handle);
    w->native = view;
    return view;
}

void ApplyBackground(WindowObject* w, ViewWindow* view) {
    view->ownBackground = w->hasBackColor != 0;
    if (view->ownBackground) {
        uint32_t c = w->backColor;
        view->backColor = RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    view->backdrop = w->backdrop;
}

// Steps 3-5 of closing: the window object lets go of everything and the
// native window goes. Destroying the handle may already have happened.
void FinishClose(ViewWindow* view) {
    ObjectHeader* window = view->window;
    WindowObject* w = AsWindow(window);
    NoteImplicitWindowClosed(window);
    ForgetWindowInput(view);
    if (StringMap* controls = w->controls) {
        // A control held elsewhere stays listed, so that its window can still be asked for it.
        std::vector<StringValue*> gone;
        controls->ForEach([&](StringValue* key, void* value) {
            auto* control = static_cast<ObjectHeader*>(value);
            if (control && control->refCount > 1) return;
            gone.push_back(key);
        });
        for (StringValue* key : gone) {
            void* value = nullptr;
            StringHandle held = StringHandle::Borrow(key);
            controls->Find(held.Get(), &value);
            controls->Remove(held.Get());
            RuntimeUnlockObject(static_cast<ObjectHeader*>(value));
        }
    }
    if (StringMap* handlers = w->menuHandlers) {
        w->menuHandlers = nullptr;
        handlers->ForEach([](StringValue*, void* h) { RuntimeUnlockObject(static_cast<ObjectHeader*>(h)); });
        delete handlers;
    }
    DestroyWindowPanes(view);
    ForgetWindowGraphics(view);
    if (StringMap* controls = w->controls)
        controls->ForEach([](StringValue*, void* value) {
            auto* object = static_cast<ObjectHeader*>(value);
            if (IsControl(object)) AsControl(object)->windowPane = nullptr;
        });
    w->native = nullptr;
    view->window = nullptr;
    view->helpTags.Reset();
    HWND handle = view->handle.Get();
    view->dropTarget.Reset();
    if (handle) SetWindowLongPtrW(handle, 0, 0);
    ViewWindowListRemove(view);
    ModalStackRemove(handle);
    if (handle && (view->frameCode == 10 || view->frameCode == 12)) ShowWindow(handle, SW_HIDE);
    view->handle.Reset();
    FreeView(view);
    RuntimeUnlockObject(window);
}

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

// The menu bar on or off: off, the window's menu is detached (the window
// keeps it); on, it is attached again. Either way the window changes its
// height by the bar, so that the client area keeps its size.
void ShowMenuBar(WindowObject* w, bool show) {
    ViewWindow* view = w->native;
    if (!view || gMDIMode) return;
    HWND handle = view->handle.Get();
    HMENU menu = show ? MenuBarHandle(w->menuBar) : nullptr;
    HMENU now = GetMenu(handle);
    if (now == menu) return;
    RECT client;
    GetClientRect(handle, &client);
    SetMenu(handle, menu);
    if ((now != nullptr) == (menu != nullptr)) return;
    RECT r = client;
    AdjustWindowRectEx(&r, DWORD(GetWindowLongW(handle, GWL_STYLE)), menu != nullptr,
                       DWORD(GetWindowLongW(handle, GWL_EXSTYLE)));
    SetWindowPos(handle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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

// Attaches the window's menu bar; the first menu makes the window taller by
// the bar, so that the client area keeps its size.
void AttachMenuBar(WindowObject* w) {
    HMENU menu = MenuBarHandle(w->menuBar);
    if (gMDIMode) return AttachFrameMenuBar(w->menuBar);
    ViewWindow* view = w->native;
    if (!view) return;
    HWND handle = view->handle.Get();
    bool hadMenu = GetMenu(handle) != nullptr;
    RECT client;
    GetClientRect(handle, &client);
    SetMenu(handle, menu);
    if (hadMenu || !menu) return;
    RECT r = client;
    AdjustWindowRectEx(&r, DWORD(GetWindowLongW(handle, GWL_STYLE)), TRUE, DWORD(GetWindowLongW(handle, GWL_EXSTYLE)));
    SetWindowPos(handle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Full screen on: the screen that holds the largest part of the window is
// covered, without caption or frame; the windowed rectangle is kept.
void EnterFullScreen(WindowObject* w, ViewWindow* view) {
    HWND handle = view->handle.Get();
    RECT b = {w->bounds.left, w->bounds.top, w->bounds.right, w->bounds.bottom};
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&b, MONITOR_DEFAULTTONEAREST), &info)) return;
    if (!view->fullScreen) view->windowedBounds = w->bounds;
    view->fullScreen = true;
    LONG style = GetWindowLongW(handle, GWL_STYLE);
    SetWindowLongW(handle, GWL_STYLE, style & ~(WS_CAPTION | WS_THICKFRAME));
    const RECT& r = info.rcMonitor;
    SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Full screen off: the styles of the frame come back and the client area
// lies at the windowed rectangle again.
void LeaveFullScreen(WindowObject* w, ViewWindow* view) {
    if (!view->fullScreen) return;
    HWND handle = view->handle.Get();
    view->fullScreen = false;
    w->bounds = view->windowedBounds;
    LONG style = GetWindowLongW(handle, GWL_STYLE);
    style |= (w->frame == 2 || w->frame == 4) ? WS_BORDER : WS_CAPTION;
    if (view->resizable) style |= WS_THICKFRAME;
    SetWindowLongW(handle, GWL_STYLE, style);
    RECT r = WindowRectFor(handle, w->bounds);
    SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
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

// ---- Lifecycle ---------------------------------------------------------------------------

extern "C" void RuntimeCreateWindow(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("window");
    WindowObject* w = AsWindow(window);
    NoteImplicitWindowCreated(window);
    w->menuBarVisible = 1;  // a window shows its menu bar unless its layout says otherwise
    RaiseWindowEvent(window, kWindowLayout);
    FrameMapping frame = MapFrame(w->frame);
    POINT offset = PlacementOffset(w->placement, frame.defaultPlacement, w->bounds, MainScreenArea());
    w->bounds = OffsetRect16(w->bounds, offset.x, offset.y);
    w->current = w->previous = w->bounds;
    w->controls = new StringMap;
    w->menuHandlers = new StringMap;
    ViewWindow* view = CreateNativeWindow(w, NormaliseFrameCode(frame.code, gMDIMode));
    // Without a native window the object stays as a closed window: its methods do nothing.
    if (!view) return;
    if (w->menuBar) AttachMenuBar(w);
    if (!w->visible) view->shown = false;
    RaiseWindowEvent(window, kWindowCreateControls);
    LayOutWindowControls(window);
    w->opened = 1;
    if (w->native) CreateWindowPanes(window);
    ApplyBackground(w, view);
    if (w->fullScreenPending && w->native) {
        w->fullScreenPending = 0;
        w->fullScreen = 1;
        EnterFullScreen(w, view);
    }
    RaiseWindowEvent(window, kWindowSetupBindings);
    if (w->visible && w->native) InvalidateRect(view->handle.Get(), nullptr, TRUE);
}

extern "C" void WindowDefaultConstructor(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("window");
    RaiseOpening(window);
}

bool CloseRuntimeWindow(ObjectHeader* window) {
    if (!window || !ViewOf(window)) return true;
    if (RaiseWindowBooleanEvent(window, kWindowCancelClose)) return false;
    ViewWindow* view = ViewOf(window);
    if (!view || view->closing) return true;
    view->closing = true;
    // The Close handlers run with the window locked; the last unlock destroys it.
    WindowEventLock lock(window);
    CloseWindowControls(window);
    RaiseWindowEvent(window, kWindowClose);
    return true;
}

extern "C" void RuntimeCloseWindow(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");
    CloseRuntimeWindow(window);
}

extern "C" void RuntimeShowWindow(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");
    ViewWindow* view = ViewOf(window);
    if (!view || view->closing) return;
    AsWindow(window)->visible = 1;
    view->shown = true;
    ShowWindow(view->handle.Get(), IsZoomed(view->handle.Get()) ? SW_SHOW : SW_SHOWNORMAL);
    BringWindowToTop(view->handle.Get());
    if (AsWindow(window)->fullScreen) EnterFullScreen(AsWindow(window), view);
}

extern "C" void RuntimeHideWindow(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");
    AsWindow(window)->visible = 0;
    ViewWindow* view = ViewOf(window);
    if (!view || !view->shown) return;
    view->shown = false;
    ShowWindow(view->handle.Get(), SW_HIDE);
}

extern "C" void RuntimeShowModal(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");
    if (!ViewOf(window)) return;
    ObjectHandle held = ObjectHandle::Borrow(window);
    RuntimeShowWindow(window);
    // The run ends when the window is hidden or closed.
    while (CurrentUpwardCalls().loopIteration && !gQuit) {
        ViewWindow* view = ViewOf(window);
        if (!view || !view->shown) break;
        CurrentUpwardCalls().loopIteration();
    }
}

// Method SetFocus: the window itself takes the keys, so none of its controls
// has the focus (keys then go to the window's KeyDown).
extern "C" void WindowSetFocus(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");
    ViewWindow* view = ViewOf(window);
    if (!view || view->closing) return;
    view->rememberedFocus = nullptr;
    Pane* focus = FocusPane();
    if (focus && focus->view == view) ClearFocus();
    if (GetActiveWindow() == view->handle.Get()) ::SetFocus(view->handle.Get());
}

extern "C" void WindowForceUpdateFrontBuffer(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");  // otherwise nothing: drawing already goes to the screen
}

extern "C" void formRefresh(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");
    if (ViewWindow* view = ViewOf(window)) InvalidateRect(view->handle.Get(), nullptr, TRUE);
}

extern "C" void formRefreshRect(ObjectHeader* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!window) RUNCTL_NIL("self");
    RECT r = {x, y, x + width, y + height};
    if (ViewWindow* view = ViewOf(window)) InvalidateRect(view->handle.Get(), &r, TRUE);
}

void PrepareRuntimeWindows() {
    // Showing may raise events that close windows: take the list first.
    std::vector<HWND> handles;
    for (int i = 0; i < ViewWindowListCount(); ++i) handles.push_back(ViewWindowListAt(i)->handle.Get());
    for (HWND handle : handles) {
        ViewWindow* view = FindViewWindow(handle);
        if (!view) continue;
        if (view->pendingGeometry) {
            view->pendingGeometry = false;
            RECT r = WindowRectFor(handle, AsWindow(view->window)->bounds);
            MoveWindow(handle, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
        view = FindViewWindow(handle);
        if (view && view->shown && !IsWindowVisible(handle)) ShowWindow(handle, SW_SHOW);
    }
}

int RuntimeViewWindowCount() { return ViewWindowListCount(); }

void CloseEveryRuntimeWindow() {
    // Each window is asked once: one that refuses stays open.
    std::vector<HWND> handles;
    for (int i = 0; i < ViewWindowListCount(); ++i) handles.push_back(ViewWindowListAt(i)->handle.Get());
    for (HWND handle : handles)
        if (ViewWindow* view = FindViewWindow(handle)) CloseRuntimeWindow(view->window);
}

bool AnyRuntimeWindowRefusesClose() {
    std::vector<HWND> handles;
    for (int i = 0; i < ViewWindowListCount(); ++i) handles.push_back(ViewWindowListAt(i)->handle.Get());
    for (HWND handle : handles) {
        ViewWindow* view = FindViewWindow(handle);
        if (view && RaiseWindowBooleanEvent(view->window, kWindowCancelClose)) return true;
    }
    return false;
}


// ---- Properties --------------------------------------------------------------------------

extern "C" int32_t windowPosGetter(ObjectHeader* window, int32_t selector) {
    if (!window) RUNCTL_NIL("self", 0);
    WindowObject* w = AsWindow(window);
    Rect16 r = w->bounds;
    if (ViewWindow* view = w->native) r = ToRect16(ClientScreenRect(view->handle.Get()));
    switch (selector) {
        case 0: return r.left;
        case 1: return r.top;
        case 2: return r.right - r.left;
        case 3: return r.bottom - r.top;
        default: return 0;
    }
}

extern "C" void windowPosSetter(ObjectHeader* window, int32_t selector, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    if (w->fullScreen) return;
    Rect16& b = w->bounds;
    switch (selector) {
        case 0: b = OffsetRect16(b, value - b.left, 0); break;
        case 1: b = OffsetRect16(b, 0, value - b.top); break;
        case 2: b.right = int16_t(b.left + value); break;
        case 3: b.bottom = int16_t(b.top + value); break;
        default: return;
    }
    if (w->native && w->frame != 2 && w->frame != 4) w->native->pendingGeometry = true;
}

extern "C" void windowVisibleSetter(ObjectHeader* window, int32_t, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    if (!AsWindow(window)->native) {
        AsWindow(window)->visible = value != 0;
        return;
    }
    if (value) {
        AsWindow(window)->visible = 1;
        AsWindow(window)->native->shown = true;  // shown on the next iteration
    } else {
        RuntimeHideWindow(window);
    }
}

extern "C" void windowFullScreenSetter(ObjectHeader* window, int32_t, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    bool on = value != 0;
    ViewWindow* view = w->native;
    if (!view) {  // applied when the native window is made
        w->fullScreen = on;
        w->fullScreenPending = on;
        return;
    }
    if (view->closing) return;
    if (on) {
        w->fullScreen = 1;  // the position setters do nothing from now on
        EnterFullScreen(w, view);
    } else {
        w->fullScreen = 0;
        LeaveFullScreen(w, view);
    }
}

extern "C" void windowTitleSetter(ObjectHeader* window, int32_t, StringValue* title) {
    if (!window) {
        RuntimeAssertionReport(0, 0, "runctl", __LINE__, "window",
                               "Trying to set the window's title, but there was no window");
        return;
    }
    WindowObject* w = AsWindow(window);
    RuntimeLockUnlockStrings(title, w->title);
    w->title = title;
    if (!w->native) return;
    if (IsWindowsNT())
        SetWindowTextW(w->native->handle.Get(), WideTitle(title).data());
    else
        SetWindowTextA(w->native->handle.Get(), StringText(title));
}

// MenuBarVisible: the window in front shows or hides its menu bar at once;
// any other does so when it is next activated.
extern "C" void windowMenuBarVisibleSetter(ObjectHeader* window, int32_t, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    w->menuBarVisible = value != 0;
    if (w->native && w->native->handle.Get() == GetForegroundWindow()) ShowMenuBar(w, w->menuBarVisible != 0);
}

// HasBackColor and BackColor: the row's parameter is the field's offset.
extern "C" void windowBackColorSetter(ObjectHeader* window, int32_t field, int32_t value) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    if (field == int32_t(offsetof(WindowObject, hasBackColor)))
        w->hasBackColor = value != 0;
    else
        w->backColor = uint32_t(value);
    if (!w->native) return;
    ApplyBackground(w, w->native);
    // The controls that show the window's colour behind them paint again too.
    RedrawWindow(w->native->handle.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

extern "C" void windowBackdropSetter(ObjectHeader* window, int32_t, ObjectHeader* picture) {
    if (!window) RUNCTL_NIL("self");
    WindowObject* w = AsWindow(window);
    RuntimeLockUnlockObjects(picture, w->backdrop);
    w->backdrop = picture;
    if (!w->native) return;
    w->native->backdrop = picture;
    InvalidateRect(w->native->handle.Get(), nullptr, TRUE);
}

extern "C" int32_t windowHandleGetter(ObjectHeader* window, int32_t) {
    if (!window) RUNCTL_NIL("self", 0);
    ViewWindow* view = AsWindow(window)->native;
    return view ? int32_t(reinterpret_cast<intptr_t>(view->handle.Get())) : 0;
}

extern "C" int32_t windowControlCountGetter(ObjectHeader* window, int32_t) {
    if (!window) RUNCTL_NIL("self", 0);
    StringMap* controls = AsWindow(window)->controls;
    return controls ? controls->Count() : 0;
}

extern "C" int32_t windowMouseGetter(ObjectHeader* window, int32_t which) {
    if (!window) RUNCTL_NIL("self", 0);
    POINT p = {0, 0};
    GetCursorPos(&p);
    if (ViewWindow* view = AsWindow(window)->native) ScreenToClient(view->handle.Get(), &p);
    return which == 0 ? p.x : p.y;
}

extern "C" int32_t windowNoValueGetter(ObjectHeader*, int32_t) { return 0; }

extern "C" ObjectHeader* WindowMenuBarGetter(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self", nullptr);
    ObjectHeader* menu = AsWindow(window)->menuBar;
    RuntimeLockObject(menu);
    return menu;
}

extern "C" void WindowMenuBarSetter(ObjectHeader* window, ObjectHeader* menu) {
    if (!window) RUNCTL_NIL("self");
    if (!gApplicationObject)
        RuntimeAssertionReport(0, 0, "runctl", __LINE__, "app",
                               "You don't have an application object and we're expecting one");
    WindowObject* w = AsWindow(window);
    RuntimeLockUnlockObjects(menu, w->menuBar);
    w->menuBar = menu;
    // The window in front with its bar hidden keeps it hidden: the new bar
    // shows when MenuBarVisible or an activation asks for it.
    if (!gMDIMode && w->native && !w->menuBarVisible && w->native->handle.Get() == GetForegroundWindow()) return;
    AttachMenuBar(w);
}

// Method _AddMenuHandler: the handler answers the menu item of that name
// while the window is in front (locked; a later one for the name replaces it).
extern "C" void WindowAddMenuHandler(ObjectHeader* window, StringValue* name, ObjectHeader* handler) {
    if (!window) RUNCTL_NIL("self");
    if (!name || !handler) return;
    WindowObject* w = AsWindow(window);
    if (!w->menuHandlers) return;  // closed: the window answers no menu any more
    void* old = nullptr;
    const bool had = w->menuHandlers->Find(name, &old);
    RuntimeLockObject(handler);
    w->menuHandlers->Insert(name, handler);
    if (had) RuntimeUnlockObject(static_cast<ObjectHeader*>(old));
}

// The MenuBar row: property routines take (object, parameter[, value]).
extern "C" ObjectHeader* windowMenuBarPropertyGetter(ObjectHeader* window, int32_t) {
    return WindowMenuBarGetter(window);
}
extern "C" void windowMenuBarPropertySetter(ObjectHeader* window, int32_t, ObjectHeader* menu) {
    WindowMenuBarSetter(window, menu);
}

namespace {

void __cdecl FinalizeWindow(ObjectHeader* window) {
    WindowObject* w = AsWindow(window);
    RuntimeUnlockObject(w->menuBar);
    w->menuBar = nullptr;
    if (StringMap* controls = w->controls) {
        w->controls = nullptr;
        controls->ForEach([](StringValue*, void* c) { RuntimeUnlockObject(static_cast<ObjectHeader*>(c)); });
        delete controls;
    }
    if (StringMap* handlers = w->menuHandlers) {
        w->menuHandlers = nullptr;
        handlers->ForEach([](StringValue*, void* h) { RuntimeUnlockObject(static_cast<ObjectHeader*>(h)); });
        delete handlers;
    }
    RuntimeUnlockObject(w->backdrop);
    RuntimeUnlockObject(w->mouseCursor);
    RuntimeUnlockObject(w->reserved3);
    StringRelease(w->title);
    StringRelease(w->balloonHelp);
    StringRelease(w->floaterProcess);
    w->backdrop = w->mouseCursor = w->reserved3 = nullptr;
    w->title = w->balloonHelp = w->floaterProcess = nullptr;
}

const ClassTypeRef kPictureType = ORVANE_CLASS_TYPE("Picture");
const ClassTypeRef kGraphicsType = ORVANE_CLASS_TYPE("Graphics");
const ClassTypeRef kMouseCursorType = ORVANE_CLASS_TYPE("MouseCursor");
const ClassTypeRef kDockItemType = ORVANE_CLASS_TYPE("DockItem");
const ClassTypeRef kMenuItemType = ORVANE_CLASS_TYPE("MenuItem");
const ClassTypeRef kWindowType = ORVANE_CLASS_TYPE("Window");
const ClassTypeRef kObjectType = ORVANE_CLASS_TYPE("Object");

#define FIELD_ROWS_OF WindowObject
#define POSITION(name, selector) \
    {0, name, &kIntegerType, Fn(&windowPosGetter), "windowPosGetter", Fn(&windowPosSetter), "windowPosSetter", selector}

PropertyRow kWindowProperties[] = {
    {0, "Visible", &kBooleanType, nullptr, "boolGetter", Fn(&windowVisibleSetter), "windowVisibleSetter",
     FIELD_AT(visible)},
    POSITION("Left", 0),
    POSITION("Top", 1),
    POSITION("Width", 2),
    POSITION("Height", 3),
    INT_FIELD("Placement", placement),
    {0, "Title", &kStringType, nullptr, "stringGetter", Fn(&windowTitleSetter), "windowTitleSetter", FIELD_AT(title)},
    {0, "FullScreen", &kBooleanType, nullptr, "boolGetter", Fn(&windowFullScreenSetter), "windowFullScreenSetter",
     FIELD_AT(fullScreen)},
    {0, "MenuBarVisible", &kBooleanType, nullptr, "boolGetter", Fn(&windowMenuBarVisibleSetter),
     "windowMenuBarVisibleSetter", FIELD_AT(menuBarVisible)},
    BOOL_FIELD("CloseBox", closeBox),
    BOOL_FIELD("GrowIcon", growIcon),
    BOOL_FIELD("ZoomIcon", zoomIcon),
    INT_FIELD("Frame", frame),
    BOOL_FIELD("Composite", composite),
    BOOL_FIELD("LiveResize", liveResize),
    {0, "Backdrop", &kPictureType.header, nullptr, "objGetter", Fn(&windowBackdropSetter), "windowBackdropSetter",
     FIELD_AT(backdrop)},
    {0, "Graphics", &kGraphicsType.header, Fn(&windowGraphicsGetter), "windowGraphicsGetter", nullptr, nullptr, 0},
    {0, "HasBackColor", &kBooleanType, nullptr, "boolGetter", Fn(&windowBackColorSetter), "windowBackColorSetter",
     FIELD_AT(hasBackColor)},
    {0, "BackColor", &kColorType, nullptr, "intGetter", Fn(&windowBackColorSetter), "windowBackColorSetter",
     FIELD_AT(backColor)},
    STRING_FIELD("BalloonHelp", balloonHelp),
    SHORT_FIELD("MinWidth", minWidth),
    SHORT_FIELD("MinHeight", minHeight),
    SHORT_FIELD("MaxWidth", maxWidth),
    SHORT_FIELD("MaxHeight", maxHeight),
    INT_FIELD("MacProcId", macProcId),
    OBJECT_FIELD("MouseCursor", &kMouseCursorType.header, mouseCursor),
    {0, "ControlCount", &kIntegerType, Fn(&windowControlCountGetter), "windowControlCountGetter", nullptr, nullptr, 0},
    STRING_FIELD("FloaterProcess", floaterProcess),
    {0, "MouseX", &kIntegerType, Fn(&windowMouseGetter), "windowMouseGetter", nullptr, nullptr, 0},
    {0, "MouseY", &kIntegerType, Fn(&windowMouseGetter), "windowMouseGetter", nullptr, nullptr, 1},
    {0, "MacWindowPtr", &kIntegerType, Fn(&windowNoValueGetter), "windowNoValueGetter", nullptr, nullptr, 0},
    {0, "WinHWND", &kIntegerType, Fn(&windowHandleGetter), "windowHandleGetter", nullptr, nullptr, 0},
    {0, "DockItem", &kDockItemType.header, Fn(&windowNoValueGetter), nullptr, nullptr, nullptr, 0},
    {0, "MenuBar", &kMenuItemType.header, Fn(&windowMenuBarPropertyGetter), "windowMenuBarPropertyGetter",
     Fn(&windowMenuBarPropertySetter), "windowMenuBarPropertySetter", 0},
};

#undef FIELD_ROWS_OF
#undef POSITION

const ParameterRecord kShowWithinParams[] = {{"parentWindow", &kWindowType.header, 0, {}, {}},
                                             {"facing", &kIntegerType, 0, {}, {}}};
const ParameterRecord kParentParams[] = {{"parentWindow", &kWindowType.header, 0, {}, {}}};
const ParameterRecord kRectParams[] = {{"x", &kIntegerType, 0, {}, {}},
                                       {"y", &kIntegerType, 0, {}, {}},
                                       {"width", &kIntegerType, 0, {}, {}},
                                       {"height", &kIntegerType, 0, {}, {}}};
const ParameterRecord kTypeParams[] = {{"type", &kStringType, 0, {}, {}}};
const ParameterRecord kIndexParams[] = {{"Index", &kIntegerType, 0, {}, {}}};
const ParameterRecord kNameParams[] = {{"str", &kStringType, 0, {}, {}}};
const ParameterRecord kNameIndexParams[] = {{"name", &kStringType, 0, {}, {}}, {"index", &kIntegerType, 0, {}, {}}};
const ParameterRecord kDrawIntoParams[] = {{"g", &kGraphicsType.header, 0, {}, {}},
                                           {"x", &kIntegerType, 0, {}, {}},
                                           {"y", &kIntegerType, 0, {}, {}}};
const ParameterRecord kObjectParams[] = {{"obj", &kObjectType.header, 0, {}, {}}};
const ParameterRecord kMenuHandlerParams[] = {{"name", &kStringType, 0, {}, {}},
                                              {"handler", &kObjectType.header, 0, {}, {}}};

#define METHOD(name, params, count, function, entryName) \
    {name, nullptr, params, count, function, entryName, {}, nullptr, nullptr, {}, 0}

MethodRow kWindowMethods[] = {
    METHOD("Show", nullptr, 0, Fn(&RuntimeShowWindow), "RuntimeShowWindow"),
    METHOD("ShowWithin", kShowWithinParams, 2, Fn(&RuntimeShowWindow), nullptr),
    METHOD("ShowModalWithin", kParentParams, 1, Fn(&RuntimeShowModal), nullptr),
    METHOD("Hide", nullptr, 0, Fn(&RuntimeHideWindow), "RuntimeHideWindow"),
    METHOD("Close", nullptr, 0, Fn(&RuntimeCloseWindow), "RuntimeCloseWindow"),
    METHOD("Refresh", nullptr, 0, Fn(&formRefresh), "formRefresh"),
    METHOD("RefreshRect", kRectParams, 4, Fn(&formRefreshRect), "formRefreshRect"),
    METHOD("ShowModal", nullptr, 0, Fn(&RuntimeShowModal), "RuntimeShowModal"),
    METHOD("NewDragItem", kRectParams, 4, nullptr, nullptr),
    METHOD("AcceptTextDrop", nullptr, 0, nullptr, nullptr),
    METHOD("AcceptPictureDrop", nullptr, 0, nullptr, nullptr),
    METHOD("AcceptFileDrop", kTypeParams, 1, Fn(&WindowAcceptFileDrop), "WindowAcceptFileDrop"),
    METHOD("AcceptMacDataDrop", kTypeParams, 1, nullptr, nullptr),
    METHOD("Control", kIndexParams, 1, Fn(&RuntimeControlAtIndex), "RuntimeControlAtIndex"),
    METHOD("Control", kNameParams, 1, Fn(&RuntimeControlReference), "RuntimeControlReference"),
    METHOD("Control", kNameIndexParams, 2, Fn(&RuntimeControlArrayItemReference), "RuntimeControlArrayItemReference"),
    METHOD("SetFocus", nullptr, 0, Fn(&WindowSetFocus), "WindowSetFocus"),
    METHOD("DrawInto", kDrawIntoParams, 3, Fn(&windowDrawInto), "windowDrawInto"),
    METHOD("UpdateNow", nullptr, 0, Fn(&WindowForceUpdateFrontBuffer), "WindowForceUpdateFrontBuffer"),
    METHOD("_AddControl", kObjectParams, 1, Fn(&WindowAddControl), "WindowAddControl"),
    METHOD("_AddMenuHandler", kMenuHandlerParams, 2, Fn(&WindowAddMenuHandler), "WindowAddMenuHandler"),
    METHOD("Window", nullptr, 0, Fn(&WindowDefaultConstructor), "WindowDefaultConstructor"),
};

#undef METHOD

}  // namespace

ObjectDefinition* WindowDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "Window", nullptr, int32_t(sizeof(WindowObject)), RuntimeCreateWindow, FinalizeWindow,
        ORVANE_ROWS(kWindowProperties), ORVANE_ROWS(kWindowMethods), WindowEventRows(), kWindowEventCount});
    return d;
}
