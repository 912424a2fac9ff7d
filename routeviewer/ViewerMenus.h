// The menu bar the application and the main window share, and the handlers
// through which the main window answers its menu items.
#pragma once

#include "orvane/exports.h"

namespace viewer {

// The one MenuBar1, made on first use and kept for the life of the module
// (borrowed).
ObjectHeader* MenuBar1Instance();

// Binds FileOpen, FileQuit, FileReload and HelpAbout to handlers owned by
// the window.
void AddWindow1MenuHandlers(ObjectHeader* window);
// The menu item getters of Window1 (slots 39-50 behind the base's m methods).
void SetMenuItemGetters(ClassRecord* window1, int32_t m);

}  // namespace viewer
