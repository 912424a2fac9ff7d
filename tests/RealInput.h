// Real input for the window tests: xdotool typing and clicking on the
// virtual display, the loop running meanwhile, so that the input reaches the
// windows through the system's queues as a person's would.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "startup/Win32Owners.h"
#include "tests/UnixProgram.h"
#include "tests/WindowTestSupport.h"

// Where each xdotool run leaves the pointer: its arrival there says the run
// is over (the process handle Wine gives for a Unix program does not wait
// for it).
constexpr POINT kParked = {1000, 760};

inline bool PointerParked() {
    POINT p;
    return GetCursorPos(&p) && p.x == kParked.x && p.y == kParked.y;
}

// Takes the input still on its way from the display: the loop runs until
// the queue stays empty through 30 looks 10 ms apart. The loop's idle point
// is not enough here: X input may reach the queue after the loop has come
// to rest, even once the pointer reads back where xdotool left it (measured:
// two arrow keys of one xdotool run still on their way at the idle point).
inline void TakeInputOnItsWay() {
    int quiet = 0;
    for (DWORD start = GetTickCount(); quiet < 30 && GetTickCount() - start < 5000;) {
        MSG waiting;
        quiet = PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE) ? 0 : quiet + 1;
        RunIterations(1);
        Sleep(10);
    }
}

// Runs xdotool with the arguments, then takes the input still on its way
// (each iteration takes one message; a key makes several).
inline void Xdotool(const std::string& arguments) {
    SetCursorPos(2, 2);
    std::string line = "/usr/bin/xdotool " + arguments + " mousemove " + std::to_string(kParked.x) + " " +
                       std::to_string(kParked.y);
    ASSERT_TRUE(StartUnixProgram(line)) << "xdotool";
    // A time-out only: a loaded machine may take long to start xdotool.
    ASSERT_TRUE(RunUntil(PointerParked, 3000)) << "xdotool did not finish: " << line;
    TakeInputOnItsWay();
}
