// The lifecycle of a runtime window: its native window on TWWindow made in
// order, opening, showing on the next loop iteration, the modal run,
// closing, and the window list as the rest of the runtime asks it.
#include "ui/window.h"

#include <new>
#include <vector>

#include "objects/ObjectHandle.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "objects/StringMap.h"
#include "orvane/exports.h"
#include "startup/ProcessState.h"
#include "startup/SystemVersion.h"
#include "strings/MemoryPool.h"
#include "strings/string.h"
#include "ui/ControlObject.h"
#include "ui/Focus.h"
#include "ui/ModalStack.h"
#include "ui/MouseDispatch.h"
#include "ui/NilArgument.h"
#include "ui/Screen.h"
#include "ui/SubPane.h"
#include "ui/UpwardCalls.h"
#include "ui/ViewWindow.h"
#include "ui/WindowControls.h"
#include "ui/WindowDrawing.h"
#include "ui/WindowEvents.h"
#include "ui/WindowFrames.h"
#include "ui/WindowGeometry.h"
#include "ui/WindowLifecycle.h"
#include "ui/WindowObject.h"

namespace {

ViewWindow* ViewOf(ObjectHeader* window) { return window ? AsWindow(window)->native : nullptr; }

// Opening: each control's Open, then the window's.
void OpenWindow(ObjectHeader* window) {
    // The lock holds the window and its native view through both steps; the controls open before
    // the window.
    WindowEventLock lock(window);
    OpenWindowControls(window);
    RaiseWindowEvent(window, kWindowOpen);
}

// During start-up the opening events run behind a landing block, so that an
// exception in them is reported as any unhandled one.
void RaiseOpening(ObjectHeader* window) {
    // Once the loop runs, exceptions take the normal path. Before that, ProtectedCall returns any
    // exception raised; it is reported as unhandled and released by the adopting handle.
    if (gRunning) return OpenWindow(window);
    ObjectHandle exception = ObjectHandle::Adopt(ProtectedCall(
        [](void* context) { OpenWindow(static_cast<ObjectHeader*>(context)); }, window));
    if (exception) RuntimeUnhandledException(exception.Get());
}

// ---- The native window -------------------------------------------------------------------

HWND OwnerForNewWindow() {
    // The owner is the newest visible modal window. If modals are stacked but none is visible,
    // there is no owner. In MDI mode the frame owns the window; otherwise the active window does,
    // but only when it is a visible runtime document window.
    if (HWND modal = ModalStackNewestVisible()) return modal;
    if (!ModalStackIsEmpty()) return nullptr;
    if (gMDIMode) return gMDIFrame;
    HWND active = GetActiveWindow();
    ViewWindow* view = FindViewWindow(active);
    if (view && IsDocumentFrameCode(view->frameCode) && IsWindowVisible(active)) return active;
    return nullptr;
}

ViewWindow* NewView() {
    // The view lives in pool memory and is built with placement new, so FreeView must run the
    // destructor and return the same size to the pool.
    void* block = PoolAlloc(sizeof(ViewWindow), false);
    return new (block) ViewWindow;
}

void FreeView(ViewWindow* view) {
    view->~ViewWindow();
    PoolFree(view, sizeof(ViewWindow));
}

// Steps 1-3 of building the native window: the handle, its state and the lists.
ViewWindow* CreateNativeWindow(WindowObject* w, int32_t code) {
    // The styles are chosen for the frame code. AdjustWindowRectEx grows bounds by the frame so
    // the client area matches bounds; no menu is counted here, since AttachMenuBar adds its height
    // later.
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
    // On failure nothing is allocated or locked, and w->native stays unset.
    if (!handle) return nullptr;
    ViewWindow* view = NewView();
    view->finishClose = FinishClose;
    view->handle.Reset(handle);
    view->window = &w->header;
    // The view holds a reference to the window object, which FinishClose releases last.
    RuntimeLockObject(&w->header);
    view->frameCode = code;
    view->resizable = f.resizable;
    // shown starts true; RuntimeCreateWindow clears it for a window that is not visible.
    view->shown = true;
    // The view is stored in the handle's first extra slot, which FinishClose clears before the
    // view is freed.
    SetWindowLongPtrW(handle, 0, reinterpret_cast<LONG_PTR>(view));
    view->dropTarget.Register(view);
    ViewWindowListAdd(view);
    // A modal frame is pushed on the modal stack at creation, so OwnerForNewWindow picks it as the
    // owner of later windows.
    if (f.modal) ModalStackPush(handle);
    w->native = view;
    return view;
}

}  // namespace

std::vector<wchar_t> WideTitle(StringValue* title) {
    StringHandle wide = StringHandle::Borrow(title).ToUtf16();
    std::vector<wchar_t> text;
    if (!wide.IsEmpty()) {
        const uint16_t* units = wide.Utf16();
        // Length counts bytes, halved here to UTF-16 units. The terminator is added in every case,
        // so an empty title gives a lone zero.
        text.assign(units, units + wide.Length() / 2);
    }
    text.push_back(0);
    return text;
}

void ApplyBackground(WindowObject* w, ViewWindow* view) {
    view->ownBackground = w->hasBackColor != 0;
    if (view->ownBackground) {
        uint32_t c = w->backColor;
        // backColor holds 0xRRGGBB, which RGB repacks as a COLORREF; for example, 0x336699 gives
        // red 0x33, green 0x66 and blue 0x99.
        view->backColor = RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    view->backdrop = w->backdrop;
}

void FinishClose(ViewWindow* view) {
    ObjectHeader* window = view->window;
    WindowObject* w = AsWindow(window);
    // Teardown runs in a fixed order: the implicit-instance entry, input state, the controls no
    // one else holds, menu handlers, panes and Graphics. Only then are the handle's links cleared
    // and the view freed. The window reference held by the view is dropped last.
    NoteImplicitWindowClosed(window);
    ForgetWindowInput(view);
    if (StringMap* controls = w->controls) {
        // A control held elsewhere stays listed, so that its window can still be asked for it.
        std::vector<StringValue*> gone;
        controls->ForEach([&](StringValue* key, void* value) {
            auto* control = static_cast<ObjectHeader*>(value);
            // A refCount above 1 means a reference other than the list's own.
            if (control && control->refCount > 1) return;
            gone.push_back(key);
        });
        // Keys are collected first so the map is not changed during ForEach. Each entry is then
        // found again, removed and unlocked.
        for (StringValue* key : gone) {
            void* value = nullptr;
            StringHandle held = StringHandle::Borrow(key);
            controls->Find(held.Get(), &value);
            controls->Remove(held.Get());
            RuntimeUnlockObject(static_cast<ObjectHeader*>(value));
        }
    }
    if (StringMap* handlers = w->menuHandlers) {
        // The field is cleared before any unlock, so code reached from an unlock does not find the
        // map being deleted.
        w->menuHandlers = nullptr;
        handlers->ForEach([](StringValue*, void* h) { RuntimeUnlockObject(static_cast<ObjectHeader*>(h)); });
        delete handlers;
    }
    DestroyWindowPanes(view);
    ForgetWindowGraphics(view);
    if (StringMap* controls = w->controls)
        controls->ForEach([](StringValue*, void* value) {
            auto* object = static_cast<ObjectHeader*>(value);
            // Controls that stay listed lose their pointer to the view about to be freed.
            if (IsControl(object)) AsControl(object)->windowPane = nullptr;
        });
    w->native = nullptr;
    view->window = nullptr;
    view->helpTags.Reset();
    HWND handle = view->handle.Get();
    view->dropTarget.Reset();
    // The handle's slot stops pointing at the view before the view is freed.
    if (handle) SetWindowLongPtrW(handle, 0, 0);
    ViewWindowListRemove(view);
    ModalStackRemove(handle);
    if (handle && (view->frameCode == 10 || view->frameCode == 12)) ShowWindow(handle, SW_HIDE);
    view->handle.Reset();
    FreeView(view);
    RuntimeUnlockObject(window);
}

// ---- Lifecycle ---------------------------------------------------------------------------

extern "C" void RuntimeCreateWindow(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("window");
    WindowObject* w = AsWindow(window);
    NoteImplicitWindowCreated(window);
    w->menuBarVisible = 1;  // a window shows its menu bar unless its layout says otherwise
    // Layout runs first, so the bounds, frame and placement it sets are used below.
    RaiseWindowEvent(window, kWindowLayout);
    FrameMapping frame = MapFrame(w->frame);
    POINT offset = PlacementOffset(w->placement, frame.defaultPlacement, w->bounds, MainScreenArea());
    w->bounds = OffsetRect16(w->bounds, offset.x, offset.y);
    // current and previous start equal to the placed bounds, so the first LayOutLockedControls
    // call moves controls only on a real resize.
    w->current = w->previous = w->bounds;
    // Both maps exist from here even if the native window fails. Controls added to a closed window
    // are then still listed, without a pane.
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
    // w->native is checked again because a handler above may have closed the window and freed the
    // view. opened is set first, so controls added from here on get their pane and Open in
    // WindowAddControl.
    if (w->native) CreateWindowPanes(window);
    ApplyBackground(w, view);
    // Full screen requested before the native window existed is applied now, once.
    if (w->fullScreenPending && w->native) {
        w->fullScreenPending = 0;
        w->fullScreen = 1;
        EnterFullScreen(w, view);
    }
    RaiseWindowEvent(window, kWindowSetupBindings);
    // The whole client area is repainted after the controls and the background are in place.
    if (w->visible && w->native) InvalidateRect(view->handle.Get(), nullptr, TRUE);
}

extern "C" void WindowDefaultConstructor(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("window");
    // Opening is kept apart from creation: the constructor raises Open, for the controls and then
    // the window.
    RaiseOpening(window);
}

bool CloseRuntimeWindow(ObjectHeader* window) {
    if (!window || !ViewOf(window)) return true;
    // CancelClose is asked before anything changes. If it returns true, the window stays open and
    // the caller gets false.
    if (RaiseWindowBooleanEvent(window, kWindowCancelClose)) return false;
    ViewWindow* view = ViewOf(window);
    // The view is read again because CancelClose may have closed the window. The closing flag
    // makes any nested close return at once.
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
    // A maximised window is shown in its current state; otherwise it is restored to its normal
    // size.
    ShowWindow(view->handle.Get(), IsZoomed(view->handle.Get()) ? SW_SHOW : SW_SHOWNORMAL);
    BringWindowToTop(view->handle.Get());
    // Full screen is applied again on every show.
    if (AsWindow(window)->fullScreen) EnterFullScreen(AsWindow(window), view);
}

extern "C" void RuntimeHideWindow(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");
    // visible is cleared even without a native view, so a window hidden before creation starts out
    // hidden.
    AsWindow(window)->visible = 0;
    ViewWindow* view = ViewOf(window);
    if (!view || !view->shown) return;
    view->shown = false;
    ShowWindow(view->handle.Get(), SW_HIDE);
}

extern "C" void RuntimeShowModal(ObjectHeader* window) {
    if (!window) RUNCTL_NIL("self");
    if (!ViewOf(window)) return;
    // The handle holds the window object for the whole run, even if a handler closes it.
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
    // The handle takes keyboard focus only when it is the active window, so a window in the
    // background does not take it.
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
    // x, y, width and height in client coordinates become the corners of a RECT.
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
        // The recorded bounds are applied to the handle once, turned into a window rectangle for
        // its current styles.
        if (view->pendingGeometry) {
            view->pendingGeometry = false;
            RECT r = WindowRectFor(handle, AsWindow(view->window)->bounds);
            MoveWindow(handle, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
        // The view is looked up again because MoveWindow sends messages whose handlers may close
        // the window.
        view = FindViewWindow(handle);
        // A window marked shown but not yet visible appears here, on the loop iteration after it
        // was made.
        if (view && view->shown && !IsWindowVisible(handle)) ShowWindow(handle, SW_SHOW);
    }
}

int RuntimeViewWindowCount() { return ViewWindowListCount(); }

void CloseEveryRuntimeWindow() {
    // Each window is asked once: one that refuses stays open.
    std::vector<HWND> handles;
    for (int i = 0; i < ViewWindowListCount(); ++i) handles.push_back(ViewWindowListAt(i)->handle.Get());
    // The view is looked up again for each handle, since closing one window may have destroyed
    // another.
    for (HWND handle : handles)
        if (ViewWindow* view = FindViewWindow(handle)) CloseRuntimeWindow(view->window);
}

bool AnyRuntimeWindowRefusesClose() {
    std::vector<HWND> handles;
    for (int i = 0; i < ViewWindowListCount(); ++i) handles.push_back(ViewWindowListAt(i)->handle.Get());
    for (HWND handle : handles) {
        ViewWindow* view = FindViewWindow(handle);
        // Only CancelClose is raised and nothing is closed; the first window that refuses ends the
        // scan.
        if (view && RaiseWindowBooleanEvent(view->window, kWindowCancelClose)) return true;
    }
    return false;
}
