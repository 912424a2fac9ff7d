// The about window: the application's name and version, a credit line, and
// a click anywhere closes it.
#pragma once

#include "orvane/exports.h"

namespace viewer {

ClassRecord* AboutWindowClass();

// A new about window, shown modally; returns when it has closed.
void ShowAboutWindow();

}  // namespace viewer
