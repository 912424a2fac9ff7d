// Following the open route's files: while the File menu's item
// 保存されたら読み直す is checked, the route's file and every file its
// reading read besides (includes, station lists, the map a scenario names)
// are looked at four times a second (time and size), and once they have all
// stayed the same for 300 ms after a change (a save in progress is not read
// half-written) the route is read again and drawn with the view as it is.
// The files followed are those of the last reading. A missing or unreadable
// file then leaves the map as it is, and is tried again at its next change.
#pragma once

#include "orvane/exports.h"
#include "orvane/owners.h"
#include "route/RouteModel.h"

namespace viewer {

// What a file looks like from outside.
struct FileLook {
    bool exists = false;
    double lastWrite = 0, size = 0;
    bool operator==(const FileLook& o) const { return exists == o.exists && lastWrite == o.lastWrite && size == o.size; }
    bool operator!=(const FileLook& o) const { return !(*this == o); }
};

// A file followed: its FolderItem, what the follower last saw of it and
// what it looked like when the route was read.
struct FollowedFile {
    ObjectHeader* item;  // one reference, the list's
    FileLook seen, read;
};

// The files followed, each FolderItem held while it is in the list.
class FollowedFiles {
public:
    FollowedFiles() = default;
    ~FollowedFiles() { Clear(); }
    FollowedFiles(const FollowedFiles&) = delete;
    FollowedFiles& operator=(const FollowedFiles&) = delete;

    // Keeps a reference of its own (borrowed item), seen and read as it
    // looks now; false when no memory can be had.
    bool Add(ObjectHeader* item, const FileLook& now);
    int32_t Count() const { return files_.Count(); }
    FollowedFile& operator[](int32_t i) const { return files_[i]; }
    void Clear();

private:
    orvane::Array<FollowedFile> files_;
};

// The follower of one main window (in its state): the files it follows,
// first the route's own.
struct FileFollower {
    void* task = nullptr;            // the periodic look
    ObjectHeader* file = nullptr;    // the route's FolderItem the list was made for, one reference
    FollowedFiles files;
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

// After every reading of the window's route (its file is the window's
// CurrentRouteFile): the files followed become that file and every file the
// reading read (the model's FilesRead), each as it looks now.
void FollowFilesRead(ObjectHeader* window, const route::RouteModel& model);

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
