// Runtime initialisation: the top of the runtime, which assembles the program
// (the export rows and the intrinsic classes it hands to the lower units).
#include "startup/RuntimeMain.h"

#include <commctrl.h>
#include <ole2.h>

#include "files/TextInputStream.h"
#include "loop/runtimemainloop.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "objects/application.h"
#include "startup/ExportRows.h"
#include "startup/PluginInstaller.h"
#include "startup/intrinsicClass.h"
#include "strings/TextEncodingUtil.h"
#include "ui/HelpTags.h"
#include "ui/MenuItemClasses.h"
#include "ui/Mnemonic.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"
#include "ui/SubPane.h"
#include "ui/UpwardCalls.h"
#include "ui/win32windows.h"
#include "ui/window.h"

namespace {
// 256 KiB: the stack limit is set this many bytes below the stack pointer of the call, so a stack
// pointer of 0x0012FF00 gives a limit of 0x000EFF00.
constexpr int32_t kStackCheckerSize = 262144;
}  // namespace

void InstallWindowLayer() {
    UpwardCalls calls = CurrentUpwardCalls();  // the unhandled-exception call stays RuntimeInitialize's
    calls.windows = WindowListCalls{RuntimeViewWindowCount, CloseEveryRuntimeWindow, AnyRuntimeWindowRefusesClose,
                                    ShowHelpTags, AttachFrameMenuBar};
    calls.application.quit = ApplicationQuit;
    calls.application.menuBar = ApplicationMenuBar;
    calls.application.menuHandler = ApplicationMenuHandler;
    calls.application.enableMenuItems = RaiseApplicationEnableMenuItems;
    calls.application.activation = NotifyApplicationActivation;
    calls.loopIteration = RunProtectedIteration;
    SetUpwardCalls(calls);
    InstallPaneWatchers();
    InstallMenuLayer();
    InstallMnemonicAccelerators();
    InstallStaticTextAccelerators();
    InstallPushButtonKeys();
}

// Maps a language identifier to a system script, so 0x0411 gives 13, 0x0804 gives 21 and 0x0409
// falls to the default of 0.
int SystemScriptFromLanguage(LANGID language) {
    switch (language) {
        case 0x0411: return 13;  // Japanese
        case 0x0404: case 0x0804: case 0x0C04: case 0x1004: return 21;  // Chinese
        default: return 0;
    }
}

void RuntimeInitProcessState(HINSTANCE instance) {
    // The static flag makes every later call return at once, so the export rows are installed and
    // the two critical sections are initialised only once per process.
    static bool done = false;
    if (done) return;
    done = true;
    ExportInstallFixedRows(ExportFixedRows(), ExportFixedRowsCount());
    gSystemScript = SystemScriptFromLanguage(GetUserDefaultLangID());
    gInstance = instance;
    InitCommonControls();
    InitializeCriticalSection(&gStringLock);
    InitializeCriticalSection(&gStreamLock);
}

// Needs RuntimeInitProcessState first, since the window classes are registered with gInstance.
void RuntimeInitialize() {
    // Comes before InstallWindowLayer, which copies the current upward calls, so the copy keeps
    // this handler.
    SetUnhandledExceptionCall(HandleLoopException);
    RegisterRuntimeWindowClasses(gInstance);
    InstallWindowLayer();
    // Matched by OleUninitialize at the end of RuntimeRun.
    OleInitialize(nullptr);
    SetControlColorDefaults();
    gDefaultFont = FontRecord{"System", 10};
    BuildIntrinsicDefinitions();
    InstallTextConverters();
    SetTextStreamEncodingSource(SharedTextEncoding);
    InstallPlugins();  // the module's resources are not registered yet: installs nothing
    gDefaultSmallFont = FontRecord{"System", 12};
    // gStackLimit is thread_local, so only the calling thread gets a limit; other threads keep 0
    // until they call TARNInitStackChecker.
    TARNInitStackChecker(kStackCheckerSize);
}
