// The window procedure of TW_Pane and TW_CanvasPane: painting, and the
// mouse buttons handed to the window's mouse dispatch. Also what the focus
// and the mouse tracking do when a pane hides or goes.
#include <windowsx.h>

#include "ui/Focus.h"
#include "ui/MouseDispatch.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

void PaintPane(Pane* pane) {
    if (pane->kind && pane->kind->paint && !pane->closing) return pane->kind->paint(pane);
    PAINTSTRUCT ps;
    BeginPaint(pane->handle.Get(), &ps);
    EndPaint(pane->handle.Get(), &ps);
}

// Button messages go to the top-level window in its client coordinates.
void ForwardButton(Pane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!pane->view || pane->closing) return;
    POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MapWindowPoints(pane->handle.Get(), pane->view->handle.Get(), &p, 1);
    bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
    bool doubleClick = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
    WindowMouseDown(pane->view, p, right, doubleClick, MouseMessageModifiers(wParam));
}

void PaneHidden(Pane* pane) {
    if (pane == FocusPane()) ClearFocus();
}

void PaneGoing(Pane* pane) {
    DropFocusFrom(pane);
    ForgetPaneInput(pane);
}

}  // namespace

void InstallPaneWatchers() { SetPaneWatchers(PaneWatchers{FocusPane, PaneHidden, PaneGoing}); }

LRESULT CALLBACK PaneWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Pane* pane = reinterpret_cast<Pane*>(GetWindowLongPtrW(handle, 0));
    if (!pane) return DefWindowProcW(handle, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: PaintPane(pane); return 0;
        case WM_ERASEBKGND: return 1;  // the pane's painting covers it, or what is behind shows through
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: ForwardButton(pane, message, wParam, lParam); return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(handle, &p);
            WindowMouseUp(p);
            return 0;
        }
        case WM_NCDESTROY:
            // The top-level window went first and took its children with it.
            pane->handle.Release();
            SetWindowLongPtrW(handle, 0, 0);
            break;
        default: break;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}
