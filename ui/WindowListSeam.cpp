/*
 * Forwards the runtime's window-list queries to the function pointers installed last; each call
 * checks its pointer first, so until installation there are no windows and every operation does
 * nothing.
 */
#include "ui/WindowListSeam.h"

namespace {
RuntimeWindowList gWindowList = {};
}  // namespace

RuntimeWindowList SetRuntimeWindowList(const RuntimeWindowList& list) {
    RuntimeWindowList previous = gWindowList;
    gWindowList = list;
    return previous;
}

int RuntimeWindowCount() { return gWindowList.count ? gWindowList.count() : 0; }

void CloseAllRuntimeWindows() {
    if (gWindowList.closeAll) gWindowList.closeAll();
}

// An unset pointer answers false, so nothing refuses to close.
bool AnyRuntimeWindowCancelsClose() { return gWindowList.anyCancelsClose && gWindowList.anyCancelsClose(); }

void ShowRuntimeWindowHelpTags(bool visible) {
    if (gWindowList.showHelpTags) gWindowList.showHelpTags(visible);
}

void InstallFrameMenuBar(ObjectHeader* menuBar) {
    if (gWindowList.installFrameMenuBar) gWindowList.installFrameMenuBar(menuBar);
}
