// What the window procedure and the Window class's properties share with
// the lifecycle of a runtime window (ui/WindowLifecycle.cpp).
#pragma once

#include <vector>

#include "orvane/abi.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"

// The title as the wide text CreateWindowExW and SetWindowTextW take.
std::vector<wchar_t> WideTitle(StringValue* title);
// The window's back colour and backdrop, given to its native window.
void ApplyBackground(WindowObject* w, ViewWindow* view);
// Steps 3-5 of closing: the window object lets go of everything and the
// native window goes. Destroying the handle may already have happened.
void FinishClose(ViewWindow* view);
