// Drag and drop onto runtime windows: every top-level window registers an
// OLE drop target for its handle while it lives. Files dropped from the
// shell (CF_HDROP) go to the pane under the pointer that accepts files
// (AcceptFileDrop), else to the window if it does: one DragItem per file,
// carrying its FolderItem, raised as DropObject and handed to the routine
// module code registered for the receiver (RuntimeDropHandler).
#pragma once

#include <windows.h>

struct IDropTarget;
struct ViewWindow;

// The registration of a window's drop target: made with the handle,
// revoked when reset or destroyed (before the handle goes).
class DropTargetRegistration {
public:
    DropTargetRegistration() = default;
    ~DropTargetRegistration() { Reset(); }
    DropTargetRegistration(const DropTargetRegistration&) = delete;
    DropTargetRegistration& operator=(const DropTargetRegistration&) = delete;

    // Registers a new target for the view's handle; false when OLE refuses
    // (not initialised on this thread, or a target is registered already).
    bool Register(ViewWindow* view);
    void Reset();
    bool Registered() const { return handle_ != nullptr; }

private:
    HWND handle_ = nullptr;
    IDropTarget* target_ = nullptr;  // one reference, kept while registered
};
