// The viewer module's entry: the runtime started, the application object
// with the shared menu bar registered, the main window opened, the loop run.
#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "routeviewer/RouteText.h"
#include "routeviewer/ViewerMenus.h"
#include "routeviewer/Window1.h"

namespace viewer {
namespace {

using orvane::Object;

ORVANE_LITERAL(kWindow1Name, "Window1");
ORVANE_LITERAL(kFileTypeName, "text");
ORVANE_LITERAL(kFileTypeCreator, "R*ch");
ORVANE_LITERAL(kFileTypeType, "TEXT");

constexpr int32_t kAppOpenDocument = 4;  // Application's event table: Open, Close, EnableMenuItems, NewDocument, OpenDocument

ClassRecord* gApp;
void** gPluginEntryPoints;
ObjectHeader* gRouteToOpen;  // a document given on the command line, until the main window exists

// A route given on the command line: kept until the main window can open it.
// Only the first counts; the viewer shows one route.
void __cdecl AppOpenDocument(ObjectHeader*, ObjectHeader* item) {
    if (gRouteToOpen || !item) return;
    RuntimeLockObject(item);
    gRouteToOpen = item;
}

ClassRecord* AppClass() {
    if (gApp) return gApp;
    const orvane::EventRow events[] = {
        {kAppOpenDocument, orvane::Routine(&AppOpenDocument), ORVANE_TEXT("OpenDocument")}};
    return orvane::DeclareClass(gApp, {ORVANE_TEXT("App"), RuntimeLookupClass(ORVANE_TEXT("Application")), 0, 0, 0, 0},
                                {}, events);
}

void Main() {
    gPluginEntryPoints = RuntimeAllocatePluginEntrypointsTable(0);
    RuntimeRegisterFileType(ORVANE_STR(kFileTypeName), ORVANE_STR(kFileTypeCreator), ORVANE_STR(kFileTypeType),
                            nullptr);
    Object app = Object::Adopt(RuntimeNewObject(AppClass()));
    AppMenuBarSetter(app.Get(), 0, MenuBar1Instance());
    RuntimeRegisterAppObject(app.Get());
    Object window = Object::Adopt(RuntimeGetImplicitWindow(ORVANE_STR(kWindow1Name)));
    if (!window) {
        window = Object::Adopt(RuntimeNewObject(Window1Class()));
        WindowDefaultConstructor(window.Get());
    }
    WindowForceUpdateFrontBuffer(window.Get());
    if (gRouteToOpen) {
        Object file = Object::Adopt(gRouteToOpen);
        gRouteToOpen = nullptr;
        OpenRouteFile(window.Get(), file.Get());
    }
    window = Object();
    app = Object();
    RuntimeRun();
}

}  // namespace
}  // namespace viewer

extern "C" int OrvaneModuleEntry() {
    RuntimeInit();
    viewer::Main();
    RuntimeExit();
    return 0;
}
