// The one boundary where the runtime calls upward: a table of routines that
// start-up fills in (RuntimeInitialize and InstallWindowLayer in
// startup/RuntimeMain) and that the layers below call through. Every other
// call in the runtime goes to the same layer or one below it, which the layer
// libraries enforce at link time. The table itself uses nothing of the
// runtime: it is in the lowest layer, so that every layer may call through it.
//
// - Raising hands an exception that reached no landing block to the main
//   loop (RuntimeUnhandledException calls unhandledException).
// - The window layer reaches the application object (the quit item, menu
//   handlers, EnableMenuItems, activation) and the main loop (the modal run).
// - The application object, the main loop and shutdown ask the window list
//   through the table too, although it lies below them: that part is a seam,
//   so that a test can stand in for the windows.
//
// Until start-up fills it in, every routine is nil and the calls answer
// "nothing there": no windows, no application; an unhandled exception is an
// assertion report.
#pragma once

#include "orvane/abi.h"

struct WindowListCalls {
    int (*count)();
    void (*closeAll)();
    bool (*anyCancelsClose)();
    void (*showHelpTags)(bool visible);
    void (*installFrameMenuBar)(ObjectHeader* menuBar);
};

struct ApplicationCalls {
    // The quit item's default Action: the application's Quit.
    void (*quit)();
    // The application object's menu bar (borrowed), or nil.
    ObjectHeader* (*menuBar)();
    // The application's handler registered under the menu item's name, borrowed, or nil.
    ObjectHeader* (*menuHandler)(ObjectHeader* app, StringValue* name);
    // Raises the application's EnableMenuItems.
    void (*enableMenuItems)();
    // WM_ACTIVATEAPP (active, and whether the window that got it is closing).
    void (*activation)(bool active, bool windowClosing);
};

struct UpwardCalls {
    WindowListCalls windows;
    ApplicationCalls application;
    // The modal run drives the main loop one protected iteration at a time.
    void (*loopIteration)();
    // An exception that reached no landing block: the main loop's handling
    // (HandleLoopException), which start-up sets on its own, before the
    // window layer's calls.
    void (*unhandledException)(ObjectHeader* exception);
};

UpwardCalls SetUpwardCalls(const UpwardCalls& calls);  // returns the previous table
const UpwardCalls& CurrentUpwardCalls();
// One part of the table replaced, the rest kept; each returns the previous part.
WindowListCalls SetRuntimeWindowList(const WindowListCalls& windows);
using UnhandledExceptionCall = void (*)(ObjectHeader* exception);
UnhandledExceptionCall SetUnhandledExceptionCall(UnhandledExceptionCall call);

// The window list as the layers above ask it.
// Number of runtime windows that exist.
int RuntimeWindowCount();
// Calls each window's close operation until the list is empty.
void CloseAllRuntimeWindows();
// Raises CancelClose of each window in list order; true as soon as one refuses.
bool AnyRuntimeWindowCancelsClose();
// Tells every window to show or hide its help tags.
void ShowRuntimeWindowHelpTags(bool visible);
// Installs the menu bar's menu on the MDI frame window.
void InstallFrameMenuBar(ObjectHeader* menuBar);
