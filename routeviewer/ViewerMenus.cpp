/*
 * Builds the menu bar shared by the application and the main window, and the handler objects
 * through which the window answers its items. Each row of ViewerMenus.inc is counted into a
 * constant and then expanded into a table, so array sizes, MenuItemId and the rows stay in step.
 * MenuBar1Constructor turns the rows into menus, items and subitems, and MenuItemName finds a
 * row's name by the same order. Each handler class keeps a locked reference to its owning window
 * at a fixed offset and forwards its Action to that window. ChosenLayout and RebuildStationMenu
 * read and refill the window's bar after it is built.
 */
#include "routeviewer/ViewerMenus.h"

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "orvane/literal.h"
#include "routeviewer/SecondaryWindow.h"
#include "route/Stations.h"
#include "routeviewer/Window1.h"

namespace viewer {

using namespace orvane::classes;

using orvane::Object;

namespace {

ORVANE_LITERAL(kStationItemName, "ViewStation");
ORVANE_LITERAL(kMoreStationsName, "ViewStationsMore");
ORVANE_LITERAL(kMenuItemClass, "MenuItem");
// A station item's text: the station's argument text, then its distance in metres.
ORVANE_LITERAL(kStationItemText, "{}  ({} m)");
ORVANE_LITERAL(kMoreStations, "…");

// View > 駅へ移動 lists at most this many stations (menu command ids are few).
constexpr int32_t kMenuStations = 200;

// Class record of MenuBar1, filled by DeclareClass on the first MenuBar1Class call and reused
// after.
ClassRecord* gMenuBar1;

// ---- The menu bar -------------------------------------------------------------------------

enum class RowKind : int32_t { kMenu, kItem, kSubItem, kSeparator };

// One entry of the bar in menu order; a separator has no name.
struct MenuRow {
    RowKind kind;
    // Nil for separators; MenuItemName skips those rows, so it never returns this nil.
    StringValue* name;
    StringValue* text;
    StringValue* key;    // command key, or nil
    StringValue* cls;    // MenuItem or QuitMenuItem
};

// Each row of ViewerMenus.inc adds one, so a file with 4 menus, 11 items, 2 subitems and 3
// separators gives 20, which is exactly the size the same include fills in Menus.
constexpr int32_t kMenuRows = 0
#define VIEWER_MENU(name, text) +1
#define VIEWER_ITEM(name, text, key, cls) +1
#define VIEWER_SUBITEM(name, text) +1
#define VIEWER_SEPARATOR() +1
#include "routeviewer/ViewerMenus.inc"
#undef VIEWER_MENU
#undef VIEWER_ITEM
#undef VIEWER_SUBITEM
#undef VIEWER_SEPARATOR
    ;

// The rows are wrapped in a struct so that Menus can return the whole array by value.
struct MenuTable {
    MenuRow rows[kMenuRows];
};

// The key argument in ViewerMenus.inc is written as KEY("x") or NO_KEY; NO_KEY leaves the row's
// key nil, so NewItem sets no command key for it.
#define KEY(text) ORVANE_TEXT(text)
#define NO_KEY nullptr

// The bar in menu order. (Not a template: the literals of a template's
// lambdas would not stay in the literal section.)
MenuTable Menus() {
    // Menus and subitems are always plain MenuItems with no key; a separator gets the text "-" and
    // no name.
    const MenuTable table = {{
#define VIEWER_MENU(name, text) {RowKind::kMenu, ORVANE_TEXT(#name), ORVANE_TEXT(text), nullptr, ORVANE_TEXT("MenuItem")},
#define VIEWER_ITEM(name, text, key, cls) {RowKind::kItem, ORVANE_TEXT(#name), ORVANE_TEXT(text), key, ORVANE_TEXT(#cls)},
#define VIEWER_SUBITEM(name, text) {RowKind::kSubItem, ORVANE_TEXT(#name), ORVANE_TEXT(text), nullptr, ORVANE_TEXT("MenuItem")},
#define VIEWER_SEPARATOR() {RowKind::kSeparator, nullptr, ORVANE_TEXT("-"), nullptr, ORVANE_TEXT("MenuItem")},
#include "routeviewer/ViewerMenus.inc"
#undef VIEWER_MENU
#undef VIEWER_ITEM
#undef VIEWER_SUBITEM
#undef VIEWER_SEPARATOR
    }};
    return table;
}

#undef KEY
#undef NO_KEY

// A new item, built as the menu bar's constructor builds every item.
Object NewItem(const MenuRow& row) {
    // The class is looked up by the row's name, so a row can make a QuitMenuItem as well as a
    // MenuItem.
    Object item = Object::Adopt(RuntimeNewObject(RuntimeLookupClass(row.cls)));
    RuntimeMenuItemDefaultConstructor(item.Get());
    if (row.name) RuntimeMenuItemNameSetter(item.Get(), 0, row.name);
    RuntimeMenuItemTextSetter(item.Get(), 0, row.text);
    if (row.key) RuntimeMenuItemCommandKeySetter(item.Get(), 0, row.key);
    RuntimeMenuItemAutoEnableSetter(item.Get(), 0, 1);
    RuntimeMenuItemBoldSetter(item.Get(), 0, 0);
    RuntimeMenuItemItalicsSetter(item.Get(), 0, 0);
    RuntimeMenuItemUnderlineSetter(item.Get(), 0, 0);
    return item;
}

extern "C" void __cdecl MenuBar1Constructor(ObjectHeader* self) {
    RuntimeMenuItemDefaultConstructor(self);
    // Each item joins its menu, and each menu the bar, once its own items
    // are in it.
    Object menu, item;
    // The loop keeps one pending item and one pending menu. An item joins its menu only when the
    // next item or menu row arrives, so all of its subitems are already attached. For the rows
    // Menu File, Item Open, SubItem Recent, Item Quit, Menu View, the result is File holding Open
    // (with Recent) and Quit, and View added last.
    const MenuTable table = Menus();
    auto itemDone = [&] {
        if (item && menu) RuntimeMenuItemAppend(menu.Get(), item.Get());
        // The pending item is cleared, so a subitem that directly follows a menu row has no parent
        // and is not added.
        item = Object();
    };
    for (const MenuRow& row : table.rows) {
        Object made = NewItem(row);
        if (row.kind == RowKind::kSubItem) {
            if (item) RuntimeMenuItemAppend(item.Get(), made.Get());
            continue;
        }
        itemDone();
        if (row.kind == RowKind::kMenu) {
            // A menu joins the bar only when the next menu starts, so menus keep their table
            // order.
            if (menu) RuntimeMenuItemAppend(self, menu.Get());
            menu = made;
        } else {
            item = made;
        }
    }
    // The last item and the last menu are added after the loop, because no further row arrives to
    // trigger them.
    itemDone();
    if (menu) RuntimeMenuItemAppend(self, menu.Get());
    // Route files are read in the layout they hold until another is chosen,
    // and read again whenever they are saved.
    const MenuItemId checked[] = {MenuItemId::kFileLayoutAuto, MenuItemId::kFileFollow};
    for (MenuItemId id : checked) {
        // The items are looked up by name; an item that is missing from the bar is skipped.
        Object item = Object::Adopt(RuntimeMenuItemLookup(self, MenuItemName(id)));
        if (item) orvane::WriteProperty<int32_t>(item.Get(), kMenuItemChecked, 1);
    }
}

// ---- The handlers -------------------------------------------------------------------------

constexpr int32_t kOwnerAt = 28;  // behind the object header
// The instance size given to DeclareClass; the owner field at kOwnerAt must lie inside it.
constexpr int32_t kHandlerSize = 32;

// Returns a reference to the owner slot, so the constructor and finalizer can also write to it.
ObjectHeader*& OwnerOf(ObjectHeader* handler) {
    return *reinterpret_cast<ObjectHeader**>(reinterpret_cast<uint8_t*>(handler) + kOwnerAt);
}

void __cdecl HandlerConstructor(ObjectHeader* self, ObjectHeader* owner) {
    // Locks the new owner and unlocks whatever owner the slot held before, then stores the new
    // one.
    RuntimeLockUnlockObjects(owner, OwnerOf(self));
    OwnerOf(self) = owner;
}

void __cdecl HandlerFinalize(ObjectHeader* self) {
    // Gives back the reference the constructor took, then clears the slot.
    RuntimeUnlockObject(OwnerOf(self));
    OwnerOf(self) = nullptr;
}

// Action: the owner's menu action, whose result ends the dispatch or not.
template <Window1Slot K>
bool __cdecl HandlerAction(ObjectHeader* self, int32_t) {
    ObjectHeader* owner = OwnerOf(self);
    // A handler without an owner returns false, so the menu event is not counted as handled.
    if (!owner) return false;
    // Holds the window for the length of the call, since the method it runs may let it go.
    Object held = Object::Borrow(owner);
    return CallWindow1<bool>(owner, K);
}

// The layout items in the order of route::RouteLayout.
constexpr MenuItemId kLayoutItems[] = {MenuItemId::kFileLayoutAuto, MenuItemId::kFileLayoutLines,
                                       MenuItemId::kFileLayoutCsv, MenuItemId::kFileLayoutRw,
                                       MenuItemId::kFileLayoutMap};
constexpr int32_t kLayouts = int32_t(sizeof kLayoutItems / sizeof kLayoutItems[0]);
// Keeps kLayoutItems indexed by RouteLayout: the index i of an item is the layout it stands for.
static_assert(kLayouts == int32_t(route::RouteLayout::kMap) + 1, "one layout item for every layout, in its order");

// Action of a layout item: that layout checked, the others not, and the open
// route read again in it (as F5 reads it).
template <route::RouteLayout L>
bool __cdecl LayoutAction(ObjectHeader* self, int32_t) {
    ObjectHeader* owner = OwnerOf(self);
    if (!owner) return false;
    Object held = Object::Borrow(owner);
    Object bar = Object::Adopt(WindowMenuBarGetter(owner));
    if (!bar) return true;
    // Only the item whose index equals L is checked; for L = kCsv (2), kFileLayoutCsv is checked
    // and the other four are cleared.
    for (int32_t i = 0; i < kLayouts; ++i) {
        Object item = Object::Adopt(RuntimeMenuItemLookup(bar.Get(), MenuItemName(kLayoutItems[i])));
        if (item) orvane::WriteProperty<int32_t>(item.Get(), kMenuItemChecked, i == int32_t(L) ? 1 : 0);
    }
    // The reload runs after the checks change, so ChosenLayout already returns L when the file is
    // read again.
    CallWindow1<void>(owner, kReloadRouteSlot);
    return true;
}

bool __cdecl SaveImageAction(ObjectHeader* self, int32_t) {
    ObjectHeader* owner = OwnerOf(self);
    if (!owner) return false;
    Object held = Object::Borrow(owner);
    SaveCanvasPicture(owner);
    return true;
}

// Following the route's file, on or off.
bool __cdecl FollowAction(ObjectHeader* self, int32_t) {
    ObjectHeader* owner = OwnerOf(self);
    Object bar = Object::Adopt(owner ? WindowMenuBarGetter(owner) : nullptr);
    Object item = Object::Adopt(bar ? RuntimeMenuItemLookup(bar.Get(), MenuItemName(MenuItemId::kFileFollow)) : nullptr);
    if (!item) return false;
    // Flips the check mark; it returns false when the owner, the bar or the item is missing.
    const int32_t on = orvane::ReadProperty<int32_t>(item.Get(), kMenuItemChecked);
    orvane::WriteProperty<int32_t>(item.Get(), kMenuItemChecked, on ? 0 : 1);
    return true;
}

bool __cdecl ProfileAction(ObjectHeader* self, int32_t) {
    ObjectHeader* owner = OwnerOf(self);
    if (!owner) return false;
    ShowSecondaryWindow(owner, Secondary::kProfile);
    return true;
}

bool __cdecl ProblemsAction(ObjectHeader* self, int32_t) {
    ObjectHeader* owner = OwnerOf(self);
    if (!owner) return false;
    ShowSecondaryWindow(owner, Secondary::kProblems);
    return true;
}

// View > 全体を表示: the whole route fitted to the canvas.
bool __cdecl FitAction(ObjectHeader* self, int32_t) {
    ObjectHeader* owner = OwnerOf(self);
    if (!owner) return false;
    Object held = Object::Borrow(owner);
    FitWholeRoute(owner);
    return true;
}

// View > 駅へ移動 > a station: the items are one control array, the index
// the station's place in the route.
bool __cdecl StationAction(ObjectHeader* self, int32_t index) {
    ObjectHeader* owner = OwnerOf(self);
    if (!owner) return false;
    Object held = Object::Borrow(owner);
    JumpToStationAt(owner, index);
    return true;
}

// A handler: the name of the items it answers, its class's name and its
// Action.
struct HandlerRow {
    StringValue* itemName;
    StringValue* name;
    void* action;
};

// Lets ViewerMenus.inc write WINDOW_ACTION(FileOpen) and get HandlerAction<kFileOpenSlot>.
#define WINDOW_ACTION(method) HandlerAction<k##method##Slot>

constexpr int32_t kHandlers = 0
#define VIEWER_HANDLER(name, cls, action) +1
#include "routeviewer/ViewerMenus.inc"
#undef VIEWER_HANDLER
    ;

// k must lie in 0 to kHandlers - 1; both callers in this file keep it in that range.
HandlerRow HandlerRowOf(int32_t k) {
    const HandlerRow rows[kHandlers] = {
#define VIEWER_HANDLER(name, cls, action) {ORVANE_TEXT(#name), ORVANE_TEXT(#cls), orvane::Routine(&action)},
#include "routeviewer/ViewerMenus.inc"
#undef VIEWER_HANDLER
    };
    return rows[k];
}

#undef WINDOW_ACTION

// One class record per handler row, nil until MenuHandlerClassOf(k) first builds it.
ClassRecord* gHandlers[kHandlers];

}  // namespace

ClassRecord* MenuBar1Class() {
    if (gMenuBar1) return gMenuBar1;
    const orvane::MethodRow methods[] = {{0, orvane::Routine(&MenuBar1Constructor), ORVANE_TEXT("MenuBar1%%o<MenuBar1>")}};
    return orvane::DeclareClass(gMenuBar1, {ORVANE_TEXT("MenuBar1"), RuntimeLookupClass(ORVANE_TEXT("MenuBar")), 0},
                                methods);
}

// The constructor is called directly on the new object; if there is no class, the result is nil.
Object NewMenuBar1() {
    ClassRecord* c = MenuBar1Class();
    Object bar = Object::Adopt(c ? RuntimeNewObject(c) : nullptr);
    if (bar) MenuBar1Constructor(bar.Get());
    return bar;
}

Object SharedMenuBar() {
    Object app = Object::Adopt(getAppObject());
    Object bar = Object::Adopt(app ? AppMenuBarGetter(app.Get(), 0) : nullptr);
    // The application's bar is reused only if it really is a MenuBar1; any other bar is replaced
    // by a new one given to the application.
    if (bar && bar.Get()->classPtr == MenuBar1Class()) return bar;
    bar = NewMenuBar1();
    if (app && bar) AppMenuBarSetter(app.Get(), 0, bar.Get());
    return bar;
}

// k counts only non-separator rows, matching MenuItemId, which gives separators no id. For the
// rows Menu File, Item Open, Separator, Item Quit, id 2 is Quit. An id past the last row returns
// nil.
StringValue* MenuItemName(MenuItemId id) {
    const MenuTable table = Menus();
    int32_t k = 0;
    for (const MenuRow& row : table.rows)
        if (row.kind != RowKind::kSeparator && k++ == int32_t(id)) return row.name;
    return nullptr;
}

ClassRecord* MenuHandlerClassOf(int32_t k) {
    if (k < 0 || k >= kHandlers) return nullptr;
    if (gHandlers[k]) return gHandlers[k];
    const HandlerRow row = HandlerRowOf(k);
    const orvane::MethodRow methods[] = {
        {0, orvane::Routine(&HandlerConstructor), ORVANE_TEXT("Constructor%%o<_MenuHandler>o<Window1>")}};
    const orvane::EventRow events[] = {{kMenuHandlerAction, row.action, ORVANE_TEXT("Action")}};
    // Exposes the same owner slot that OwnerOf reads and writes.
    const orvane::PropertyRow properties[] = {{ORVANE_TEXT("owner%o<Window1>%"), kOwnerAt}};
    return orvane::DeclareClass(gHandlers[k],
                                {row.name, RuntimeLookupClass(ORVANE_TEXT("_MenuHandler")), kHandlerSize, 0, &HandlerFinalize},
                                methods, events, properties);
}

// The first checked item in kLayoutItems order decides; its index is taken as the RouteLayout.
// With no bar or no item checked, the result is kAuto.
route::RouteLayout ChosenLayout(ObjectHeader* window) {
    Object bar = Object::Adopt(window ? WindowMenuBarGetter(window) : nullptr);
    for (int32_t i = 0; bar && i < kLayouts; ++i) {
        Object item = Object::Adopt(RuntimeMenuItemLookup(bar.Get(), MenuItemName(kLayoutItems[i])));
        if (item && orvane::ReadProperty<int32_t>(item.Get(), kMenuItemChecked)) return route::RouteLayout(i);
    }
    return route::RouteLayout::kAuto;
}

void RebuildStationMenu(ObjectHeader* window, const route::RouteModel& model) {
    Object bar = Object::Adopt(window ? WindowMenuBarGetter(window) : nullptr);
    Object list = Object::Adopt(bar ? RuntimeMenuItemLookup(bar.Get(), MenuItemName(MenuItemId::kViewStations)) : nullptr);
    if (!list) return;
    // Items are removed from the last one down, so each index removed is still valid.
    for (int32_t n = RuntimeMenuItemCount(list.Get()); n > 0; --n) RuntimeMenuItemRemoveIndex(list.Get(), n - 1);
    // i walks every statement; k counts only the statements that hold a station.
    for (int32_t i = 0, k = 0; i < model.Count(); ++i) {
        const route::Statement& s = model[i];
        if (!s.Holds(route::kStaStatement)) continue;
        // On reaching the 201st station, one "…" item is added and the rest are dropped; a route
        // with 250 stations shows 200 station items plus "…".
        if (k == kMenuStations) {
            // No handler answers it: shown, never enabled.
            const MenuRow more = {RowKind::kItem, ORVANE_STR(kMoreStationsName), ORVANE_STR(kMoreStations), nullptr,
                                  ORVANE_STR(kMenuItemClass)};
            Object item = NewItem(more);
            RuntimeMenuItemAppend(list.Get(), item.Get());
            return;
        }
        // "name  (distance m)", the distance as the station's label shows it.
        orvane::TextBuilder label;
        label.Format(ORVANE_STR(kStationItemText), model.ArgumentText(s, route::kStaStatement), s.distance);
        const orvane::Text text = label.Finish();
        const MenuRow row = {RowKind::kItem, ORVANE_STR(kStationItemName), text.Get(), nullptr, ORVANE_STR(kMenuItemClass)};
        Object item = NewItem(row);
        // The Index is the station's ordinal, which StationAction hands on to JumpToStationAt.
        RuntimeMenuItemIndexSetter(item.Get(), 0, k++);
        RuntimeMenuItemAppend(list.Get(), item.Get());
    }
}

void AddWindow1MenuHandlers(ObjectHeader* window) {
    for (int32_t k = 0; k < kHandlers; ++k) {
        // One handler is made per handler row; the constructor makes the window its owner, and the
        // handler is bound to the items of its row's name.
        Object handler = Object::Adopt(RuntimeNewObject(MenuHandlerClassOf(k)));
        HandlerConstructor(handler.Get(), window);
        WindowAddMenuHandler(window, HandlerRowOf(k).itemName, handler.Get());
    }
}

}  // namespace viewer
