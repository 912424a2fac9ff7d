// The keyboard focus: one focus pane per process, the focus a window keeps
// while inactive, Tab order over a window's panes, and the focus calls
// through which the menus and the keyboard dispatcher reach the focus control.
#include "ui/Focus.h"

#include <algorithm>
#include <vector>

#include "orvane/exports.h"
#include "ui/ControlEvents.h"
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

// The one pane that holds the keyboard focus in the process, or nil. In this file only GiveFocus,
// ClearFocus and DropFocusFrom write it.
Pane* gFocusPane = nullptr;

// Runs after gFocusPane already names the pane. It moves the native focus unless the pane's window
// or one of its children has it already, then raises GotFocus and tells the kind. The kind is
// skipped if a GotFocus handler started closing the pane.
void GotFocus(Pane* pane) {
    // A pane that holds a standard control may have it focused already.
    HWND handle = pane->handle.Get();
    HWND focused = GetFocus();
    if (handle && focused != handle && !IsChild(handle, focused)) SetFocus(handle);
    if (pane->control && pane->kind) RaiseControlEvent(pane->control, pane->kind->gotFocus);
    if (pane->kind && pane->kind->focusChanged && !pane->closing) pane->kind->focusChanged(pane, true);
}

// Like GotFocus but leaves the native focus alone: LostFocus first, then the kind's focusChanged
// with false unless the pane is closing.
void LostFocus(Pane* pane) {
    if (pane->control && pane->kind) RaiseControlEvent(pane->control, pane->kind->lostFocus);
    if (pane->kind && pane->kind->focusChanged && !pane->closing) pane->kind->focusChanged(pane, false);
}

// A window counts as active only when it is the thread's active window; a null view never is.
bool WindowIsActive(ViewWindow* view) { return view && GetActiveWindow() == view->handle.Get(); }

// ---- The focus calls -------------------------------------------------------------------------------

ObjectHeader* SeamFocusControl() { return gFocusPane ? gFocusPane->control : nullptr; }

// The pane's kind enables its own menu commands first, under a PaneLock. If that call destroyed
// the pane, EnableMenuItems is not raised.
void SeamEnableMenuItems(ObjectHeader* control) {
    Pane* pane = control ? AsControl(control)->pane : nullptr;
    if (!pane || !pane->kind || pane->closing) return;
    if (pane->kind->enableMenuCommands) {
        PaneLock lock(pane);
        pane->kind->enableMenuCommands(pane);
        if (lock.Gone()) return;
    }
    RaiseControlEvent(control, pane->kind->enableMenuItems);
}

bool SeamDefaultCommand(ObjectHeader* control, StringValue* itemName) {
    Pane* pane = control ? AsControl(control)->pane : nullptr;
    // False means the command was not handled: there is no pane, no kind routine, or the pane is
    // closing.
    if (!pane || !pane->kind || !pane->kind->menuCommand || pane->closing) return false;
    PaneLock lock(pane);
    return pane->kind->menuCommand(pane, itemName);
}

bool SeamKeyDown(ObjectHeader* control, uint8_t key) {
    Pane* pane = control ? AsControl(control)->pane : nullptr;
    if (!pane || !pane->kind || !pane->kind->keyDown || pane->closing) return false;
    // The lock keeps the pane alive while the kind's key handling runs events that may close it.
    PaneLock lock(pane);
    return pane->kind->keyDown(pane, key);
}

// Tab order: the window's panes in creation order.
bool SeamMoveFocus(HWND handle, bool backwards) {
    ViewWindow* view = FindViewWindow(handle ? GetAncestor(handle, GA_ROOT) : nullptr);
    if (!view) return false;
    std::vector<Pane*> candidates;
    for (Pane* pane : view->panes)
        if (PaneAcceptsFocus(pane)) candidates.push_back(pane);
    if (candidates.empty()) return false;
    auto at = std::find(candidates.begin(), candidates.end(), gFocusPane);
    size_t n = candidates.size();
    size_t next;
    // A focus outside this window, or no focus at all, starts at the first candidate, or at the
    // last when going backwards.
    if (at == candidates.end())
        next = backwards ? n - 1 : 0;
    else
        next = (size_t(at - candidates.begin()) + (backwards ? n - 1 : 1)) % n;
    GiveFocus(candidates[next]);
    return true;
}

// The default routines, in the order of FocusCalls' fields.
FocusCalls gFocusCalls = {SeamFocusControl, ControlMenuHandler, SeamDefaultCommand,
                          SeamEnableMenuItems, SeamKeyDown,      SeamMoveFocus};

}  // namespace

const FocusCalls& CurrentFocusCalls() { return gFocusCalls; }

FocusCalls SetFocusCalls(const FocusCalls& calls) {
    FocusCalls previous = gFocusCalls;
    gFocusCalls = calls;
    return previous;
}

Pane* FocusPane() { return gFocusPane; }

// The pane's kind decides. A closing pane, or one whose kind has no acceptsFocus routine, refuses.
bool PaneAcceptsFocus(Pane* pane) {
    return pane && !pane->closing && pane->kind && pane->kind->acceptsFocus && pane->kind->acceptsFocus(pane);
}

void GiveFocus(Pane* pane) {
    if (!PaneAcceptsFocus(pane)) return;
    ViewWindow* view = pane->view;
    // While the window is inactive no events are raised; WindowFocusActivated gives the remembered
    // pane when the window is activated.
    if (!WindowIsActive(view)) {
        view->rememberedFocus = pane;  // given when the window is activated
        return;
    }
    if (gFocusPane == pane) return;
    Pane* old = gFocusPane;
    // The new pane is set before LostFocus runs, so the old pane's handlers already see it through
    // FocusPane.
    gFocusPane = pane;
    if (old) {
        PaneLock lock(old);
        LostFocus(old);
    }
    if (gFocusPane != pane) return;  // a handler moved it on
    PaneLock lock(pane);
    GotFocus(pane);
}

void ClearFocus() {
    Pane* old = gFocusPane;
    if (!old) return;
    // Unset before LostFocus, so a handler that gives or clears the focus does not find the old
    // pane still focused.
    gFocusPane = nullptr;
    PaneLock lock(old);
    LostFocus(old);
}

void DropFocusFrom(Pane* pane) {
    if (!pane) return;
    // Clearing both the process focus and the remembered focus keeps later Tab moves and
    // reactivation from reaching the pane.
    if (gFocusPane == pane) gFocusPane = nullptr;
    if (pane->view && pane->view->rememberedFocus == pane) pane->view->rememberedFocus = nullptr;
}

void WindowFocusActivated(ViewWindow* view, bool active) {
    if (!view || view->closing) return;
    if (active) {
        Pane* pane = view->rememberedFocus;
        // The remembered pane is consumed before GiveFocus runs. If the window is not yet the
        // active one, GiveFocus stores the pane again.
        view->rememberedFocus = nullptr;
        // The floating windows do not take the focus back.
        if (pane && view->frameCode != 1 && view->frameCode != 7) GiveFocus(pane);
        return;
    }
    // Deactivation touches the focus only when it lies in this window.
    if (gFocusPane && gFocusPane->view == view) {
        view->rememberedFocus = gFocusPane;  // dropped again if a LostFocus handler closes it
        ClearFocus();
    }
}

extern "C" ObjectHeader* RuntimeFocusControl() {
    ObjectHeader* control = SeamFocusControl();
    // Unlike the borrowed focusControl result, this adds a reference that the caller owns.
    if (control) RuntimeLockObject(control);
    return control;
}
