// The gradient profile of the open route in a window of its own (View >
// 勾配断面): the map tool's profile at the window's size, drawn anew when
// the route is read again or the window resized.
#pragma once

#include "orvane/exports.h"

namespace viewer {

// Shows the profile window of the main window (one at a time).
void ShowProfileWindow(ObjectHeader* owner);
// The route was read again: the open profile window draws it anew.
void RedrawProfileWindow();

}  // namespace viewer
