// The menu bar the application and the main window share (ViewerMenus.inc),
// and the handlers through which the main window answers its menu items.
#pragma once

#include "orvane/exports.h"
#include "orvane/owners.h"
#include "route/RouteLayouts.h"

namespace viewer {

enum class MenuItemId : int32_t {
#define VIEWER_MENU(name, text) k##name,
#define VIEWER_ITEM(name, text, key, cls) k##name,
#define VIEWER_SUBITEM(name, text) k##name,
#define VIEWER_SEPARATOR()
#include "routeviewer/ViewerMenus.inc"
#undef VIEWER_MENU
#undef VIEWER_ITEM
#undef VIEWER_SUBITEM
#undef VIEWER_SEPARATOR
    kCount,
};

// A new MenuBar1, constructed; one reference.
orvane::Object NewMenuBar1();
// The MenuBar1 the application object and the main window share, one
// reference: the application object's, made and given to it when it has
// none (made for the window alone when there is no application object).
orvane::Object SharedMenuBar();
ClassRecord* MenuBar1Class();

// The name of a menu or item.
StringValue* MenuItemName(MenuItemId id);

// The menu item getters of Window1's method table: the item of the window's
// menu bar, one reference.
template <MenuItemId K>
ObjectHeader* __cdecl MenuItemGetter(ObjectHeader* window) {
    orvane::Object bar = orvane::Object::Adopt(WindowMenuBarGetter(window));
    return bar ? RuntimeMenuItemLookup(bar.Get(), MenuItemName(K)) : nullptr;
}

// The handler classes Window1_FileOpen, Window1_FileQuit, Window1_FileReload
// and Window1_HelpAbout (k = 0 to 3), then those of the layout choices
// (4 to 7), of saving the picture (8), following the file (9), the profile
// window (10), the problems window (11), fitting the route (12), the
// stations (13) and the map grammar's layout choice (14), built on first use.
ClassRecord* MenuHandlerClassOf(int32_t k);

// The reading of route files chosen in File > 路線ファイルの形式 of the
// window's menu bar (auto when nothing is chosen).
route::RouteLayout ChosenLayout(ObjectHeader* window);

// View > 駅へ移動 made again for the route text: one item per station in
// the order of the text, all named ViewStation with their place as Index.
void RebuildStationMenu(ObjectHeader* window, const route::RouteModel& model);

// Binds FileOpen, FileQuit, FileReload and HelpAbout to handlers owned by
// the window, then the choices of the route files' layout.
void AddWindow1MenuHandlers(ObjectHeader* window);

}  // namespace viewer
