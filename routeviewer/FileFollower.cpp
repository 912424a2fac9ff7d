#include "routeviewer/FileFollower.h"

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "routeviewer/ViewerMenus.h"
#include "routeviewer/Window1.h"
#include "routeviewer/Window1State.h"

namespace viewer {

namespace {

constexpr int32_t kPeriodTicks = 15;     // four looks a second
constexpr double kQuietMilliseconds = 300;

FileLook LookAt(ObjectHeader* file) {
    FileLook s;
    s.exists = RuntimeFileState(file, &s.lastWrite, &s.size) != 0;
    return s;
}

bool FollowingChosen(ObjectHeader* window) {
    orvane::Object bar = orvane::Object::Adopt(WindowMenuBarGetter(window));
    orvane::Object item =
        orvane::Object::Adopt(bar ? RuntimeMenuItemLookup(bar.Get(), MenuItemName(MenuItemId::kFileFollow)) : nullptr);
    return item && orvane::ReadProperty<int32_t>(item.Get(), orvane::classes::kMenuItemChecked) != 0;
}

// The periodic look; the context is the window, whose follower disposes of
// the look before the window goes.
void __cdecl Look(void* context) {
    ObjectHeader* window = static_cast<ObjectHeader*>(context);
    Window1State* state = StateOf(window);
    if (!state) return;
    FileFollower& f = state->follower;
    if (f.paused) return;
    ObjectHeader* file = AsWindow1(window)->currentRouteFile;
    if (!file || !FollowingChosen(window)) return;
    const FileLook now = LookAt(file);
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
    FollowerPause pause(window);
    if (FollowRoute(window)) f.read = now;
}

}  // namespace

FileFollower::~FileFollower() {
    RuntimeDisposePeriodicRoutine(task);
    RuntimeUnlockObject(file);
}

FollowerPause::FollowerPause(ObjectHeader* window) {
    Window1State* state = StateOf(window);
    follower_ = state ? &state->follower : nullptr;
    if (follower_) ++follower_->paused;
}

FollowerPause::~FollowerPause() {
    if (follower_) --follower_->paused;
}

void StartFollowing(ObjectHeader* window) {
    Window1State* state = StateOf(window);
    if (!state) return;
    StopFollowing(window);
    state->follower.task = RuntimeNewPeriodicRoutine(&Look, window, kPeriodTicks);
}

void StopFollowing(ObjectHeader* window) {
    Window1State* state = StateOf(window);
    if (!state) return;
    FileFollower& f = state->follower;
    RuntimeDisposePeriodicRoutine(f.task);
    RuntimeUnlockObject(f.file);
    f.task = nullptr;
    f.file = nullptr;
    f.seen = f.read = FileLook();
    f.pending = false;
}

}  // namespace viewer
