#include "routeviewer/FileFollower.h"

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "routeviewer/ViewerMenus.h"
#include "routeviewer/Window1.h"

namespace viewer {

namespace {

constexpr int32_t kPeriodTicks = 15;     // four looks a second
constexpr double kQuietMilliseconds = 300;

struct FileState {
    bool exists = false;
    double lastWrite = 0, size = 0;
    bool operator==(const FileState& o) const { return exists == o.exists && lastWrite == o.lastWrite && size == o.size; }
    bool operator!=(const FileState& o) const { return !(*this == o); }
};

FileState StateOf(ObjectHeader* file) {
    FileState s;
    s.exists = RuntimeFileState(file, &s.lastWrite, &s.size) != 0;
    return s;
}

// The follower of the main window (there is one): what it last saw of the
// file and what it last read.
struct Follower {
    ObjectHeader* window = nullptr;  // borrowed: following stops before the window goes
    void* task = nullptr;
    ObjectHeader* file = nullptr;    // the FolderItem followed, one reference
    FileState seen, read;
    double changedAt = 0;
    bool pending = false;
    int32_t paused = 0;
};
Follower gFollower;

bool FollowingChosen(ObjectHeader* window) {
    orvane::Object bar = orvane::Object::Adopt(WindowMenuBarGetter(window));
    orvane::Object item =
        orvane::Object::Adopt(bar ? RuntimeMenuItemLookup(bar.Get(), MenuItemName(MenuItemId::kFileFollow)) : nullptr);
    return item && orvane::ReadProperty<int32_t>(item.Get(), orvane::classes::kMenuItemChecked) != 0;
}

void __cdecl Look(void*) {
    Follower& f = gFollower;
    if (!f.window || f.paused) return;
    ObjectHeader* file = AsWindow1(f.window)->currentRouteFile;
    if (!file || !FollowingChosen(f.window)) return;
    const FileState now = StateOf(file);
    if (file != f.file) {
        // Another route, or the first: what it holds now has been read.
        RuntimeLockUnlockObjects(file, f.file);
        f.file = file;
        f.seen = f.read = now;
        f.pending = false;
        return;
    }
    const double ms = RuntimeMilliseconds();
    if (now != f.seen) {
        f.seen = now;
        f.changedAt = ms;
        f.pending = true;
        return;
    }
    if (!f.pending || ms - f.changedAt < kQuietMilliseconds) return;
    f.pending = false;
    if (!now.exists || now == f.read) return;
    FollowerPause pause;
    if (FollowRoute(f.window)) f.read = now;
}

}  // namespace

FollowerPause::FollowerPause() { ++gFollower.paused; }
FollowerPause::~FollowerPause() { --gFollower.paused; }

void StartFollowing(ObjectHeader* window) {
    StopFollowing();
    gFollower.window = window;
    gFollower.task = RuntimeNewPeriodicRoutine(&Look, nullptr, kPeriodTicks);
}

void StopFollowing() {
    RuntimeDisposePeriodicRoutine(gFollower.task);
    RuntimeUnlockObject(gFollower.file);
    gFollower = Follower();
}

}  // namespace viewer
