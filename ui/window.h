// The Window class: window objects, their native windows on TWWindow, and
// the road from creation through opening and showing to closing: the
// lifecycle (ui/WindowLifecycle), the window procedure (ui/WindowProcedure)
// and the class rows with the properties (ui/WindowClass). The entry points
// module code calls are declared in orvane/exports.h.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orvane/abi.h"
#include "ui/ViewWindow.h"
#include "ui/WindowEvents.h"

struct ObjectDefinition;
struct ViewWindow;

ObjectDefinition* WindowDefinition();

// The window procedure of TWWindow.
LRESULT CALLBACK ViewWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// What the main loop does for the windows at the start of an iteration:
// windows whose shown flag is set and that are not visible are shown.
void PrepareRuntimeWindows();

// The window list as the rest of the runtime sees it.
int RuntimeViewWindowCount();
void CloseEveryRuntimeWindow();
bool AnyRuntimeWindowRefusesClose();

// Closes the window as Close, the close box and the end of the application
// do; false when CancelClose refused.
bool CloseRuntimeWindow(ObjectHeader* window);
