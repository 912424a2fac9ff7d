// The open route's problems in a window of their own (View > 問題の一覧,
// F9), as the map tool's report lists them, scrolled with the wheel: a click
// on one sets the start distance to its line's distance and draws the map
// from there. A kind of secondary window (SecondaryWindow.h).
#pragma once

#include "routeviewer/SecondaryWindow.h"
