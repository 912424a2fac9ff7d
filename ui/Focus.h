// The keyboard focus: the one focus pane of the process, giving and
// clearing it with the controls' GotFocus and LostFocus, the focus a window
// remembers while inactive, Tab order, and the routines through which the menus
// and the keyboard dispatcher reach the focus control.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orvane/abi.h"

struct Pane;
struct ViewWindow;

Pane* FocusPane();
bool PaneAcceptsFocus(Pane* pane);
// Gives the pane the focus if it accepts it: remembered as its window's, and
// when the window is active, lost-focus of the old pane and got-focus of the new.
void GiveFocus(Pane* pane);
// Lost-focus processing of the focus pane, which is then nil.
void ClearFocus();
// The focus pane is going: dropped without events if it is this pane.
void DropFocusFrom(Pane* pane);
// Activation of a window: restores the focus it had; deactivation remembers and clears it.
void WindowFocusActivated(ViewWindow* view, bool active);

// The routines through which the menus and the keyboard dispatcher, in the
// same layer, reach the focus control. They are this unit's own; the table is
// a seam for the tests, which stand in a focus control of their own (any
// object, its keys and commands recorded) and put the previous routines back.
struct FocusCalls {
    // The focused control object (borrowed), or nil; also nil when the
    // focus pane is a window itself.
    ObjectHeader* (*focusControl)();
    // The handler the control registered under that name (_AddMenuHandler), borrowed, or nil.
    ObjectHeader* (*menuHandler)(ObjectHeader* control, StringValue* name);
    // The focus pane's own handling of a menu command (edit commands); true when handled.
    bool (*defaultCommand)(ObjectHeader* control, StringValue* itemName);
    // Raises the control's EnableMenuItems, if its class has one.
    void (*enableMenuItems)(ObjectHeader* control);
    // Offers the one-character key to the focus control (its pane's key
    // processing: KeyDown, Tab refused without AcceptTabs); true when consumed.
    bool (*keyDown)(ObjectHeader* control, uint8_t key);
    // Tab and Shift+Tab: moves the focus within the top-level window of the
    // handle to the next or previous focusable control; true when consumed.
    bool (*moveFocus)(HWND window, bool backwards);
};
const FocusCalls& CurrentFocusCalls();
FocusCalls SetFocusCalls(const FocusCalls& calls);  // returns the previous routines
