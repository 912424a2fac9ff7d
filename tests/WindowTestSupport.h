// Helpers of the window and control tests: packed property records as
// compiled code passes them, loop iterations and the loop's idle point,
// waits for a condition, screen points and pixels, and classes built as a
// module builds them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "loop/runtimemainloop.h"
#include "objects/globalFunctionsDecl.h"
#include "objects/ObjectDefinition.h"
#include "orvane/exports.h"
#include "strings/string.h"
#include "ui/UpwardCalls.h"

// A big-endian u16 property index, then the value (b: 1 byte, c: 3 bytes,
// i: 4 bytes big-endian, s: u32 length and the bytes).
class Packed {
public:
    Packed& Bool(int index, bool v) { return Index(index).Byte(v ? 1 : 0); }
    Packed& Int(int index, int32_t v) { return Index(index).U32(uint32_t(v)); }
    // A colour value: three bytes, red first.
    Packed& Color(int index, uint32_t rgb) { return Index(index).Byte(int(rgb >> 16) & 0xFF).Byte(int(rgb >> 8) & 0xFF).Byte(int(rgb) & 0xFF); }
    Packed& Text(int index, const std::string& v) {
        Index(index).U32(uint32_t(v.size()));
        bytes_ += v;
        return *this;
    }
    void SetOn(ObjectHeader* object) const {
        StringHandle data = StringHandle::Adopt(StringMake(bytes_.data(), int32_t(bytes_.size())));
        RuntimeMassPropertySetter(object, data.Get());
    }

private:
    Packed& Byte(int v) {
        bytes_ += char(v);
        return *this;
    }
    Packed& Index(int i) { return Byte(i >> 8).Byte(i & 0xFF); }
    Packed& U32(uint32_t v) { return Byte(v >> 24).Byte((v >> 16) & 0xFF).Byte((v >> 8) & 0xFF).Byte(v & 0xFF); }
    std::string bytes_;
};

// Iterations of the real loop; one with nothing to take gets a message, so
// that its wait ends.
inline void RunIterations(int n) {
    for (int i = 0; i < n; ++i) {
        MSG waiting;
        if (!PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        RunMainLoopIteration();
    }
}

// Waits up to 10 ms for a message to arrive (less when one comes).
inline void WaitForMessage() { MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT); }

// Iterations until done(); the time-out is the rounds (10 ms each) and at
// least as many iterations, so that a loaded machine gets as many looks.
template <typename F>
bool RunUntil(F done, int rounds = 200) {
    DWORD start = GetTickCount();
    for (int i = 0; !done() && (i < rounds || GetTickCount() - start < DWORD(rounds) * 10); ++i) {
        RunIterations(1);
        WaitForMessage();
    }
    return done();
}

// Runs the loop until it has handled everything pending and goes to wait
// for a message (the idle point it counts); a timer of this thread ends
// that wait. Without a window the loop does not wait (it ends the program
// once nothing is queued): then nothing queued is its rest. False when the
// loop stayed busy through the rounds.
inline bool RunUntilIdle(int rounds = 200) {
    const int32_t before = MainLoopIdleCount();
    auto atRest = [&] {
        MSG waiting;
        return MainLoopIdleCount() != before ||
               (RuntimeWindowCount() == 0 && !PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE));
    };
    const UINT_PTR wake = SetTimer(nullptr, 0, 10, nullptr);
    DWORD start = GetTickCount();
    for (int i = 0; !atRest() && (i < rounds || GetTickCount() - start < DWORD(rounds) * 10); ++i)
        RunMainLoopIteration();
    KillTimer(nullptr, wake);
    return atRest();
}

// Looks at done() until it holds or about timeoutMs have passed, waiting
// between looks for a message of this thread (at most 10 ms): for what
// other threads and processes do. A thread that runs the runtime's loop
// uses RunUntil instead.
template <typename F>
bool WaitFor(F done, int timeoutMs = 15000) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(timeoutMs);) {
        if (done()) return true;
        WaitForMessage();
    }
    return done();
}

// The screen point of a client point of the window, as xdotool takes it ("x y").
inline std::string ScreenAt(HWND window, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(window, &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

// A pixel of the screen at a client point of the window.
inline COLORREF ScreenPixel(HWND window, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(window, &p);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// A subclass of the intrinsic class as compiled module code makes one:
// the base's counts, own fields after the intrinsic part, interfaces left
// for the caller to fill in.
inline ClassRecord* ModuleSubclass(ObjectDefinition* base, const char* name, int32_t ownBytes,
                                   int32_t interfaces = 0) {
    ClassRecord* b = ClassOfDefinition(base);
    ClassRecord* c = RuntimeNewClass(b, b->methodCount, interfaces, b->eventCount, b->staticMethodCount,
                                     b->propertyCount);
    c->name = StringMakeC(name);
    c->instanceSize = b->instanceSize + ownBytes;
    return c;
}
