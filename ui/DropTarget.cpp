/*
 * Takes files dragged from the shell onto a runtime window through OLE. DropTargetRegistration
 * creates one WindowDropTarget per window handle and keeps its reference until Reset. While a drag
 * is over the window, the target answers with a copy effect only when the data carries CF_HDROP
 * and some receiver at the pointer accepts files. On Drop it first copies every path out of the
 * medium and releases it. Then, with the view locked, it builds one DragItem per path and hands
 * each to the receiver's DropObject handler and registered routine, stopping once the window or
 * pane starts closing.
 */
#include "ui/DropTarget.h"

#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/ControlObject.h"
#include "ui/DragItem.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowEvents.h"
#include "ui/WindowObject.h"

namespace {

using DropRoutine = void(__cdecl*)(ObjectHeader* receiver, ObjectHeader* item);
using DropHandler = void(__cdecl*)(ObjectHeader* receiver, ObjectHeader* item);

// Who takes a drop at a point: the innermost pane under it that accepts
// files, or its window when that does; nil when neither.
struct Receiver {
    ViewWindow* view = nullptr;
    Pane* pane = nullptr;  // nil: the window itself
    POINT at{};            // in the receiver's coordinates
};

// Walks the list from last to first, so a later pane wins where siblings overlap. Children are
// searched before their parent, so the innermost accepting pane is found. A closing, hidden or
// missed pane is skipped together with all its children. A pane that contains the point but does
// not accept files (or is disabled or has no control) lets the search go on to earlier siblings.
Pane* AcceptingPaneAt(const std::vector<Pane*>& panes, POINT p) {
    for (size_t i = panes.size(); i-- > 0;) {
        Pane* pane = panes[i];
        if (pane->closing || !PaneIsVisible(pane) || !PaneContains(pane, p)) continue;
        if (Pane* inner = AcceptingPaneAt(pane->children, p)) return inner;
        if (pane->acceptsFiles && pane->enabled && pane->control) return pane;
    }
    return nullptr;
}

// Pane rects are compared in client coordinates, and the result is made pane-relative. Example:
// screen (500,300) becomes client (120,80); a pane at left 100, top 50 receives (20,30). With no
// accepting pane, the client point is kept and the window's own acceptsFiles decides.
bool FindReceiver(HWND handle, POINTL screen, Receiver* r) {
    ViewWindow* view = FindViewWindow(handle);
    if (!view || view->closing || !view->window) return false;
    POINT p = {screen.x, screen.y};
    ScreenToClient(handle, &p);
    r->view = view;
    r->pane = AcceptingPaneAt(view->panes, p);
    if (r->pane) {
        r->at = {p.x - r->pane->rect.left, p.y - r->pane->rect.top};
        return true;
    }
    r->at = p;
    return view->acceptsFiles;
}

// A nil data object counts as carrying no files.
bool HasFiles(IDataObject* data) {
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data && data->QueryGetData(&format) == S_OK;
}

// A path as a string value in UTF-8, one reference.
StringValue* Utf8Path(const std::wstring& path) {
    // The first call only measures. The explicit length keeps the terminator out of the count, so
    // an empty path gives 0 and no string.
    int n = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), int(path.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return nullptr;
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), int(path.size()), &bytes[0], n, nullptr, nullptr);
    return StringFromBytes(bytes.data(), n, 0x08000100);
}

// A DragItem for the file, at the point of the receiver; one reference.
ObjectHeader* NewFileItem(const std::wstring& path, POINT at) {
    // The item comes back with one reference for the caller. A path that fails to convert leaves
    // folderItem nil rather than dropping the item.
    ClassRecord* cls = ClassOfDefinition(DragItemDefinition());
    ObjectHeader* item = cls ? RuntimeNewObject(cls) : nullptr;
    if (!item) return nullptr;
    StringHandle text = StringHandle::Adopt(Utf8Path(path));
    auto* d = reinterpret_cast<DragItemObject*>(item);
    d->folderItem = text ? RuntimeGetFolderItem(text.Get()) : nullptr;
    // The mouse and drop coordinates are both the receiver-relative point, the same for every file
    // of one drop.
    d->mouseX = d->dropLeft = at.x;
    d->mouseY = d->dropTop = at.y;
    return item;
}

// DropObject of the receiver, then the routine module code registered.
void Deliver(const Receiver& r, ObjectHeader* item) {
    if (r.pane) {
        Pane* pane = r.pane;
        ObjectHeader* control = pane->control;
        if (!control) return;
        // The lock and the borrowed handle keep the pane and control usable while module code
        // runs. The registered routine runs only if the DropObject handler did not make the lock
        // report the pane gone.
        PaneLock lock(pane);
        ObjectHandle held = ObjectHandle::Borrow(control);
        if (void* handler = EventHandlerFor(control, *RectControlEventRow(kRectControlDropObject)))
            reinterpret_cast<DropHandler>(handler)(control, item);
        if (!lock.Gone() && pane->dropRoutine) reinterpret_cast<DropRoutine>(pane->dropRoutine)(control, item);
        return;
    }
    ViewWindow* view = r.view;
    ObjectHeader* window = view->window;
    WindowEventLock lock(window);
    if (void* handler = EventHandlerFor(window, *WindowEventRow(kWindowDropObject)))
        reinterpret_cast<DropHandler>(handler)(window, item);
    // The window's closing flag is checked after the handler, since the handler may start closing
    // the window.
    if (!view->closing && view->dropRoutine) reinterpret_cast<DropRoutine>(view->dropRoutine)(window, item);
}

class WindowDropTarget : public IDropTarget {
public:
    explicit WindowDropTarget(HWND handle) : handle_(handle) {}
    virtual ~WindowDropTarget() = default;

    // Each interface handed out carries its own reference, matching the Release the caller will
    // make.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        // The object frees itself on the last release. The count starts at 1 for its creator.
        if (!left) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
        // DragOver gets no data object, so whether the drag carries files is decided once here and
        // reused until DragLeave or Drop.
        files_ = HasFiles(data);
        return Answer(at, effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL at, DWORD* effect) override { return Answer(at, effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        files_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
        // Nothing thrown goes back to the drag's source.
        try {
            return Dropped(data, keys, at, effect);
        } catch (...) {
            if (effect) *effect = DROPEFFECT_NONE;
            return E_UNEXPECTED;
        }
    }

private:
    HRESULT Dropped(IDataObject* data, DWORD, POINTL at, DWORD* effect) {
        files_ = false;
        Receiver r;
        // The effect is set to none before any check, so every early return reports that nothing
        // was dropped.
        if (!effect) return E_INVALIDARG;
        *effect = DROPEFFECT_NONE;
        if (!HasFiles(data) || !FindReceiver(handle_, at, &r)) return S_OK;
        std::vector<std::wstring> paths;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        // A data object that offered CF_HDROP but fails to deliver it ends the drop quietly.
        if (data->GetData(&format, &medium) != S_OK) return S_OK;
        if (HDROP drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
            // An index of 0xFFFFFFFF asks for the number of files. For each file, a call with no
            // buffer gives its length without the terminator. Example: "C:\a.txt" gives 8, is read
            // into 9 slots, then trimmed back to 8.
            UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                UINT n = DragQueryFileW(drop, i, nullptr, 0);
                std::wstring path(n + 1, L'\0');
                DragQueryFileW(drop, i, &path[0], n + 1);
                path.resize(n);
                if (!path.empty()) paths.push_back(path);
            }
            GlobalUnlock(medium.hGlobal);
        }
        // The medium is freed before any module code runs, so handlers never see the locked
        // handle.
        ReleaseStgMedium(&medium);
        *effect = paths.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
        // The view stays locked across all deliveries, so a handler that closes it does not free
        // it under the loop.
        LockViewWindow(r.view);
        for (const std::wstring& path : paths) {
            // A handler may close the window or the control: the rest is dropped then.
            if (r.view->closing || (r.pane && r.pane->closing)) break;
            // The item is adopted, so the creation reference is dropped after its delivery.
            ObjectHandle item = ObjectHandle::Adopt(NewFileItem(path, r.at));
            if (item) Deliver(r, item.Get());
        }
        UnlockViewWindow(r.view);
        return S_OK;
    }

    HRESULT Answer(POINTL at, DWORD* effect) {
        if (!effect) return E_INVALIDARG;
        Receiver r;
        *effect = files_ && FindReceiver(handle_, at, &r) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

    HWND handle_;
    // The creator's reference; Register keeps it in target_ and Reset gives it back.
    ULONG references_ = 1;
    bool files_ = false;
};

}  // namespace

bool DropTargetRegistration::Register(ViewWindow* view) {
    // A registration made earlier is revoked first, so calling this again moves the registration
    // to the new handle.
    Reset();
    if (!view || !view->handle.Get()) return false;
    auto* target = new WindowDropTarget(view->handle.Get());
    if (RegisterDragDrop(view->handle.Get(), target) != S_OK) {
        // On failure this drops the only reference, which deletes the target.
        target->Release();
        return false;
    }
    handle_ = view->handle.Get();
    target_ = target;
    return true;
}

void DropTargetRegistration::Reset() {
    // The target is revoked before its reference is released, so OLE stops calling it before it
    // can be freed.
    if (handle_) RevokeDragDrop(handle_);
    if (target_) target_->Release();
    handle_ = nullptr;
    target_ = nullptr;
}

// Sets acceptsFiles on every listed view whose window is this one; it only ever sets the flag. A
// nil window changes nothing.
extern "C" void WindowAcceptFileDrop(ObjectHeader* window, StringValue*) {
    for (int i = 0; window && i < ViewWindowListCount(); ++i)
        if (ViewWindowListAt(i)->window == window) ViewWindowListAt(i)->acceptsFiles = true;
}

