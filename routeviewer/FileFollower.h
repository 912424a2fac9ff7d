// Following the open route's file: while the File menu's item
// 保存されたら読み直す is checked, the file's time and size are looked at
// four times a second, and once they have stayed the same for 300 ms after
// a change (a save in progress is not read half-written) the route is read
// again and drawn with the view as it is. A missing or unreadable file then
// leaves the map as it is, and is tried again at its next change.
#pragma once

#include "orvane/exports.h"

namespace viewer {

// From the main window's opening to its closing.
void StartFollowing(ObjectHeader* window);
void StopFollowing();

// While one lives, the route is being read or drawn: the follower waits.
class FollowerPause {
public:
    FollowerPause();
    ~FollowerPause();
    FollowerPause(const FollowerPause&) = delete;
    FollowerPause& operator=(const FollowerPause&) = delete;
};

}  // namespace viewer
