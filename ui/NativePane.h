// Standard controls in panes: a TW_Pane window holds the native control
// (a trackbar, a rich edit) as its only child, sized with it. The pane's
// window forwards the focus to the child and mirrors its enabling; the
// child's presses go first to the control's MouseDown, and a focus the
// child takes by itself is given to the pane. The child carries its pane
// as the window property "TWInstance".
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "orvane/abi.h"
#include "ui/NativeText.h"

struct Pane;
class PaneLock;

// What every standard control's pane keeps; each control kind extends it.
struct NativePane {
    Pane* pane = nullptr;   // nil once the control has let go of it
    HWND control = nullptr; // a child of the pane's window: goes with it
    WNDPROC controlProcedure = nullptr;  // the native control's own
};

// The pane's native control, or nil for a pane without one.
NativePane* NativePaneOf(Pane* pane);
// The native state of the pane's window or of its child.
NativePane* NativePaneOfWindow(HWND handle);

// Makes the child over the whole pane and subclasses both windows: the
// pane's window gets containerProcedure (which passes what it does not take
// to NativeContainerDefault), the child childProcedure (which passes to
// NativeControlDefault). The state is the caller's; it is freed by the
// child procedure at WM_NCDESTROY. False when the child could not be made.
bool AttachNativeControl(Pane* pane, NativePane* state, const wchar_t* className, DWORD style, DWORD exStyle,
                         WNDPROC containerProcedure, WNDPROC childProcedure);

LRESULT NativeContainerDefault(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// Presses (MouseDown first), the focus, then the native control's own procedure.
LRESULT NativeControlDefault(NativePane* state, HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// The native control's own procedure, nothing else.
LRESULT CallNativeProcedure(NativePane* state, HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// Forgets the state's windows (at the child's WM_NCDESTROY, before freeing it).
void DetachNativeControl(NativePane* state);

// The child procedure of a kind whose state is State (a NativePane): the
// default handling, and the state freed after the native control has seen
// its own WM_NCDESTROY.
template <class State>
LRESULT CALLBACK NativeChildProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<State*>(NativePaneOfWindow(handle));
    if (!s) return DefWindowProcW(handle, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        LRESULT r = CallNativeProcedure(s, handle, message, wParam, lParam);
        DetachNativeControl(s);
        delete s;
        return r;
    }
    return NativeControlDefault(s, handle, message, wParam, lParam);
}

// Events raised from inside the native control's own code (a notification
// it sends while it handles a key or a click) must not destroy it under
// that code: the pane and its window stay locked until the message queue
// is next read (ReleaseHeldPanes, ui/SubPane.h).
void HoldPaneUntilIdle(Pane* pane);

