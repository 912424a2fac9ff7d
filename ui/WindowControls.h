// A window's control list and what the window does with its controls:
// adding (keys by class name and index), looking up, laying out, creating
// the panes, opening, closing, and the lock layout on resize. Also the
// implicit instances of window classes.
#pragma once

#include <cstdint>

#include "orvane/abi.h"
#include "ui/Controls.h"
#include "ui/WindowObject.h"

// Creation steps after CreateControls: each pane child's layout, then the
// panes of the controls in list order.
void LayOutWindowControls(ObjectHeader* window);
void CreateWindowPanes(ObjectHeader* window);
// Open of every control in list order.
void OpenWindowControls(ObjectHeader* window);
// Closing: the focus leaves each control and its Close is raised.
void CloseWindowControls(ObjectHeader* window);
// Controls of the window follow the new client size by their locks; the
// new rectangle becomes the previous one.
void LayOutLockedControls(ObjectHeader* window, const Rect16& now);

// Implicit instances: a window made while its class name waits in the map
// becomes the instance; a closed instance leaves it.
void NoteImplicitWindowCreated(ObjectHeader* window);
void NoteImplicitWindowClosed(ObjectHeader* window);
