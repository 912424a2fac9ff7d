// Cursor objects: the intrinsic class MouseCursor, whose instances carry a
// system cursor, and the cursor shown over the runtime's windows: the
// application's cursor everywhere, else the one of the control or window
// under the pointer, else the one of the control last entered, else the
// arrow.
#pragma once

#include <windows.h>

#include "orvane/abi.h"

struct ObjectDefinition;
struct Pane;

ObjectDefinition* MouseCursorDefinition();

// A new MouseCursor showing the system cursor (one reference for the caller);
// shared system cursors are never destroyed.
ObjectHeader* NewMouseCursorObject(HCURSOR cursor);
// The system cursor of a MouseCursor object; nil for nil or any other object.
HCURSOR MouseCursorHandle(ObjectHeader* cursor);

// The application's cursor (borrowed; the application object holds it),
// shown at once: the arrow for nil.
void SetApplicationCursor(ObjectHeader* cursor);
// The pointer entered a control: its cursor is the fallback from now on.
void NoteControlEntered(ObjectHeader* control);
// A control is going: it is no longer the one last entered.
void ForgetEnteredControl(ObjectHeader* control);
// WM_SETCURSOR over the client area of the window, the pointer in the child
// window (or the window itself); true when a cursor other than the arrow was set.
bool SetCursorForWindow(ObjectHeader* window, HWND under);
