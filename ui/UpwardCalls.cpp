/*
 * Holds the upward table in a file-local variable that starts zero-filled, so every routine is nil
 * until start-up sets it. The setters swap the whole table or one part and return what they
 * replaced, so a caller can restore it. The window-list wrappers test their routine first and
 * otherwise answer zero, false or nothing.
 */
#include "ui/UpwardCalls.h"

namespace {
UpwardCalls gCalls = {};
}  // namespace

UpwardCalls SetUpwardCalls(const UpwardCalls& calls) {
    UpwardCalls previous = gCalls;
    gCalls = calls;
    return previous;
}

const UpwardCalls& CurrentUpwardCalls() { return gCalls; }

WindowListCalls SetRuntimeWindowList(const WindowListCalls& windows) {
    WindowListCalls previous = gCalls.windows;
    gCalls.windows = windows;
    return previous;
}

UnhandledExceptionCall SetUnhandledExceptionCall(UnhandledExceptionCall call) {
    UnhandledExceptionCall previous = gCalls.unhandledException;
    gCalls.unhandledException = call;
    return previous;
}

int RuntimeWindowCount() { return gCalls.windows.count ? gCalls.windows.count() : 0; }

void CloseAllRuntimeWindows() {
    if (gCalls.windows.closeAll) gCalls.windows.closeAll();
}

bool AnyRuntimeWindowCancelsClose() { return gCalls.windows.anyCancelsClose && gCalls.windows.anyCancelsClose(); }

void ShowRuntimeWindowHelpTags(bool visible) {
    if (gCalls.windows.showHelpTags) gCalls.windows.showHelpTags(visible);
}

void InstallFrameMenuBar(ObjectHeader* menuBar) {
    if (gCalls.windows.installFrameMenuBar) gCalls.windows.installFrameMenuBar(menuBar);
}
