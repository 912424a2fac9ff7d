// Linux programs (xdotool, a shell) started from a test program under Wine.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

#include "startup/Win32Owners.h"

// A started program. Wine may give no process handle for a Linux program, or
// one that does not wait for it to end: a caller that must know when it is
// done waits for what the program does.
struct UnixProgram {
    bool started = false;
    KernelHandle process, thread;
    explicit operator bool() const { return started; }
};

// Starts the command line (the program's full path first, ASCII) with its standard
// handles on NUL. Started with the test's own handles (the default), the
// program leaves everything the test writes afterwards going nowhere, and
// the test's connection to the display may be cut when the program ends.
inline UnixProgram StartUnixProgram(const std::string& line) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    KernelHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
    PROCESS_INFORMATION started = {};
    // The application: the line up to its first blank.
    const std::wstring program(line.begin(), line.begin() + std::min(line.find(' '), line.size()));
    std::wstring text(line.begin(), line.end());
    UnixProgram owned;
    if (nul.IsValid() && CreateProcessW(program.c_str(), &text[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &started)) {
        owned.started = true;
        owned.process.Reset(started.hProcess);
        owned.thread.Reset(started.hThread);
    }
    return owned;
}
