/*
 * Caches the rectangles of the system's monitors and asks the system only when the cache is empty,
 * counting each such build. The primary monitor is inserted first, so index 0 is the main screen.
 * When no monitor is reported, the screen metrics and the work area stand in for a single screen.
 */
#include "ui/ScreenCache.h"

namespace {

std::vector<ScreenRecord> gScreens;  // empty: not asked yet, or released
int32_t gBuilds = 0;

BOOL CALLBACK AddScreen(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    // A monitor whose information can't be read is skipped, and TRUE keeps the enumeration going.
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto* screens = reinterpret_cast<std::vector<ScreenRecord>*>(list);
    ScreenRecord record = {info.rcMonitor, info.rcWork};
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        screens->insert(screens->begin(), record);
    else
        screens->push_back(record);
    return TRUE;
}

}  // namespace

const std::vector<ScreenRecord>& CachedScreens() {
    if (!gScreens.empty()) return gScreens;
    ++gBuilds;
    EnumDisplayMonitors(nullptr, nullptr, AddScreen, reinterpret_cast<LPARAM>(&gScreens));
    if (gScreens.empty()) {  // no monitor reported: the system metrics stand for the one screen
        // With the origin at 0,0, right and bottom equal the screen's width and height.
        ScreenRecord main = {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, {}};
        main.work = main.bounds;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &main.work, 0);
        gScreens.push_back(main);
    }
    return gScreens;
}

void ReleaseCachedScreens() { gScreens.clear(); }

int32_t ScreenCacheBuilds() { return gBuilds; }
