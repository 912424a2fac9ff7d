// The open route's problems in a window of their own (View > 問題の一覧,
// F9), as the map tool's report lists them, scrolled with the wheel: a click
// on one sets the start distance to its line's distance and draws the map
// from there.
#pragma once

#include "orvane/exports.h"

namespace viewer {

// Shows the problems window of the main window (one at a time).
void ShowProblemsWindow(ObjectHeader* owner);
// The route was read again: the open problems window lists it anew.
void RedrawProblemsWindow();

}  // namespace viewer
