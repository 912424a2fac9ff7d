// Linux programs (xdotool, a shell) started from a test program under Wine.
#pragma once

#include <windows.h>

#include <string>

#include "startup/Win32Owners.h"

// A started program. Wine's process handle for a Linux program does not wait
// for it to end: a caller that must know waits for what the program does.
struct UnixProgram {
    KernelHandle process, thread;
    explicit operator bool() const { return process.IsValid(); }
};

// Starts the command line (the program's full path first) with its standard
// handles on NUL. Started with the test's own handles (the default), the
// program leaves everything the test writes afterwards going nowhere, and
// the test's connection to the display may be cut when the program ends.
inline UnixProgram StartUnixProgram(const std::string& line) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    KernelHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
    PROCESS_INFORMATION started = {};
    std::string text = line;
    UnixProgram program;
    if (nul.IsValid() &&
        CreateProcessA(nullptr, &text[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        program.process.Reset(started.hProcess);
        program.thread.Reset(started.hThread);
    }
    return program;
}
