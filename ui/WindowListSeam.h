// The runtime's windows as the application object and the main loop see
// them: how many there are, closing them all, asking each whether it refuses
// to close, the help tags, and the MDI frame's menu bar. The window layer
// fills the list in when it is installed; until then there are no windows.
#pragma once

#include "orvane/abi.h"

struct RuntimeWindowList {
    int (*count)();
    void (*closeAll)();
    bool (*anyCancelsClose)();
    void (*showHelpTags)(bool visible);
    void (*installFrameMenuBar)(ObjectHeader* menuBar);
};
RuntimeWindowList SetRuntimeWindowList(const RuntimeWindowList& list);  // returns the previous one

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
