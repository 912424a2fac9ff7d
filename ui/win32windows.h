// The runtime's native window classes and the control colour defaults.
#pragma once

#include <windows.h>

#include "orvane/abi.h"
#include "ui/UpwardCalls.h"

// Registers TWWindow, TW_Pane and TW_CanvasPane (wide on Windows NT).
void RegisterRuntimeWindowClasses(HINSTANCE instance);
// Registers TW_MDIFRAME and TW_MDICHILD.
void RegisterMDIWindowClasses(HINSTANCE instance);

// Sets the six control colour defaults.
void SetControlColorDefaults();
extern COLORREF gControlColors[6];

