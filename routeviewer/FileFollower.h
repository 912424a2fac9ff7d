// Following the open route's file: while the File menu's item
// 保存されたら読み直す is checked, the file's time and size are looked at
// four times a second, and once they have stayed the same for 300 ms after
// a change (a save in progress is not read half-written) the route is read
// again and drawn with the view as it is. A missing or unreadable file then
// leaves the map as it is, and is tried again at its next change.
#pragma once

#include "orvane/exports.h"

namespace viewer {

// What a file looks like from outside.
struct FileLook {
    bool exists = false;
    double lastWrite = 0, size = 0;
    bool operator==(const FileLook& o) const { return exists == o.exists && lastWrite == o.lastWrite && size == o.size; }
    bool operator!=(const FileLook& o) const { return !(*this == o); }
};

// The follower of one main window (in its state): what it last saw of the
// file and what it last read.
struct FileFollower {
    void* task = nullptr;            // the periodic look
    ObjectHeader* file = nullptr;    // the FolderItem followed, one reference
    FileLook seen, read;
    double changedAt = 0;
    bool pending = false;
    int32_t paused = 0;              // reads and walks in progress

    FileFollower() = default;
    ~FileFollower();
    FileFollower(const FileFollower&) = delete;
    FileFollower& operator=(const FileFollower&) = delete;
};

// From the main window's opening to its closing.
void StartFollowing(ObjectHeader* window);
void StopFollowing(ObjectHeader* window);

// While one lives, the window's route is being read or drawn: its follower
// waits.
class FollowerPause {
public:
    explicit FollowerPause(ObjectHeader* window);
    ~FollowerPause();
    FollowerPause(const FollowerPause&) = delete;
    FollowerPause& operator=(const FollowerPause&) = delete;

private:
    FileFollower* follower_;
};

}  // namespace viewer
