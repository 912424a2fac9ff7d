// Menu items: the MenuItem classes and their entry points, choosing an item
// (focus control, window, application, the item itself, the focus pane's
// own commands) and the enabling pass.
#include "ui/MenuItemClasses.h"

#include <vector>

#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "objects/RuntimeObjectFoundation.h"
#include "objects/StringMap.h"
#include "objects/globalFunctionsDecl.h"
#include "objects/intrinsicInterfaces.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "startup/ProcessState.h"
#include "strings/string.h"
#include "ui/AcceleratorList.h"
#include "ui/Focus.h"
#include "ui/MenuImplementation.h"
#include "ui/UpwardCalls.h"
#include "ui/ViewWindow.h"
#include "ui/WindowFrames.h"
#include "ui/WindowObject.h"
#include "ui/window.h"

// A missing implementation: the report names the menus unit.
#define MENU_ASSERT(condition) RuntimeAssertionReport(0, 0, "menubar", __LINE__, condition, nullptr)

namespace {

using PlainHandler = void(__cdecl*)(ObjectHeader* object);
using BooleanHandler = bool(__cdecl*)(ObjectHeader* object);
using IndexHandler = bool(__cdecl*)(ObjectHeader* handler, int32_t index);

enum MenuItemEvent { kMenuItemAction, kMenuItemEnableMenu };

// The rows must stay in the order of MenuItemEvent, because the enabling pass and the choosing
// path index this table with those enum values. Action's Boolean result tells the chooser whether
// the item handled itself.
EventRow kMenuItemEvents[] = {
    {0, "Action", nullptr, "Boolean", nullptr},
    {0, "EnableMenu", nullptr, nullptr, nullptr},
};
// QuitMenuItem and PrefsMenuItem each declare their own Action row. Their built-in handlers below
// raise it on the item before doing the default work.
EventRow kQuitMenuItemEvents[] = {{0, "Action", nullptr, "Boolean", nullptr}};
EventRow kPrefsMenuItemEvents[] = {{0, "Action", nullptr, "Boolean", nullptr}};

// The receiver: nil raises the nil-object exception, a missing
// implementation is reported; either way nil comes back.
MenuImp* Receiver(ObjectHeader* item, const char* condition = "self->mImp") {
    if (!item) {
        RaiseNilObjectException();
        return nullptr;
    }
    MenuImp* imp = ImpOf(item);
    // The condition text goes into the assertion report. MenuBarInstallClone passes "menu->mImp"
    // in place of the default.
    if (!imp) MENU_ASSERT(condition);
    return imp;
}

// The object stays held while its handler runs. A missing handler counts as not handled, so this
// returns false.
bool RaiseBoolean(ObjectHeader* object, const EventRow& row) {
    ObjectHandle held = ObjectHandle::Borrow(object);
    void* handler = EventHandlerFor(object, row);
    return handler && reinterpret_cast<BooleanHandler>(handler)(object);
}

// This looks the handler up by event index rather than by row. An object without a handler for
// that index is skipped silently.
void RaisePlain(ObjectHeader* object, int32_t index) {
    ObjectHandle held = ObjectHandle::Borrow(object);
    if (void* handler = FindEventHandler(object, index)) reinterpret_cast<PlainHandler>(handler)(object);
}

// This walks the class chain from the object's own class through each base. A nil object or an
// unrelated class gives false. For example, a subclass of the menu handler class matches one step
// up.
bool DescendsFrom(ObjectHeader* object, ObjectDefinition* definition) {
    ClassRecord* wanted = ClassOfDefinition(definition);
    for (ClassRecord* c = object ? object->classPtr : nullptr; c; c = c->base)
        if (c == wanted) return true;
    return false;
}

// A menu handler's Action (index); a handler object of another class acts not.
bool RaiseHandlerAction(ObjectHeader* handler, int32_t index) {
    // Event 0 of a menu handler takes the chosen item's index. A false result lets ChooseMenuItem
    // go on to the next candidate.
    if (!handler || !DescendsFrom(handler, MenuHandlerDefinition())) return false;
    ObjectHandle held = ObjectHandle::Borrow(handler);
    void* function = FindEventHandler(handler, 0);
    return function && reinterpret_cast<IndexHandler>(function)(handler, index);
}

ObjectHeader* FocusControl() {
    const FocusCalls& focus = CurrentFocusCalls();
    // This is nil when the focus layer supplies no focusControl call.
    return focus.focusControl ? focus.focusControl() : nullptr;
}

ObjectHeader* FocusControlHandler(ObjectHeader* control, StringValue* name) {
    const FocusCalls& focus = CurrentFocusCalls();
    // No control, or no menuHandler call in the focus layer, means no handler.
    return control && focus.menuHandler ? focus.menuHandler(control, name) : nullptr;
}

ObjectHeader* WindowHandler(ObjectHeader* window, StringValue* name) {
    // A window keeps its menu handlers in a map keyed by item name, and the stored value is the
    // handler object. With no front window, or no map, the result is nil.
    StringMap* handlers = window ? AsWindow(window)->menuHandlers : nullptr;
    void* found = nullptr;
    return handlers && handlers->Find(name, &found) ? static_cast<ObjectHeader*>(found) : nullptr;
}

ObjectHeader* ApplicationHandler(StringValue* name) {
    const ApplicationCalls& application = CurrentUpwardCalls().application;
    // The application's handler is looked up on gApplicationObject by item name.
    return application.menuHandler ? application.menuHandler(gApplicationObject, name) : nullptr;
}

ObjectHeader* ApplicationMenuBar() {
    const ApplicationCalls& application = CurrentUpwardCalls().application;
    return application.menuBar ? application.menuBar() : nullptr;
}

// ---- Built-in Action of the quit and preferences items ---------------------------------------

bool __cdecl QuitItemAction(ObjectHeader* item) {
    const ApplicationCalls& application = CurrentUpwardCalls().application;
    // The item's own Action runs first. The application quits only when that handler is missing or
    // returns false. Either way the choice counts as handled.
    if (!RaiseBoolean(item, kQuitMenuItemEvents[0]) && application.quit) application.quit();
    return true;
}

bool __cdecl PrefsItemAction(ObjectHeader* item) {
    // The result of the item's Action is ignored, so choosing a preferences item always reports
    // handled.
    RaiseBoolean(item, kPrefsMenuItemEvents[0]);
    return true;
}

// ---- The shortcut of a menu item ----------------------------------------------------------------

bool MenuAcceleratorAction(uint32_t target) {
    // The enabling pass runs first, so a shortcut sees the Enabled state for the current front
    // window, exactly as an opened menu would.
    UpdateMenusForFrontWindow();
    // Only the low 16 bits of the target carry the command id. For example, a target of 0x00010023
    // gives the id 0x23, which is 35.
    int32_t id = int32_t(target & 0xFFFF);
    MenuImp* imp = FindByCommandId(ImpOf(CurrentMenuBar()), id);
    // A shortcut for an unknown or disabled item returns false and does not act. Once the item is
    // chosen, true is returned even if no handler took it.
    if (!imp || !imp->enabled) return false;
    ChooseMenuItem(id);
    return true;
}

}  // namespace

// ---- Choosing and enabling ------------------------------------------------------------------------

void InstallMenuLayer() { SetAcceleratorAction(kMenuAccelerator, MenuAcceleratorAction); }

HMENU MenuBarHandle(ObjectHeader* menuBar) {
    MenuImp* imp = ImpOf(menuBar);
    return imp ? imp->menu : nullptr;
}

void AttachFrameMenuBar(ObjectHeader* menuBar) {
    // Without an MDI frame nothing is attached.
    if (gMDIFrame) SetMenu(gMDIFrame, MenuBarHandle(menuBar));
}

ObjectHeader* CurrentMenuBar() {
    // A front runtime window always supplies the bar, even when its menuBar is nil. Only when no
    // runtime window is in front does the application's bar apply.
    if (ObjectHeader* front = FrontWindowObject()) return AsWindow(front)->menuBar;
    return ApplicationMenuBar();
}

bool ChooseMenuItem(int32_t commandId) {
    ObjectHeader* front = FrontWindowObject();
    // The window and the bar are held for the whole dispatch, because a handler may close the
    // window or replace the bar.
    ObjectHandle window = ObjectHandle::Borrow(front);
    ObjectHandle bar = ObjectHandle::Borrow(CurrentMenuBar());
    MenuImp* found = FindByCommandId(ImpOf(bar.Get()), commandId);
    if (!found) return false;
    // The item, its name and its index are taken before any handler runs. A handler may change the
    // tree, so the found record is not read again after that.
    ObjectHandle item = ObjectHandle::Borrow(found->item);
    StringHandle name = StringHandle::Borrow(found->name);
    int32_t index = found->index;
    // The focus is captured once, before the handlers. The check further down compares against
    // this value to see whether a handler moved the focus.
    ObjectHeader* focus = FocusControl();
    if (front) {
        // The order of precedence is the focus control's handler, then the front window's handler,
        // then the application's handler, then the item's own Action. The first one that returns
        // true ends the dispatch. The focus and window steps apply only while a runtime window is
        // in front.
        if (RaiseHandlerAction(FocusControlHandler(focus, name.Get()), index)) return true;
        if (RaiseHandlerAction(WindowHandler(front, name.Get()), index)) return true;
    }
    if (RaiseHandlerAction(ApplicationHandler(name.Get()), index)) return true;
    if (RaiseBoolean(item.Get(), kMenuItemEvents[kMenuItemAction])) return true;
    // The focus pane's own commands, unless a handler moved the focus.
    const FocusCalls& focusCalls = CurrentFocusCalls();
    // The focus pane's default command runs last. It runs only if the focus captured earlier still
    // has the focus and the focus layer provides the call.
    if (focus && FocusControl() == focus && focusCalls.defaultCommand)
        return focusCalls.defaultCommand(focus, name.Get());
    return false;
}

namespace {
void DisableEveryItem(MenuImp* bar) {
    // A nil bar is ignored. Only the bar's direct children, its menu titles, are passed to
    // SetMenuEnabled here.
    if (!bar) return;
    for (ObjectHeader* title : bar->children) SetMenuEnabled(ImpOf(title), false);
}
}  // namespace

void EnableMenuItems(bool frontIsModal) {
    ObjectHeader* front = FrontWindowObject();
    ObjectHandle window = ObjectHandle::Borrow(front);
    // In MDI mode the application's bar is disabled as well, even when a window's bar is the
    // current one.
    if (gMDIMode) DisableEveryItem(ImpOf(ApplicationMenuBar()));
    ObjectHandle bar = ObjectHandle::Borrow(CurrentMenuBar());
    MenuImp* root = ImpOf(bar.Get());
    DisableEveryItem(root);
    ObjectHeader* focus = FocusControl();
    // When the front window is modal, handler-based enabling and the EnableMenu events are
    // skipped. The focus and window EnableMenuItems calls still run, but the application's call
    // does not.
    if (!frontIsModal && root) {
        for (MenuImp* imp : ItemsBreadthFirst(root)) {
            // Items with AutoEnable off are not enabled by handler lookup here. Nor are they
            // enabled later through their submenus.
            if (!imp->autoEnable) continue;
            // An item counts as handled when any of these exists for its name: a focus-control
            // handler, a front-window handler or an application handler. Its own Action handler
            // also counts. The check short-circuits at the first match. WindowHandler returns nil
            // for a nil front window.
            bool handled = FocusControlHandler(focus, imp->name) || WindowHandler(front, imp->name) ||
                           ApplicationHandler(imp->name) ||
                           EventHandlerFor(imp->item, kMenuItemEvents[kMenuItemAction]);
            if (handled) SetMenuEnabled(imp, true);
        }
        // An item that holds a submenu opens it while an item of the submenu
        // is enabled; deeper items come later breadth first, so the walk
        // backwards settles a submenu before the item that holds it.
        const std::vector<MenuImp*> order = ItemsBreadthFirst(root);
        // Example: in breadth-first order [File, Open, Recent, Recent's child A], the reverse walk
        // visits A before Recent. So Recent sees A's final state and opens if A is enabled.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            MenuImp* imp = *it;
            // Items already enabled, menu titles and items without AutoEnable are left as they
            // are.
            if (imp->enabled || IsMenuTitle(imp) || !imp->autoEnable) continue;
            for (ObjectHeader* c : imp->children)
                if (ImpOf(c)->enabled) {
                    SetMenuEnabledAlone(imp, true);
                    break;
                }
        }
        // The items are held: an EnableMenu handler may change the tree.
        std::vector<ObjectHandle> items;
        // The handles are collected depth first before any event is raised. An EnableMenu handler
        // that removes items therefore cannot invalidate the walk.
        for (MenuImp* imp : ItemsDepthFirst(root)) items.push_back(ObjectHandle::Borrow(imp->item));
        for (const ObjectHandle& item : items) RaisePlain(item.Get(), kMenuItemEnableMenu);
    }
    const FocusCalls& focusCalls = CurrentFocusCalls();
    if (focus && focusCalls.enableMenuItems) focusCalls.enableMenuItems(focus);
    // The front window gets its own EnableMenuItems event even when it is modal.
    if (front) RaisePlain(front, kWindowEnableMenuItems);
    const ApplicationCalls& application = CurrentUpwardCalls().application;
    if (!frontIsModal && application.enableMenuItems) application.enableMenuItems();
}

void UpdateMenusForFrontWindow() {
    bool modal = false;
    // Modal is decided by the frame style of the front window's native view. With no front runtime
    // window, or no native view, the window counts as not modal.
    if (ObjectHeader* front = FrontWindowObject())
        if (ViewWindow* view = AsWindow(front)->native)
            modal = StyleForFrameCode(view->frameCode, false, false, false, gMDIMode).modal;
    EnableMenuItems(modal);
}

// ---- Entry points ------------------------------------------------------------------------------------

extern "C" {

// Only the receiver is checked here, raising for nil and reporting a missing imp. The imp itself
// is created by InitializeMenuItem.
void RuntimeMenuItemDefaultConstructor(ObjectHeader* item) { Receiver(item); }

StringValue* RuntimeMenuItemNameGetter(ObjectHeader* item, int32_t) {
    MenuImp* imp = Receiver(item);
    // The unnamed int parameter is the property row's parameter, which is unused here. The string
    // is retained for the caller.
    return imp ? StringRetain(imp->name) : nullptr;
}
void RuntimeMenuItemNameSetter(ObjectHeader* item, int32_t, StringValue* name) {
    if (MenuImp* imp = Receiver(item)) {
        // The new and the old string are both passed before the field is overwritten. The old
        // value is still needed at that moment.
        RuntimeLockUnlockStrings(name, imp->name);
        imp->name = name;
    }
}

int32_t RuntimeMenuItemIndexGetter(ObjectHeader* item, int32_t) {
    MenuImp* imp = Receiver(item);
    // -1 is returned when there is no receiver or no imp.
    return imp ? imp->index : -1;
}
void RuntimeMenuItemIndexSetter(ObjectHeader* item, int32_t, int32_t index) {
    if (MenuImp* imp = Receiver(item)) imp->index = index;
}

ObjectHeader* RuntimeMenuItemTagGetter(ObjectHeader* item, int32_t) {
    MenuImp* imp = Receiver(item);
    if (!imp) return nullptr;
    // The tag is locked before it is returned, as with every object this file's getters return.
    RuntimeLockObject(imp->tag);
    return imp->tag;
}
void RuntimeMenuItemTagSetter(ObjectHeader* item, int32_t, ObjectHeader* tag) {
    if (MenuImp* imp = Receiver(item)) {
        RuntimeLockUnlockObjects(tag, imp->tag);
        imp->tag = tag;
    }
}

StringValue* RuntimeMenuItemTextGetter(ObjectHeader* item, int32_t) {
    MenuImp* imp = Receiver(item);
    return imp ? StringRetain(imp->text) : nullptr;
}
void RuntimeMenuItemTextSetter(ObjectHeader* item, int32_t, StringValue* text) {
    // Text and CommandKey go through SetMenuText and SetMenuCommandKey instead of being stored
    // directly, unlike Name and Tag.
    if (MenuImp* imp = Receiver(item)) SetMenuText(imp, text);
}

StringValue* RuntimeMenuItemCommandKeyGetter(ObjectHeader* item, int32_t) {
    MenuImp* imp = Receiver(item);
    return imp ? StringRetain(imp->commandKey) : nullptr;
}
void RuntimeMenuItemCommandKeySetter(ObjectHeader* item, int32_t, StringValue* key) {
    if (MenuImp* imp = Receiver(item)) SetMenuCommandKey(imp, key);
}

// The stored-only flags: the row's parameter says which.
enum MenuFlag { kFlagVisible, kFlagBold, kFlagItalic, kFlagUnderline, kFlagAutoEnable, kFlagChecked, kFlagEnabled };

// An unknown value of which gives nil, which the getter reads as 0 and the setter ignores.
bool* StoredFlag(MenuImp* imp, int32_t which) {
    switch (which) {
        case kFlagVisible: return &imp->visible;
        case kFlagBold: return &imp->bold;
        case kFlagItalic: return &imp->italic;
        case kFlagUnderline: return &imp->underline;
        case kFlagAutoEnable: return &imp->autoEnable;
        case kFlagChecked: return &imp->checked;
        case kFlagEnabled: return &imp->enabled;
        default: return nullptr;
    }
}

// Only 1 or 0 is returned. An unknown flag or a missing imp reads as 0.
int32_t menuItemFlagGetter(ObjectHeader* item, int32_t which) {
    MenuImp* imp = Receiver(item);
    bool* flag = imp ? StoredFlag(imp, which) : nullptr;
    return flag && *flag ? 1 : 0;
}
void menuItemFlagSetter(ObjectHeader* item, int32_t which, int32_t value) {
    MenuImp* imp = Receiver(item);
    if (!imp) return;
    // Enabled and Checked go through SetMenuEnabled and SetMenuChecked. The other flags are only
    // stored. Any nonzero value means true, so 5 stores true.
    if (which == kFlagEnabled) return SetMenuEnabled(imp, value != 0);
    if (which == kFlagChecked) return SetMenuChecked(imp, value != 0);
    if (bool* flag = StoredFlag(imp, which)) *flag = value != 0;
}
// These wrappers fix the flag themselves. Their property rows pass parameter 0, which as a flag
// would mean Visible.
void RuntimeMenuItemBoldSetter(ObjectHeader* item, int32_t, int32_t v) { menuItemFlagSetter(item, kFlagBold, v); }
void RuntimeMenuItemItalicsSetter(ObjectHeader* item, int32_t, int32_t v) { menuItemFlagSetter(item, kFlagItalic, v); }
void RuntimeMenuItemUnderlineSetter(ObjectHeader* item, int32_t, int32_t v) {
    menuItemFlagSetter(item, kFlagUnderline, v);
}
void RuntimeMenuItemAutoEnableSetter(ObjectHeader* item, int32_t, int32_t v) {
    menuItemFlagSetter(item, kFlagAutoEnable, v);
}
// These have the same reason as the setters above: their rows pass 0, so the flag must be fixed
// here.
int32_t RuntimeMenuItemBoldGetter(ObjectHeader* item, int32_t) { return menuItemFlagGetter(item, kFlagBold); }
int32_t RuntimeMenuItemItalicsGetter(ObjectHeader* item, int32_t) { return menuItemFlagGetter(item, kFlagItalic); }
int32_t RuntimeMenuItemUnderlineGetter(ObjectHeader* item, int32_t) {
    return menuItemFlagGetter(item, kFlagUnderline);
}

// The help texts: the parameter picks the field.
StringValue* menuItemHelpGetter(ObjectHeader* item, int32_t disabled) {
    MenuImp* imp = Receiver(item);
    // The BalloonHelp row passes 0 and the DisabledBalloonHelp row passes 1. Any nonzero value
    // selects the disabled text.
    return imp ? StringRetain(disabled ? imp->disabledBalloonHelp : imp->balloonHelp) : nullptr;
}
void menuItemHelpSetter(ObjectHeader* item, int32_t disabled, StringValue* text) {
    MenuImp* imp = Receiver(item);
    if (!imp) return;
    // Binding a reference to the chosen field lets one path update either help text.
    StringValue*& field = disabled ? imp->disabledBalloonHelp : imp->balloonHelp;
    RuntimeLockUnlockStrings(text, field);
    field = text;
}

void RuntimeEnableMenu(ObjectHeader* item) {
    if (MenuImp* imp = Receiver(item)) SetMenuEnabled(imp, true);
}

// Removes the item from the menu that holds it.
void RuntimeCloseMenuItem(ObjectHeader* item) {
    MenuImp* imp = Receiver(item);
    // An item without a parent is not in any menu, so closing it does nothing.
    if (!imp || !imp->parent) return;
    // The item is held while it is removed, since removal from its parent may drop the parent's
    // hold on it.
    ObjectHandle held = ObjectHandle::Borrow(item);
    RemoveMenuChild(imp->parent, ChildPosition(imp->parent, item));
}

ObjectHeader* RuntimeMenuItemItem(ObjectHeader* item, int32_t index) {
    MenuImp* imp = Receiver(item);
    if (!imp) return nullptr;
    // Valid indexes run from 0 to Count minus 1. Anything else raises the out-of-bounds exception
    // and returns nil.
    if (index < 0 || index >= int32_t(imp->children.size())) {
        RaiseOutOfBoundsException();
        return nullptr;
    }
    ObjectHeader* child = imp->children[size_t(index)];
    RuntimeLockObject(child);
    return child;
}

int32_t RuntimeMenuItemCount(ObjectHeader* item) {
    MenuImp* imp = Receiver(item);
    // The count is 0 when the receiver is nil or has no imp.
    return imp ? int32_t(imp->children.size()) : 0;
}

ObjectHeader* RuntimeMenuItemChild(ObjectHeader* item, StringValue* name) {
    MenuImp* imp = Receiver(item);
    if (!imp) return nullptr;
    // Only direct children are searched, in order. The first one whose name compares equal is
    // locked and returned. No match gives nil.
    for (ObjectHeader* child : imp->children) {
        if (RuntimeStringCompare(ImpOf(child)->name, name) != 0) continue;
        RuntimeLockObject(child);
        return child;
    }
    return nullptr;
}

void RuntimeMenuItemInsert(ObjectHeader* item, int32_t index, ObjectHeader* child) {
    MenuImp* imp = Receiver(item);
    if (!imp) return;
    // Insert also accepts index equal to Count, which appends. For example, with 3 children, 3 is
    // allowed and 4 raises. Bounds are checked before the child, so a nil child with a valid index
    // is ignored silently.
    if (index < 0 || index > int32_t(imp->children.size())) {
        RaiseOutOfBoundsException();
        return;
    }
    if (!child) return;
    if (!ImpOf(child)) {
        MENU_ASSERT("obj->mImp");
        return;
    }
    InsertMenuChild(imp, child, index);
}

void RuntimeMenuItemAppend(ObjectHeader* item, ObjectHeader* child) {
    MenuImp* imp = Receiver(item);
    // Append is Insert at the current count, so it passes the same child checks.
    if (imp) RuntimeMenuItemInsert(item, int32_t(imp->children.size()), child);
}

void RuntimeMenuItemRemoveIndex(ObjectHeader* item, int32_t index) {
    MenuImp* imp = Receiver(item);
    if (!imp) return;
    // Unlike Insert, Remove rejects an index equal to Count.
    if (index < 0 || index >= int32_t(imp->children.size())) {
        RaiseOutOfBoundsException();
        return;
    }
    RemoveMenuChild(imp, index);
}

void RuntimeMenuItemRemoveItem(ObjectHeader* item, ObjectHeader* child) {
    MenuImp* imp = Receiver(item);
    if (!imp) return;
    if (!child) {
        MENU_ASSERT("item");
        return;
    }
    RemoveMenuChild(imp, ChildPosition(imp, child));
}

ObjectHeader* RuntimeMenuItemLookupArray(ObjectHeader* item, StringValue* name, int32_t index) {
    MenuImp* imp = Receiver(item);
    // The search starts at this item's imp. The found record's item is locked for the caller.
    MenuImp* found = imp ? FindByNameAndIndex(imp, name, index) : nullptr;
    if (!found) return nullptr;
    RuntimeLockObject(found->item);
    return found->item;
}

ObjectHeader* RuntimeMenuItemLookup(ObjectHeader* item, StringValue* name) {
    // The single-name form passes -1 as the index to the same search.
    return RuntimeMenuItemLookupArray(item, name, -1);
}

void MenuBarInstallClone(ObjectHeader* menuBar, ObjectHeader* installThis) {
    MenuImp* bar = Receiver(menuBar, "menu->mImp");
    if (!bar) return;
    if (!installThis) {
        MENU_ASSERT("installThis");
        return;
    }
    MenuImp* clone = ImpOf(installThis);
    if (!clone) {
        MENU_ASSERT("obj->mImp");
        return;
    }
    // The loop skips the clone itself. Among items with the clone's name it keeps two things: the
    // last one met breadth first, and the largest index seen. These need not be the same item.
    MenuImp* last = nullptr;
    int32_t largest = -1;
    for (MenuImp* imp : ItemsBreadthFirst(bar)) {
        if (imp == clone || RuntimeStringCompare(imp->name, clone->name) != 0) continue;
        last = imp;
        if (imp->index > largest) largest = imp->index;
    }
    // With no item of the same name, the clone is not installed.
    if (!last) return;
    // For example, existing items named Recent with indexes 0, 1 and 2 give the clone index 3. It
    // is placed right after the last same-named item, in that item's parent.
    clone->index = largest + 1;
    InsertMenuChild(last->parent, installThis, ChildPosition(last->parent, last->item) + 1);
}

}  // extern "C"

// ---- Classes ----------------------------------------------------------------------------------------

namespace {

void __cdecl InitializeMenuItem(ObjectHeader* item) {
    // Each MenuItem object gets its own imp at initialization, created with the flag false.
    // InitializeMenuBar changes the imp's flags afterwards.
    reinterpret_cast<MenuItemObject*>(item)->mImp = NewMenuImp(item, false);
}

void __cdecl FinalizeMenuItem(ObjectHeader* item) {
    MenuItemObject* o = reinterpret_cast<MenuItemObject*>(item);
    // The pointer is cleared after deletion so the finalized object holds no stale imp.
    DeleteMenuImp(o->mImp);
    o->mImp = nullptr;
}

// A menu bar's own menu is the bar: its titles are inserted as popups directly.
void __cdecl InitializeMenuBar(ObjectHeader* item) {
    // The flags are set only when the imp exists.
    if (MenuImp* imp = ImpOf(item)) imp->menuBarRoot = imp->popup = true;
}

// These type references supply the Object type of Tag and the MenuItem type of method results and
// parameters.
const ClassTypeRef kObjectType = ORVANE_CLASS_TYPE("Object");
const ClassTypeRef kMenuItemType = ORVANE_CLASS_TYPE("MenuItem");

// The last value becomes the int parameter that the getter and setter receive. This is how the
// shared help and flag functions tell their rows apart.
#define ITEM_PROPERTY(name, type, getter, getterName, setter, setterName, parameter) \
    {0, name, type, Fn(&getter), getterName, Fn(&setter), setterName, parameter}

// Rows with nil entry names share menuItemHelpGetter/Setter or menuItemFlagGetter/Setter, told
// apart by the parameter. AutoEnable reads through the shared flag getter but writes through its
// own named setter.
PropertyRow kMenuItemProperties[] = {
    ITEM_PROPERTY("Name", &kStringType, RuntimeMenuItemNameGetter, "RuntimeMenuItemNameGetter",
                  RuntimeMenuItemNameSetter, "RuntimeMenuItemNameSetter", 0),
    ITEM_PROPERTY("Index", &kIntegerType, RuntimeMenuItemIndexGetter, "RuntimeMenuItemIndexGetter",
                  RuntimeMenuItemIndexSetter, "RuntimeMenuItemIndexSetter", 0),
    ITEM_PROPERTY("Tag", &kObjectType.header, RuntimeMenuItemTagGetter, "RuntimeMenuItemTagGetter",
                  RuntimeMenuItemTagSetter, "RuntimeMenuItemTagSetter", 0),
    ITEM_PROPERTY("BalloonHelp", &kStringType, menuItemHelpGetter, nullptr, menuItemHelpSetter, nullptr, 0),
    ITEM_PROPERTY("DisabledBalloonHelp", &kStringType, menuItemHelpGetter, nullptr, menuItemHelpSetter, nullptr, 1),
    ITEM_PROPERTY("Text", &kStringType, RuntimeMenuItemTextGetter, "RuntimeMenuItemTextGetter",
                  RuntimeMenuItemTextSetter, "RuntimeMenuItemTextSetter", 0),
    ITEM_PROPERTY("Checked", &kBooleanType, menuItemFlagGetter, nullptr, menuItemFlagSetter, nullptr, kFlagChecked),
    ITEM_PROPERTY("Enabled", &kBooleanType, menuItemFlagGetter, nullptr, menuItemFlagSetter, nullptr, kFlagEnabled),
    ITEM_PROPERTY("Visible", &kBooleanType, menuItemFlagGetter, nullptr, menuItemFlagSetter, nullptr, kFlagVisible),
    ITEM_PROPERTY("CommandKey", &kStringType, RuntimeMenuItemCommandKeyGetter, "RuntimeMenuItemCommandKeyGetter",
                  RuntimeMenuItemCommandKeySetter, "RuntimeMenuItemCommandKeySetter", 0),
    ITEM_PROPERTY("_Bold", &kBooleanType, RuntimeMenuItemBoldGetter, "RuntimeMenuItemBoldGetter",
                  RuntimeMenuItemBoldSetter, "RuntimeMenuItemBoldSetter", 0),
    ITEM_PROPERTY("_Italic", &kBooleanType, RuntimeMenuItemItalicsGetter, "RuntimeMenuItemItalicsGetter",
                  RuntimeMenuItemItalicsSetter, "RuntimeMenuItemItalicsSetter", 0),
    ITEM_PROPERTY("_Underline", &kBooleanType, RuntimeMenuItemUnderlineGetter, "RuntimeMenuItemUnderlineGetter",
                  RuntimeMenuItemUnderlineSetter, "RuntimeMenuItemUnderlineSetter", 0),
    ITEM_PROPERTY("AutoEnable", &kBooleanType, menuItemFlagGetter, nullptr, RuntimeMenuItemAutoEnableSetter,
                  "RuntimeMenuItemAutoEnableSetter", kFlagAutoEnable),
};

#undef ITEM_PROPERTY

const ParameterRecord kIndexParameter[] = {{"index", &kIntegerType, 0, {}, {}}};
const ParameterRecord kNameParameter[] = {{"name", &kStringType, 0, {}, {}}};
const ParameterRecord kItemParameter[] = {{"item", &kMenuItemType.header, 0, {}, {}}};
const ParameterRecord kIndexItemParameters[] = {{"index", &kIntegerType, 0, {}, {}},
                                                {"item", &kMenuItemType.header, 0, {}, {}}};
const ParameterRecord kNameIndexParameters[] = {{"name", &kStringType, 0, {}, {}},
                                                {"index", &kIntegerType, 0, {}, {}}};
const ParameterRecord kInstallParameter[] = {{"installThis", &kMenuItemType.header, 0, {}, {}}};

#define METHOD(name, result, params, function, entryName) \
    {name, result, params, Fn(&function), entryName, {}, nullptr, nullptr, {}, 0}

// Remove and _Lookup each appear twice and are told apart by their parameter lists. The MenuItem
// row is the constructor.
MethodRow kMenuItemMethods[] = {
    METHOD("Enable", nullptr, ORVANE_NO_ROWS, RuntimeEnableMenu, "RuntimeEnableMenu"),
    METHOD("Close", nullptr, ORVANE_NO_ROWS, RuntimeCloseMenuItem, "RuntimeCloseMenuItem"),
    METHOD("Item", &kMenuItemType.header, ORVANE_ROWS(kIndexParameter), RuntimeMenuItemItem, "RuntimeMenuItemItem"),
    METHOD("Count", &kIntegerType, ORVANE_NO_ROWS, RuntimeMenuItemCount, "RuntimeMenuItemCount"),
    METHOD("Child", &kMenuItemType.header, ORVANE_ROWS(kNameParameter), RuntimeMenuItemChild, "RuntimeMenuItemChild"),
    METHOD("Append", nullptr, ORVANE_ROWS(kItemParameter), RuntimeMenuItemAppend, "RuntimeMenuItemAppend"),
    METHOD("Insert", nullptr, ORVANE_ROWS(kIndexItemParameters), RuntimeMenuItemInsert, "RuntimeMenuItemInsert"),
    METHOD("Remove", nullptr, ORVANE_ROWS(kIndexParameter), RuntimeMenuItemRemoveIndex, "RuntimeMenuItemRemoveIndex"),
    METHOD("Remove", nullptr, ORVANE_ROWS(kItemParameter), RuntimeMenuItemRemoveItem, "RuntimeMenuItemRemoveItem"),
    METHOD("_Lookup", &kMenuItemType.header, ORVANE_ROWS(kNameParameter), RuntimeMenuItemLookup,
           "RuntimeMenuItemLookup"),
    METHOD("_Lookup", &kMenuItemType.header, ORVANE_ROWS(kNameIndexParameters), RuntimeMenuItemLookupArray,
           "RuntimeMenuItemLookupArray"),
    METHOD("MenuItem", nullptr, ORVANE_NO_ROWS, RuntimeMenuItemDefaultConstructor,
           "RuntimeMenuItemDefaultConstructor"),
};

// MenuBar adds only _InstallClone, and the row has no entry name.
MethodRow kMenuBarMethods[] = {
    METHOD("_InstallClone", nullptr, ORVANE_ROWS(kInstallParameter), MenuBarInstallClone, nullptr),
};

#undef METHOD

// The built-in handlers are bound to the Action event by name. QuitItemAction and PrefsItemAction
// then raise the subclass's own Action row.
const EventHandlerRow kQuitHandlers[] = {{"Action", Fn(&QuitItemAction)}};
const EventHandlerRow kPrefsHandlers[] = {{"Action", Fn(&PrefsItemAction)}};

// Every subclass keeps MenuItemObject's size and gets no finalizer and no property rows of its
// own. The handler fields are set after the aggregate initialization.
ClassDescription MenuSubclass(const char* name, DefinitionGetter base, ObjectProc initializer, MethodRow* methods,
                              int32_t methodCount, EventRow* events, int32_t eventCount,
                              const EventHandlerRow* handlers, int32_t handlerCount) {
    ClassDescription c{name,    base,        int32_t(sizeof(MenuItemObject)), initializer, nullptr,
                       nullptr, 0,           methods,                         methodCount, events,
                       eventCount};
    c.handlers = handlers;
    c.handlerCount = handlerCount;
    return c;
}

}  // namespace

ObjectDefinition* MenuItemDefinition() {
    // The class is defined once, on the first call, and later calls return the same definition.
    // MenuItem has no base.
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "MenuItem", nullptr, int32_t(sizeof(MenuItemObject)), InitializeMenuItem, FinalizeMenuItem,
        ORVANE_ROWS(kMenuItemProperties), ORVANE_ROWS(kMenuItemMethods), ORVANE_ROWS(kMenuItemEvents)});
    return d;
}

ObjectDefinition* MenuBarDefinition() {
    // The base is passed as the MenuItemDefinition getter itself, not as its result.
    static ObjectDefinition* d = DefineClass(MenuSubclass("MenuBar", MenuItemDefinition, InitializeMenuBar,
                                                          ORVANE_ROWS(kMenuBarMethods), ORVANE_NO_ROWS, nullptr, 0));
    return d;
}

ObjectDefinition* QuitMenuItemDefinition() {
    static ObjectDefinition* d =
        DefineClass(MenuSubclass("QuitMenuItem", MenuItemDefinition, nullptr, ORVANE_NO_ROWS,
                                 ORVANE_ROWS(kQuitMenuItemEvents), ORVANE_ROWS(kQuitHandlers)));
    return d;
}

ObjectDefinition* PrefsMenuItemDefinition() {
    static ObjectDefinition* d =
        DefineClass(MenuSubclass("PrefsMenuItem", MenuItemDefinition, nullptr, ORVANE_NO_ROWS,
                                 ORVANE_ROWS(kPrefsMenuItemEvents), ORVANE_ROWS(kPrefsHandlers)));
    return d;
}

ObjectDefinition* AppleMenuItemDefinition() {
    static ObjectDefinition* d = DefineClass(
        MenuSubclass("AppleMenuItem", MenuItemDefinition, nullptr, ORVANE_NO_ROWS, ORVANE_NO_ROWS, nullptr, 0));
    return d;
}
