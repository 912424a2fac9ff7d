// A window's control list: adding, allocating and looking up controls,
// the creation steps that lay them out and make their panes, opening and
// closing them with the window, the lock layout; the implicit instances of
// window classes.
#include "ui/WindowControls.h"

#include <string>
#include <vector>

#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/intrinsicInterfaces.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/ControlObject.h"
#include "ui/Focus.h"
#include "ui/NilArgument.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

// Created on first use by RuntimeGetImplicitWindow. A nil value marks a class whose instance is
// awaited. NoteImplicitWindowCreated fills only such an entry, and NoteImplicitWindowClosed
// removes only an entry that points at the closing window.
StringMap* gImplicitWindows = nullptr;  // class name -> instance, nil while it is being made

using LayoutMethod = void(__cdecl*)(ObjectHeader*);
using SetWindowMethod = void(__cdecl*)(ObjectHeader*, ObjectHeader*);
using IndexMethod = int32_t(__cdecl*)(ObjectHeader*);

// Slot k of the interface's table, when the object's class implements it.
void* InterfaceMethod(ObjectHeader* object, ObjectDefinition* definition, int32_t slot) {
    ClassRecord* cls = ClassOfDefinition(definition);
    // The result is nil for a nil object, a definition without a class, an object not of that
    // class, or a class without a table, so callers can use it as the test of whether the
    // interface is implemented.
    if (!object || !cls || !RuntimeObjectIsa(object, cls)) return nullptr;
    MethodEntry* table = RuntimeLookupInterfaceVtable(object, cls);
    return table ? table[slot].function : nullptr;
}

// Slot numbers for the tables that InterfaceMethod looks up. The pane-child slots and the menu-bar
// slot belong to different interfaces, so kMenuBarInstall sharing the value 1 with
// kPaneChildLayout does not clash.
enum : int32_t { kPaneChildLayout = 1, kPaneChildSetWindow = 2, kPaneChildIndex = 3, kMenuBarInstall = 1 };

// The index an added object is listed with.
int32_t ListIndexOf(ObjectHeader* object) {
    // A pane child's own index method comes first. A plain control uses its index field, and any
    // other object gets kNoControlIndex. ControlListKey builds the list key from the object and
    // this index.
    if (void* index = InterfaceMethod(object, PaneChildDefinition(), kPaneChildIndex))
        return reinterpret_cast<IndexMethod>(index)(object);
    return IsControl(object) ? AsControl(object)->index : kNoControlIndex;
}

void BindToWindow(ObjectHeader* window, ObjectHeader* object) {
    // Only controls carry view and pane fields. Other objects are bound through their SetWindow
    // slot instead, as WindowAllocateObject does.
    if (!IsControl(object)) return;
    ControlObject* c = AsControl(object);
    c->m_view = window;
    // This takes the window's native view as it is now, which is nil before RuntimeCreateWindow
    // makes it. CreateWindowPanes binds every control again once the view exists.
    c->windowPane = AsWindow(window)->native;
}

}  // namespace

extern "C" ObjectHeader* WindowAllocateObject(ObjectHeader* window, ClassRecord* cls) {
    if (!window) RUNCTL_NIL("window", nullptr);
    ObjectHeader* object = RuntimeNewObject(cls);
    if (!object) return nullptr;
    // The object is bound by its kind: a control directly, and marked as the window's own; a pane
    // child through its SetWindow slot; a menu-bar installer with the window's menu bar. Any other
    // object comes back unbound, and allocating an object never lists it.
    if (IsControl(object)) {
        BindToWindow(window, object);
        AsControl(object)->belongsToWindow = 1;
    } else if (void* setWindow = InterfaceMethod(object, PaneChildDefinition(), kPaneChildSetWindow)) {
        reinterpret_cast<SetWindowMethod>(setWindow)(object, window);
    } else if (void* install = InterfaceMethod(object, MenuBarInstallerDefinition(), kMenuBarInstall)) {
        reinterpret_cast<SetWindowMethod>(install)(object, AsWindow(window)->menuBar);
    }
    return object;
}

extern "C" void WindowAddControl(ObjectHeader* window, ObjectHeader* object) {
    if (!window) RUNCTL_NIL("window");
    if (!object) return;
    WindowObject* w = AsWindow(window);
    if (!w->controls) return;  // a closed window takes no more controls
    StringHandle key = StringHandle::Adopt(ControlListKey(object, ListIndexOf(object)));
    void* old = nullptr;
    w->controls->Find(key.Get(), &old);
    // Adding the same object under its own key again does nothing, so its lock count is not raised
    // twice.
    if (old == object) return;
    // The new object is locked before it replaces the old entry, and the displaced one is unlocked
    // only afterwards. old stays nil when the key was not yet listed.
    RuntimeLockObject(object);
    w->controls->Insert(key.Get(), object);  // a later one with the same key takes the earlier one's place
    BindToWindow(window, object);
    RuntimeUnlockObject(static_cast<ObjectHeader*>(old));
    // A control added after the window has opened, while it still has a native view, gets its pane
    // and its Open at once. Earlier ones get them from CreateWindowPanes and OpenWindowControls.
    if (!w->opened || !w->native || !IsControl(object)) return;
    CreateControlPane(object);
    // Open is raised only when a pane was actually made.
    if (AsControl(object)->pane) RaiseControlEvent(object, ControlEventRow(kControlOpen));
}

extern "C" ObjectHeader* RuntimeControlReference(ObjectHeader* window, StringValue* name) {
    if (!window) RUNCTL_NIL("self", nullptr);
    StringMap* controls = AsWindow(window)->controls;
    void* found = nullptr;
    // The lookup uses the full list key. The result is nil when the window has no list or the key
    // is absent; otherwise the caller gets one more reference.
    if (!controls || !controls->Find(name, &found)) return nullptr;
    auto* control = static_cast<ObjectHeader*>(found);
    RuntimeLockObject(control);
    return control;
}

// Method Control (Index): the entry at that place of the control list, in
// the order the controls were added (0 to ControlCount - 1), locked; nil
// outside that range.
extern "C" ObjectHeader* RuntimeControlAtIndex(ObjectHeader* window, int32_t index) {
    if (!window) RUNCTL_NIL("self", nullptr);
    StringMap* controls = AsWindow(window)->controls;
    // Checking against Count first means the walk below, which costs index steps, normally never
    // runs out of entries. It still stops on a nil entry.
    if (!controls || index < 0 || index >= controls->Count()) return nullptr;
    const StringMap::Entry* e = controls->First();
    for (int32_t i = 0; i < index && e; ++i) e = StringMap::Next(e);
    auto* control = e ? static_cast<ObjectHeader*>(StringMap::ValueOf(e)) : nullptr;
    RuntimeLockObject(control);
    return control;
}

extern "C" ObjectHeader* RuntimeControlArrayItemReference(ObjectHeader* window, StringValue* name, int32_t index) {
    if (!window) RUNCTL_NIL("self", nullptr);
    // An array element is found by the key that ControlKey builds from the name and the index,
    // looked up like a plain name.
    StringHandle key = StringHandle::Adopt(ControlKey(name, index));
    return RuntimeControlReference(window, key.Get());
}

void LayOutWindowControls(ObjectHeader* window) {
    StringMap* controls = AsWindow(window)->controls;
    if (!controls) return;
    // The entries are copied out first, so the layout methods run outside the map's ForEach and
    // may add or remove controls.
    std::vector<ObjectHandle> list;
    controls->ForEach([&](StringValue*, void* v) { list.push_back(ObjectHandle::Borrow(static_cast<ObjectHeader*>(v))); });
    for (const ObjectHandle& o : list)
        if (void* layout = InterfaceMethod(o.Get(), PaneChildDefinition(), kPaneChildLayout))
            reinterpret_cast<LayoutMethod>(layout)(o.Get());
}

void CreateWindowPanes(ObjectHeader* window) {
    ForEachWindowControl(window, [&](ObjectHeader* control) {
        // Binding again gives each control the native view that exists only now. Controls added
        // before creation still hold a nil windowPane.
        BindToWindow(window, control);
        CreateControlPane(control);
    });
}

void OpenWindowControls(ObjectHeader* window) {
    ForEachWindowControl(window, [](ObjectHeader* control) { RaiseControlEvent(control, ControlEventRow(kControlOpen)); });
}

void CloseWindowControls(ObjectHeader* window) {
    ForEachWindowControl(window, [](ObjectHeader* control) {
        // The focus leaves the pane before Close is raised, so it never rests on a pane that is
        // going away.
        if (Pane* pane = AsControl(control)->pane) DropFocusFrom(pane);
        RaiseControlEvent(control, ControlEventRow(kControlClose));
    });
}

void LayOutLockedControls(ObjectHeader* window, const Rect16& now) {
    WindowObject* w = AsWindow(window);
    // For example, a previous width of 300 and a new width of 340 give dW = 40. previous is
    // updated before the early return, so a repeated call with the same size returns at once.
    int32_t dW = (now.right - now.left) - (w->previous.right - w->previous.left);
    int32_t dH = (now.bottom - now.top) - (w->previous.bottom - w->previous.top);
    w->previous = now;
    if (!dW && !dH) return;
    ForEachWindowControl(window, [&](ObjectHeader* control) {
        ControlObject* c = AsControl(control);
        // Only controls locked to the right or to the bottom move. LockedRect computes their new
        // rectangle from the size change, and the pane follows if one exists.
        if (!c->lockRight && !c->lockBottom) return;
        c->rect = LockedRect(*c, dW, dH);
        if (c->pane) SetPaneRect(c->pane, c->rect);
    });
}

// ---- Implicit instances ------------------------------------------------------------------

extern "C" ObjectHeader* RuntimeGetImplicitWindow(StringValue* className) {
    if (!gImplicitWindows) gImplicitWindows = new StringMap;
    void* instance = nullptr;
    // A listed instance comes back with one more reference for the caller. An entry that is still
    // nil means the instance is being made, so a request made meanwhile also returns nil.
    if (gImplicitWindows->Find(className, &instance) && instance) {
        RuntimeLockObject(static_cast<ObjectHeader*>(instance));
        return static_cast<ObjectHeader*>(instance);
    }
    // A nil entry marks the class as awaited. The caller then makes the window, and
    // NoteImplicitWindowCreated takes it as the instance.
    gImplicitWindows->Insert(className, nullptr);
    return nullptr;
}

void NoteImplicitWindowCreated(ObjectHeader* window) {
    void* instance = nullptr;
    StringValue* name = ClassNameOf(window);
    // A window becomes the instance only while its class is awaited and has no instance yet, so a
    // second window of the class is not recorded. The map's reference is released when the
    // instance closes.
    if (!gImplicitWindows || !gImplicitWindows->Find(name, &instance) || instance) return;
    RuntimeLockObject(window);
    gImplicitWindows->Insert(name, window);
}

void NoteImplicitWindowClosed(ObjectHeader* window) {
    void* instance = nullptr;
    StringValue* name = ClassNameOf(window);
    // Only the recorded instance removes the entry. Once it is gone, the next request for the
    // class starts over.
    if (!gImplicitWindows || !gImplicitWindows->Find(name, &instance) || instance != window) return;
    gImplicitWindows->Remove(name);
    RuntimeUnlockObject(window);
}
