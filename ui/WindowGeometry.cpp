#include "ui/WindowGeometry.h"

#include "startup/ProcessState.h"
#include "ui/MenuItemClasses.h"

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

// ---- The menu bar and full screen -------------------------------------------------------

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
