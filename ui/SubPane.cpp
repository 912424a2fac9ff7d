// Panes: their child windows, states, rectangles, locks and delegates.
#include "ui/SubPane.h"

#include <algorithm>
#include <new>

#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "startup/ProcessState.h"
#include "strings/MemoryPool.h"
#include "ui/ControlObject.h"
#include "ui/ViewWindow.h"

namespace {

// SetPaneWatchers sets these callbacks, and any of them may be null, so each use checks first.
PaneWatchers gWatchers = {};

// Without a focus watcher, no pane counts as focused.
Pane* WatchedFocusPane() { return gWatchers.focusPane ? gWatchers.focusPane() : nullptr; }

void PaneGoing(Pane* pane) {
    if (gWatchers.going) gWatchers.going(pane);
}

void DestroyPane(Pane* pane);

RECT ToRect(const Rect16& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// This removes every copy of pane; a pane that is absent leaves the list unchanged.
void Unlink(std::vector<Pane*>& list, Pane* pane) {
    list.erase(std::remove(list.begin(), list.end(), pane), list.end());
}

// The kind's detach runs first, while both links still stand; then both links are cleared and the
// lock that AttachDelegate took on the control is released. A pane with no control is left alone.
void DetachDelegate(Pane* pane) {
    ObjectHeader* control = pane->control;
    if (!control) return;
    if (pane->kind && pane->kind->detach) pane->kind->detach(pane);
    RUNTIME_ASSERT(AsControl(control)->pane == pane && "ctl->mDelegate == this");
    AsControl(control)->pane = nullptr;
    pane->control = nullptr;
    pane->mouseCursor = nullptr;
    RuntimeUnlockObject(control);
}

// Children go first, newest first, and each child's own call unlinks it from children, which ends
// the loop. The pane must not be focused or still locked here.
void DestroyPane(Pane* pane) {
    while (!pane->children.empty()) DestroyPane(pane->children.back());
    RUNTIME_ASSERT(pane != WatchedFocusPane() && "this != GetFocusPane()");
    RUNTIME_ASSERT(pane->lockCount <= 0 && "mLockCount <= 0");
    PaneGoing(pane);
    DetachDelegate(pane);
    if (pane->parent) Unlink(pane->parent->children, pane);
    if (pane->view) Unlink(pane->view->panes, pane);
    // Clearing the link makes PaneFromHandle return null for this window from now on.
    if (HWND handle = pane->handle.Get()) {
        // A standard control keeps its own extra bytes; its procedure passes on once the property is gone.
        if (pane->native)
            RemovePropW(handle, kPaneProperty);
        else
            SetWindowLongPtrW(handle, 0, 0);
    }
    pane->handle.Reset();
    // AdoptPaneWindow built the pane with placement new in pool memory, so it is destroyed by hand
    // and the memory goes back to the pool.
    pane->~Pane();
    PoolFree(pane, sizeof(Pane));
}

}  // namespace

void SetPaneWatchers(const PaneWatchers& watchers) { gWatchers = watchers; }

// A missing view or window gives an assertion report and null, and so does a failed
// CreateWindowExW, so callers must check. Slot 0 is set once the pane exists, and PaneFromHandle
// reads it from there.
Pane* CreatePane(ViewWindow* view, const Rect16& rect, const PaneKind* kind, DWORD exStyle) {
    if (!view || !view->handle.Get()) {
        RuntimeAssertionReport(0, 0, "SubPane", __LINE__, "No owner", nullptr);
        return nullptr;
    }
    HWND handle = CreateWindowExW(exStyle, kind->className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, view->handle.Get(),
                                  nullptr, gInstance, nullptr);
    if (!handle) return nullptr;
    Pane* pane = AdoptPaneWindow(view, handle, rect, kind);
    SetWindowLongPtrW(handle, 0, reinterpret_cast<LONG_PTR>(pane));
    return pane;
}

// Parent and control are left unset; the pane joins view->panes, where DestroyWindowPanes will
// find it.
Pane* AdoptPaneWindow(ViewWindow* view, HWND handle, const Rect16& rect, const PaneKind* kind) {
    void* block = PoolAlloc(sizeof(Pane), false);
    Pane* pane = new (block) Pane;
    pane->handle.Reset(handle);
    pane->rect = rect;
    pane->view = view;
    pane->kind = kind;
    view->panes.push_back(pane);
    return pane;
}

// A pane is visible only if it and every ancestor have ownVisible set; a null pane is never
// visible.
bool PaneIsVisible(const Pane* pane) {
    for (const Pane* p = pane; p; p = p->parent)
        if (!p->ownVisible) return false;
    return pane != nullptr;
}

// The test is half-open: a pane spanning 0 to 10 contains x 9 but not x 10.
bool PaneContains(const Pane* pane, POINT p) {
    const Rect16& r = pane->rect;
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Shared edges count as inside, so a rectangle is inside itself.
bool RectInside(const Rect16& inner, const Rect16& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The state spreads to every descendant, so showing a parent also shows children that were hidden
// on their own; the hidden watcher runs for each hidden pane, the parent before its children.
void SetPaneState(Pane* pane, PaneState state) {
    if (!pane) return;
    HWND handle = pane->handle.Get();
    switch (state) {
        case kPaneEnable: pane->enabled = true; if (handle) EnableWindow(handle, TRUE); break;
        case kPaneDisable: pane->enabled = false; if (handle) EnableWindow(handle, FALSE); break;
        case kPaneShow: pane->ownVisible = true; if (handle) ShowWindow(handle, SW_SHOWNA); break;
        case kPaneHide:
            pane->ownVisible = false;
            if (handle) ShowWindow(handle, SW_HIDE);
            if (gWatchers.hidden) gWatchers.hidden(pane);
            break;
    }
    for (Pane* child : pane->children) SetPaneState(child, state);
}

void SetPaneRect(Pane* pane, const Rect16& rect) {
    if (!pane) return;
    RECT before = ToRect(pane->rect);
    pane->rect = rect;
    HWND handle = pane->handle.Get();
    // Without a window or a view, only the stored rectangle changes.
    if (!handle || !pane->view) return;
    MoveWindow(handle, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
    // What the pane left and where it now is are drawn again.
    HWND window = pane->view->handle.Get();
    // The area the pane left is invalidated in the view window, and the pane itself is redrawn at
    // once.
    InvalidateRect(window, &before, TRUE);
    RedrawWindow(handle, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// The lock on the control lasts while the pane points to it, and DetachDelegate releases it.
void AttachDelegate(Pane* pane, ObjectHeader* control) {
    RuntimeLockObject(control);
    pane->control = control;
    AsControl(control)->pane = pane;
    pane->mouseCursor = AsControl(control)->mouseCursor;
}

// A second close does nothing. A locked pane stays until its last PaneLock is destroyed, and that
// destructor then destroys the pane.
void ClosePane(Pane* pane) {
    if (!pane || pane->closing) return;
    pane->closing = true;
    PaneGoing(pane);
    if (pane->lockCount <= 0) DestroyPane(pane);
}

// Panes are taken from the back of the list; DestroyPane removes each one and its children from
// view->panes, so the loop ends.
void DestroyWindowPanes(ViewWindow* view) {
    while (!view->panes.empty()) {
        Pane* pane = view->panes.back();
        PaneGoing(pane);
        pane->lockCount = 0;  // the window's own lock kept it until now
        DestroyPane(pane);
    }
    view->rememberedFocus = nullptr;
}

// Native controls are found by their window property and the runtime's own two classes by name
// through slot 0; any other window gives null.
Pane* PaneFromHandle(HWND handle) {
    if (!handle) return nullptr;
    if (HANDLE native = GetPropW(handle, kPaneProperty)) return static_cast<Pane*>(native);
    wchar_t name[32] = {};
    GetClassNameW(handle, name, 32);
    if (lstrcmpW(name, L"TW_Pane") != 0 && lstrcmpW(name, L"TW_CanvasPane") != 0) return nullptr;
    return reinterpret_cast<Pane*>(GetWindowLongPtrW(handle, 0));
}

PaneLock::PaneLock(Pane* pane) : pane_(pane), view_(pane ? pane->view : nullptr), window_(nullptr) {
    if (pane_) ++pane_->lockCount;
    if (view_) {
        window_ = view_->handle.Get();
        LockViewWindow(view_);
    }
}

// The last lock on a closing pane destroys it before the view's lock is released.
PaneLock::~PaneLock() {
    if (pane_ && --pane_->lockCount == 0 && pane_->closing) DestroyPane(pane_);
    if (view_) UnlockViewWindow(view_);
}

// This is true once the pane or its view has begun closing.
bool PaneLock::Gone() const {
    if (pane_ && pane_->closing) return true;
    return view_ && view_->closing;
}
