// Windows of module-style subclasses in the window and control tests: one
// way to open one and to find its controls and their native windows.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "startup/ProcessState.h"
#include "startup/RuntimeMain.h"
#include "tests/EventRecorder.h"
#include "tests/WindowTestSupport.h"
#include "ui/ControlObject.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"
#include "ui/window.h"

// A window test's fixture, which its handlers reach: the runtime's window
// classes are registered once, no quit is pending when a test starts, and
// when it ends every window is closed (none may be left) before the
// handlers let go. A subclass's SetUp and TearDown call these first and last.
template <typename Fixture>
class WindowFixture : public HandlerFixture<Fixture> {
protected:
    static void SetUpTestSuite() {
        RegisterRuntimeWindowClasses(GetModuleHandleW(nullptr));
        InstallWindowLayer();
    }
    void SetUp() override {
        HandlerFixture<Fixture>::SetUp();
        gQuit = false;
    }
    void TearDown() override {
        CloseEveryRuntimeWindow();
        RunIterations(3);
        gQuit = false;
        EXPECT_EQ(RuntimeViewWindowCount(), 0);
        HandlerFixture<Fixture>::TearDown();
    }
};

// The native window of a runtime window, or nil while it has none.
inline HWND Handle(const ObjectHandle& w) {
    ViewWindow* view = AsWindow(w.Get())->native;
    return view ? view->handle.Get() : nullptr;
}

// The window's control of that name (borrowed: the window holds it).
inline ObjectHeader* ControlNamed(const ObjectHandle& w, const char* name) {
    StringHandle key(name);
    ObjectHeader* c = RuntimeControlReference(w.Get(), key.Get());
    RuntimeUnlockObject(c);
    return c;
}

// The native window of the control's pane, or nil.
inline HWND PaneHandle(ObjectHeader* control) {
    Pane* pane = AsControl(control)->pane;
    return pane ? pane->handle.Get() : nullptr;
}

// Makes a window of the class with Window's default constructor (its
// CreateControls and Layout events make the controls), then waits until it
// is shown, puts it on top and in front, and paints it; with untilActive,
// also waits until it is the active window.
inline ObjectHandle OpenModuleWindow(ClassRecord* windowClass, bool untilActive = false) {
    ObjectHandle w = ObjectHandle::Adopt(RuntimeNewObject(windowClass));
    WindowDefaultConstructor(w.Get());
    HWND handle = Handle(w);
    EXPECT_TRUE(RunUntil([&] { return handle && IsWindowVisible(handle); })) << "the window was not shown";
    SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(handle);
    if (untilActive) RunUntil([&] { return GetActiveWindow() == handle; });
    RunIterations(5);
    UpdateWindow(handle);
    return w;
}
