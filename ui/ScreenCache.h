// The screens as the runtime last learnt them from the system: asked for on
// first use and kept, until the display changes (WM_DISPLAYCHANGE releases
// them) and the next use asks again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct ScreenRecord {
    RECT bounds;  // the whole screen, in virtual-screen pixels
    RECT work;    // the part not covered by task bars
};

// The screens, the main one first; never empty.
const std::vector<ScreenRecord>& CachedScreens();
// Forgets the screens; the next CachedScreens asks the system again.
void ReleaseCachedScreens();
// How many times the screens were asked for since the process began.
int32_t ScreenCacheBuilds();
