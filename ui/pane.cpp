// The window procedure of TW_Pane and TW_CanvasPane: painting, and the
// mouse buttons handed to the window's mouse dispatch; the panes of
// standard controls with the procedure in front of the control's own, and
// the control notifications the top-level window offers its panes. Also what
// the focus and the mouse tracking do when a pane hides or goes.
#include <windowsx.h>

#include "startup/AssertionReport.h"
#include "startup/ProcessState.h"
#include "ui/Focus.h"
#include "ui/HelpTags.h"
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

// A button of a standard control: its control's MouseDown first; true
// when the control took the press, which the native control then never sees.
bool NativeButtonDown(Pane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!pane->view || pane->closing) return false;
    POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MapWindowPoints(pane->handle.Get(), pane->view->handle.Get(), &p, 1);
    bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
    return NativePaneMouseDown(pane, p, right, MouseMessageModifiers(wParam));
}

// The window a notification concerns, or nil.
HWND NotifyingWindow(UINT message, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL: return reinterpret_cast<HWND>(lParam);
        case WM_NOTIFY: return lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            return item && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
        }
        default: return nullptr;
    }
}

void PaneHidden(Pane* pane) {
    if (pane == FocusPane()) ClearFocus();
}

void PaneGoing(Pane* pane) {
    DropFocusFrom(pane);
    ForgetPaneInput(pane);
    ForgetPaneHelpTag(pane);
}

}  // namespace

void InstallPaneWatchers() { SetPaneWatchers(PaneWatchers{FocusPane, PaneHidden, PaneGoing}); }

LRESULT CALLBACK PaneWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Pane* pane = reinterpret_cast<Pane*>(GetWindowLongPtrW(handle, 0));
    if (!pane) return DefWindowProcW(handle, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: PaintPane(pane); return 0;
        case WM_ENABLE:
            // A pane with its own painting shows its new state (static text greys).
            if (pane->kind && pane->kind->paint) InvalidateRect(handle, nullptr, FALSE);
            break;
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
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_HSCROLL:
        case WM_VSCROLL: {
            LRESULT result = 0;  // a standard control inside a container pane
            if (OfferToChildPane(message, wParam, lParam, &result)) return result;
            break;
        }
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            // A standard control inside the pane (a slider's trackbar) shows
            // what its top-level window shows behind its controls.
            if (pane->view && pane->view->handle.Get() && !pane->closing)
                return SendMessageW(pane->view->handle.Get(), message, wParam, lParam);
            break;
        case WM_NCDESTROY:
            // The top-level window went first and took its children with it.
            pane->handle.Release();
            SetWindowLongPtrW(handle, 0, 0);
            break;
        default: break;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

Pane* CreateNativePane(ViewWindow* view, const Rect16& rect, const PaneKind* kind, DWORD style, DWORD exStyle,
                       const wchar_t* text) {
    if (!view || !view->handle.Get()) {
        RuntimeAssertionReport(0, 0, "pane", __LINE__, "No owner", nullptr);
        return nullptr;
    }
    HWND handle = CreateWindowExW(exStyle, kind->className, text ? text : L"",
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, view->handle.Get(), nullptr,
                                  gInstance, nullptr);
    if (!handle) return nullptr;
    Pane* pane = AdoptPaneWindow(view, handle, rect, kind);
    pane->native = true;
    SetPropW(handle, kPaneProperty, pane);
    LONG_PTR own = SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NativePaneProcedure));
    SetPropW(handle, kNativeProcedureProperty, reinterpret_cast<HANDLE>(own));
    return pane;
}

LRESULT CALLBACK NativePaneProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    auto own = reinterpret_cast<WNDPROC>(GetPropW(handle, kNativeProcedureProperty));
    if (!own) return DefWindowProcW(handle, message, wParam, lParam);
    Pane* pane = static_cast<Pane*>(GetPropW(handle, kPaneProperty));
    if (message == WM_NCDESTROY) {
        // The top-level window went first and took its children with it.
        if (pane) pane->handle.Release();
        RemovePropW(handle, kPaneProperty);
        RemovePropW(handle, kNativeProcedureProperty);
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        return CallWindowProcW(own, handle, message, wParam, lParam);
    }
    if (!pane || pane->closing) return CallWindowProcW(own, handle, message, wParam, lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            if (NativeButtonDown(pane, message, wParam, lParam)) return 0;
            // A MouseDown handler may have closed the control or its window.
            if (!IsWindow(handle) || GetPropW(handle, kPaneProperty) != pane || pane->closing) return 0;
            // A quick second click presses the control again rather than being a double click.
            if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
            break;
        case WM_SETFOCUS: {
            LRESULT result = CallWindowProcW(own, handle, message, wParam, lParam);
            if (GetPropW(handle, kPaneProperty) == pane && !pane->closing && FocusPane() != pane) GiveFocus(pane);
            return result;
        }
        default: break;
    }
    return CallWindowProcW(own, handle, message, wParam, lParam);
}

bool OfferToChildPane(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    Pane* pane = PaneFromHandle(NotifyingWindow(message, lParam));
    if (!pane || pane->closing || !pane->kind || !pane->kind->notify) return false;
    PaneLock lock(pane);
    LRESULT ignored = 0;
    return pane->kind->notify(pane, message, wParam, lParam, result ? result : &ignored);
}
