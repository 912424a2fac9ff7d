/*
 * Registers the runtime's native window classes and fills the shared control colour table.
 * RegisterOne builds one class from a NativeClass entry, registering the wide name on NT and the
 * narrow name otherwise. RegisterRuntimeWindowClasses walks kClasses, and RegisterMDIWindowClasses
 * registers the frame and child classes. SetControlColorDefaults does not depend on registration.
 */
#include "ui/win32windows.h"

#include "startup/ProcessState.h"
#include "startup/SystemVersion.h"
#include "ui/SubPane.h"
#include "ui/window.h"

COLORREF gControlColors[6];

namespace {
constexpr int kIconResource = 102;

struct NativeClass {
    const char* name;
    const wchar_t* wideName;
    UINT style;
    bool icon;
};

const NativeClass kClasses[] = {
    {"TWWindow", L"TWWindow", CS_OWNDC, true},
    {"TW_Pane", L"TW_Pane", CS_HREDRAW | CS_VREDRAW, false},
    {"TW_CanvasPane", L"TW_CanvasPane", CS_HREDRAW | CS_VREDRAW, false},
};

void RegisterOne(HINSTANCE instance, const NativeClass& cls, WNDPROC proc, int extraBytes,
                 HCURSOR cursor, HBRUSH background) {
    // Only classes flagged with icon get resource 102 from this module; the rest get none.
    HICON icon = cls.icon ? LoadIconA(instance, MAKEINTRESOURCEA(kIconResource)) : nullptr;
    if (IsWindowsNT()) {
        WNDCLASSW wc = {};
        wc.style = cls.style;
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = extraBytes;
        wc.hInstance = instance;
        wc.hIcon = icon;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.lpszClassName = cls.wideName;
        RegisterClassW(&wc);
    } else {
        WNDCLASSA wc = {};
        wc.style = cls.style;
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = extraBytes;
        wc.hInstance = instance;
        wc.hIcon = icon;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.lpszClassName = cls.name;
        RegisterClassA(&wc);
    }
}

// Sends every frame message to default frame handling with no MDI client window.
LRESULT CALLBACK MDIFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefFrameProcW(window, nullptr, message, wParam, lParam);
}

LRESULT CALLBACK MDIChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcW(window, message, wParam, lParam);
}
}  // namespace

void RegisterRuntimeWindowClasses(HINSTANCE instance) {
    // The icon flag also picks the procedure: TWWindow gets ViewWindowProcedure and both pane
    // classes get PaneWindowProcedure. Each gets 4 extra window bytes and no cursor or background.
    for (const NativeClass& cls : kClasses)
        RegisterOne(instance, cls, cls.icon ? ViewWindowProcedure : PaneWindowProcedure, 4, nullptr, nullptr);
}

void RegisterMDIWindowClasses(HINSTANCE instance) {
    HCURSOR arrow = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    // Per the Win32 convention, a system colour index plus one stands in for a brush.
    HBRUSH workspace = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    RegisterOne(instance, {"TW_MDIFRAME", L"TW_MDIFRAME", CS_CLASSDC | CS_PARENTDC, true},
                MDIFrameProc, 0, arrow, workspace);
    // The child reserves 4 extra window bytes; the frame reserves none.
    RegisterOne(instance, {"TW_MDICHILD", L"TW_MDICHILD", CS_CLASSDC | CS_PARENTDC, true},
                MDIChildProc, 4, arrow, workspace);
}

void SetControlColorDefaults() {
    gControlColors[0] = RGB(0, 0, 0);             // text
    gControlColors[1] = RGB(255, 255, 255);       // fill
    // Slots 2 to 5 copy the system colours at call time, so calling again picks up changed system
    // colours.
    gControlColors[2] = GetSysColor(COLOR_BTNFACE);
    gControlColors[3] = GetSysColor(COLOR_BTNSHADOW);
    gControlColors[4] = GetSysColor(COLOR_BTNHIGHLIGHT);
    gControlColors[5] = GetSysColor(COLOR_HIGHLIGHT);
}
