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

// The files followed become the route's file and every file its model
// read, each as it looks now: what they hold now has been read.
void Follow(FileFollower& f, ObjectHeader* file, const route::RouteModel& model) {
    RuntimeLockUnlockObjects(file, f.file);
    f.file = file;
    f.files.Clear();
    f.pending = false;
    if (!file) return;
    f.files.Add(file, LookAt(file));
    const orvane::TextList& read = model.FilesRead();
    for (int32_t i = 0; i < read.Count(); ++i) {
        orvane::Object item = orvane::Object::Adopt(read[i] ? RuntimeGetTrueFolderItem(read[i]) : nullptr);
        if (item) f.files.Add(item.Get(), LookAt(item.Get()));
    }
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
    if (file != f.file) {
        // A route the follower was not told of (a reading makes the list
        // itself): its files as they are now.
        Follow(f, file, state->route);
        return;
    }
    const double ms = RuntimeMilliseconds();
    bool changed = false, allThere = true, unread = false;
    for (int32_t i = 0; i < f.files.Count(); ++i) {
        FollowedFile& followed = f.files[i];
        const FileLook now = LookAt(followed.item);
        if (now != followed.seen) {
            followed.seen = now;
            changed = true;
        }
        allThere = allThere && now.exists;
        unread = unread || now != followed.read;
    }
    if (changed) {
        f.changedAt = ms;
        f.pending = true;
        return;
    }
    if (!f.pending || ms - f.changedAt < kQuietMilliseconds) return;
    f.pending = false;
    if (!allThere || !unread) return;
    FollowerPause pause(window);
    // A reading that succeeds makes the list anew (FollowFilesRead); one
    // that fails leaves it, to be tried at the next change.
    FollowRoute(window);
}

}  // namespace

bool FollowedFiles::Add(ObjectHeader* item, const FileLook& now) {
    if (!files_.Add(FollowedFile{item, now, now})) return false;
    RuntimeLockObject(item);
    return true;
}

void FollowedFiles::Clear() {
    for (int32_t i = 0; i < files_.Count(); ++i) RuntimeUnlockObject(files_[i].item);
    files_.Clear();
}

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
    f.files.Clear();
    f.pending = false;
}

void FollowFilesRead(ObjectHeader* window, const route::RouteModel& model) {
    Window1State* state = StateOf(window);
    if (state) Follow(state->follower, AsWindow1(window)->currentRouteFile, model);
}

}  // namespace viewer
