// Standard controls in panes: the child over the pane, the two subclassed
// window procedures' common part, and the hold that outlives the native
// control's own code.
#include "ui/NativePane.h"

#include <windowsx.h>

#include <vector>

#include "startup/ProcessState.h"
#include "ui/Focus.h"
#include "ui/MouseDispatch.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

const wchar_t kInstanceProperty[] = L"TWInstance";
const wchar_t kStateProperty[] = L"OrvaneNativePane";
// Posted to the pane's window: lParam is the PaneLock to let go of.

}  // namespace

NativePane* NativePaneOfWindow(HWND handle) {
    return handle ? static_cast<NativePane*>(GetPropW(handle, kStateProperty)) : nullptr;
}

NativePane* NativePaneOf(Pane* pane) { return pane ? NativePaneOfWindow(pane->handle.Get()) : nullptr; }

bool AttachNativeControl(Pane* pane, NativePane* state, const wchar_t* className, DWORD style, DWORD exStyle,
                         WNDPROC containerProcedure, WNDPROC childProcedure) {
    HWND container = pane ? pane->handle.Get() : nullptr;
    if (!container) return false;
    RECT client;
    GetClientRect(container, &client);
    HWND child = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, client.right,
                                 client.bottom, container, nullptr, gInstance, nullptr);
    if (!child) return false;
    state->pane = pane;
    state->control = child;
    pane->nativeChild = child;
    SetPropW(child, kInstanceProperty, pane);
    SetPropW(child, kStateProperty, state);
    SetPropW(container, kStateProperty, state);
    state->controlProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(childProcedure)));
    SetWindowLongPtrW(container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(containerProcedure));
    return true;
}

void DetachNativeControl(NativePane* state) {
    if (!state->control) return;
    RemovePropW(state->control, kInstanceProperty);
    RemovePropW(state->control, kStateProperty);
    if (HWND container = GetParent(state->control)) RemovePropW(container, kStateProperty);
    SetWindowLongPtrW(state->control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->controlProcedure));
    if (state->pane && state->pane->nativeChild == state->control) state->pane->nativeChild = nullptr;
    state->control = nullptr;
    state->pane = nullptr;
}

LRESULT NativeContainerDefault(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    NativePane* state = NativePaneOfWindow(handle);
    switch (message) {
        case WM_SIZE:
            if (state && state->control) MoveWindow(state->control, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            if (state && state->control) SetFocus(state->control);
            return 0;
        case WM_ENABLE:
            if (state && state->control) EnableWindow(state->control, BOOL(wParam));
            return 0;
        default: break;
    }
    return PaneWindowProcedure(handle, message, wParam, lParam);
}

LRESULT CallNativeProcedure(NativePane* state, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(state->controlProcedure, handle, message, wParam, lParam);
}

LRESULT NativeControlDefault(NativePane* state, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Pane* pane = state->pane;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: {
            if (!pane || !pane->view) break;
            POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            MapWindowPoints(handle, pane->view->handle.Get(), &p, 1);
            bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
            // Taken by MouseDown: the native control never sees the press.
            HoldPaneUntilIdle(pane);
            if (NativePaneMouseDown(pane, p, right, MouseMessageModifiers(wParam))) return 0;
            break;
        }
        case WM_MOUSEWHEEL: {
            // The wheel comes to the focused control; turned over another
            // pane, that pane is offered it first.
            if (!pane || !pane->view) break;
            POINT screen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT own;
            GetWindowRect(handle, &own);
            if (!PtInRect(&own, screen) && WindowMouseWheel(pane->view, wParam, lParam)) return 0;
            break;
        }
        case WM_SETFOCUS: {
            LRESULT r = CallNativeProcedure(state, handle, message, wParam, lParam);
            // Clicked or tabbed into by the system: the pane takes the focus.
            if (pane && FocusPane() != pane && !pane->closing) {
                HoldPaneUntilIdle(pane);
                GiveFocus(pane);
            }
            return r;
        }
        default: break;
    }
    return CallNativeProcedure(state, handle, message, wParam, lParam);
}

namespace {
// The holds taken since the loop last read the queue. A posted message per
// hold would be read before any input: a handler that changes a field on
// every iteration (a drag) would then keep the button's release waiting
// for ever.
std::vector<PaneLock*>& HeldPanes() {
    static std::vector<PaneLock*> held;
    return held;
}
}  // namespace

void HoldPaneUntilIdle(Pane* pane) {
    if (!pane || !pane->handle.Get()) return;
    HeldPanes().push_back(new PaneLock(pane));
}

void ReleaseHeldPanes() {
    std::vector<PaneLock*> held;
    held.swap(HeldPanes());
    for (PaneLock* lock : held) delete lock;  // may destroy panes and windows
}
