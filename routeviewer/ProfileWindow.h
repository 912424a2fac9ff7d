// The gradient profile of the open route in a window of its own (View >
// 勾配断面): the map tool's profile at the window's size, drawn anew when
// the route is read again or the window resized. A kind of secondary window
// (SecondaryWindow.h).
#pragma once

#include "routeviewer/SecondaryWindow.h"
