// The viewer module's entry: the runtime started, the application object
// with the shared menu bar registered, the main window opened, the loop run.
#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "route/RouteText.h"
#include "routeviewer/ViewerControls.h"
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

void __cdecl LetGoOfRoute(void* item) { RuntimeUnlockObject(static_cast<ObjectHeader*>(item)); }

// A route given on the command line: kept with the application object until
// the main window can open it. Only the first counts; the viewer shows one
// route.
void __cdecl AppOpenDocument(ObjectHeader* app, ObjectHeader* item) {
    if (!item || RuntimeObjectAttached(app)) return;
    RuntimeLockObject(item);
    RuntimeObjectAttach(app, item, orvane::Routine(&LetGoOfRoute));
}

ClassRecord* AppClass() {
    if (gApp) return gApp;
    const orvane::EventRow events[] = {
        {kAppOpenDocument, orvane::Routine(&AppOpenDocument), ORVANE_TEXT("OpenDocument")}};
    return orvane::DeclareClass(gApp, {ORVANE_TEXT("App"), RuntimeLookupClass(ORVANE_TEXT("Application")), 0},
                                {}, events);
}

void Main() {
    // The module uses no plug-ins; the table is kept while the module runs.
    void** const pluginEntryPoints = RuntimeAllocatePluginEntrypointsTable(0);
    (void)pluginEntryPoints;
    RuntimeRegisterFileType(ORVANE_STR(kFileTypeName), ORVANE_STR(kFileTypeCreator), ORVANE_STR(kFileTypeType),
                            nullptr);
    RegisterRouteFileTypes();
    Object app = Object::Adopt(RuntimeNewObject(AppClass()));
    Object bar = NewMenuBar1();
    AppMenuBarSetter(app.Get(), 0, bar.Get());
    RuntimeRegisterAppObject(app.Get());
    Object window = Object::Adopt(RuntimeGetImplicitWindow(ORVANE_STR(kWindow1Name)));
    if (!window) {
        window = Object::Adopt(RuntimeNewObject(Window1Class()));
        WindowDefaultConstructor(window.Get());
    }
    WindowForceUpdateFrontBuffer(window.Get());
    Object file = Object::Borrow(static_cast<ObjectHeader*>(RuntimeObjectAttached(app.Get())));
    RuntimeObjectAttach(app.Get(), nullptr, nullptr);
    if (file) OpenRouteFile(window.Get(), file.Get());
    file = Object();
    bar = Object();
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
