/*
 * Defines the runtime's Application class and the services built around the single application
 * object `gApplicationObject`. Its property, method and event rows are handed to `DefineClass`,
 * and `InitializeApplication` and `FinalizeApplication` create and release the objects each
 * instance holds. The raise functions look up handlers on `gApplicationObject`. They hold the
 * object for the duration of each call, and `gActive` and `gInUnhandledException` suppress
 * repeated Activate/Deactivate and a re-entrant UnhandledException. The version getters read
 * strings from the executable's Windows version resource, loaded once on first use unless
 * `LoadVersionResourceFrom` replaces it. `ApplicationQuit` runs a guarded sequence: windows may
 * cancel it, then all windows close, Close is raised, and an End exception and `gQuit` finish the
 * run.
 */
#include "objects/application.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "objects/ExceptionClasses.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectFields.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "objects/StringMap.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "startup/ProcessState.h"
#include "strings/string.h"
#include "ui/MouseCursor.h"
#include "ui/UpwardCalls.h"


namespace {

// ---- Fields -----------------------------------------------------------------------------


bool CheckApp(ObjectHeader* app, FixedReport report) {
    // A nil self goes to the given fixed report instead of being dereferenced; callers pick their
    // own fallback (0 or nil) when this returns false.
    if (app) return true;
    RuntimeFixedReport(report);
    return false;
}

// ---- Events ----------------------------------------------------------------------------------

enum ApplicationEvent {
    // These values index `kApplicationEvents`, so their order must match the rows below one for
    // one.
    kOpen, kClose, kEnableMenuItems, kNewDocument, kOpenDocument, kHandleAppleEvent, kActivate, kDeactivate,
    kUnhandledException,
};

// The parameter text and result type of each row must agree with the cast used where it is raised:
// OpenDocument goes through `ObjectHandler`, UnhandledException through `BooleanObjectHandler`,
// the rest through `PlainHandler`.
EventRow kApplicationEvents[] = {
    {0, "Open", nullptr, nullptr, nullptr},
    {0, "Close", nullptr, nullptr, nullptr},
    {0, "EnableMenuItems", nullptr, nullptr, nullptr},
    {0, "NewDocument", nullptr, nullptr, nullptr},
    {0, "OpenDocument", "item As FolderItem", nullptr, nullptr},
    {0, "HandleAppleEvent", "theEvent As AppleEvent, eventClass As String, eventID As String", "Boolean", nullptr},
    {0, "Activate", nullptr, nullptr, nullptr},
    {0, "Deactivate", nullptr, nullptr, nullptr},
    {0, "UnhandledException", "error As RuntimeException", "Boolean", nullptr},
};

using PlainHandler = void(__cdecl*)(ObjectHeader* app);
using ObjectHandler = void(__cdecl*)(ObjectHeader* app, ObjectHeader* argument);
using BooleanObjectHandler = bool(__cdecl*)(ObjectHeader* app, ObjectHeader* argument);

// Only for events whose row declares no parameters and no result, since the handler is called as a
// `PlainHandler`; a nil application makes it do nothing.
void RaisePlain(ObjectHeader* app, ApplicationEvent event) {
    if (!app) return;
    // Every event is raised with the object locked: a handler that drops the
    // last other reference does not free it under itself.
    ObjectHandle held = ObjectHandle::Borrow(app);
    // A nil result means no handler is attached, and the event is simply dropped.
    if (void* handler = EventHandlerFor(app, kApplicationEvents[event]))
        reinterpret_cast<PlainHandler>(handler)(app);
}

// The last activation state reported, so Activate fires only on a false-to-true change and
// Deactivate only on true-to-false.
bool gActive = false;
// Depth of UnhandledException handler calls in progress; nonzero blocks nested offers, and
// `ApplicationQuit` reads it to decide whether to raise the End exception.
int gInUnhandledException = 0;

// ---- Version resource ---------------------------------------------------------------------------

std::vector<uint8_t>& VersionBlock() {
    // The vector is never deleted, so no destructor runs for it at process exit.
    static auto* block = new std::vector<uint8_t>;
    return *block;
}
// Set before any read is attempted, so a missing or unreadable resource is not retried by
// `EnsureVersionBlock`; only `LoadVersionResourceFrom` reloads.
bool gVersionLoaded = false;

// Leaves the block empty when the file has no version resource (size 0) or reading it fails, which
// `VersionResourceValue` treats as every key missing.
void LoadVersionBlock(const wchar_t* path) {
    gVersionLoaded = true;
    std::vector<uint8_t>& block = VersionBlock();
    block.clear();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return;
    block.resize(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data())) block.clear();
}

void EnsureVersionBlock() {
    if (gVersionLoaded) return;
    // Zero-filled one wider than the length passed, so the path stays terminated even if the
    // module name is truncated.
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    LoadVersionBlock(path);
}

StringHandle Field(const StringHandle& text, int32_t n) {
    StringHandle dot(".");
    return StringHandle::Adopt(StringNthField(text.Get(), dot.Get(), n));
}

// ---- Rows ----------------------------------------------------------------------------------------

const ClassTypeRef kMouseCursorType = ORVANE_CLASS_TYPE("MouseCursor");
const ClassTypeRef kResourceForkType = ORVANE_CLASS_TYPE("ResourceFork");
const ClassTypeRef kMDIWindowType = ORVANE_CLASS_TYPE("MDIWindow");
const ClassTypeRef kMenuBarType = ORVANE_CLASS_TYPE("MenuBar");
const ClassTypeRef kDockItemType = ORVANE_CLASS_TYPE("DockItem");
const ClassTypeRef kFolderItemType = ORVANE_CLASS_TYPE("FolderItem");
const ClassTypeRef kObjectType = ORVANE_CLASS_TYPE("Object");

// The last member is the row's parameter and reaches `AppIntegerVersionStuffGetter` as index, so
// "MinorVersion" asks for part 1.
#define APP_INT_VERSION(name, index) \
    {0, name, &kIntegerType, Fn(&AppIntegerVersionStuffGetter), "AppIntegerVersionStuffGetter", nullptr, nullptr, index}
// Here the index picks the key in `AppStringVersionStuffGetter`'s table: 0 ShortVersion, 1
// LongVersion, 2 PackageInfo.
#define APP_STRING_VERSION(name, index) \
    {0, name, &kStringType, Fn(&AppStringVersionStuffGetter), "AppStringVersionStuffGetter", nullptr, nullptr, index}

// Rows with a nil function and the name "objGetter" or "objSetter" are served by those shared
// entry points at the given field offset. ResourceFork and DockItem have no setter.
PropertyRow kApplicationProperties[] = {
    {0, "MouseCursor", &kMouseCursorType.header, nullptr, "objGetter", Fn(&appMouseCursorSetter),
     "appMouseCursorSetter", kAppMouseCursorAt},
    {0, "ResourceFork", &kResourceForkType.header, Fn(&appResourceForkGetter), "appResourceForkGetter", nullptr,
     nullptr, 0},
    {0, "MDIWindow", &kMDIWindowType.header, nullptr, "objGetter", nullptr, "objSetter", kAppMDIWindowAt},
    {0, "BalloonHelpVisible", &kBooleanType, Fn(&AppBalloonHelpVisibleGetter), "AppBalloonHelpVisibleGetter",
     Fn(&AppBalloonHelpVisibleSetter), "AppBalloonHelpVisibleSetter", kAppBalloonHelpAt},
    APP_INT_VERSION("MajorVersion", 0),
    APP_INT_VERSION("MinorVersion", 1),
    APP_INT_VERSION("BugVersion", 2),
    APP_INT_VERSION("StageCode", 3),
    APP_INT_VERSION("NonReleaseVersion", 4),
    APP_INT_VERSION("RegionCode", 5),
    APP_STRING_VERSION("ShortVersion", 0),
    APP_STRING_VERSION("LongVersion", 1),
    APP_STRING_VERSION("PackageInfo", 2),
    {0, "MenuBar", &kMenuBarType.header, Fn(&AppMenuBarGetter), "AppMenuBarGetter", Fn(&AppMenuBarSetter),
     "AppMenuBarSetter", 0},
    {0, "DockItem", &kDockItemType.header, Fn(&AppDockItemGetter), "AppDockItemGetter", nullptr, nullptr, 0},
};

// OpenDocument's single FolderItem parameter, matching the event row's "item As FolderItem".
ParameterRecord kOpenDocumentParameters[] = {{"item", &kFolderItemType.header, 0, {}, {}}};
ParameterRecord kAddMenuHandlerParameters[] = {{"name", &kStringType, 0, {}, {}},
                                               {"handler", &kObjectType.header, 0, {}, {}}};
MethodRow kApplicationMethods[] = {
    {"NewDocument", nullptr, nullptr, 0, Fn(&ApplicationNewDocument), "ApplicationNewDocument", {}, nullptr,
     nullptr, {}, 0},
    {"OpenDocument", nullptr, ORVANE_ROWS(kOpenDocumentParameters), Fn(&ApplicationOpenDocument),
     "ApplicationOpenDocument", {}, nullptr, nullptr, {}, 0},
    {"_AddMenuHandler", nullptr, ORVANE_ROWS(kAddMenuHandlerParameters), Fn(&ApplicationAddMenuHandler),
     "ApplicationAddMenuHandler", {}, nullptr, nullptr, {}, 0},
};

// Each application gets its own MDIWindow instance, released in `FinalizeApplication`. The
// menu-handler map starts nil and is created on the first `_AddMenuHandler`.
void __cdecl InitializeApplication(ObjectHeader* app) {
    SetFieldAt<ObjectHeader*>(app, kAppMDIWindowAt, CreateInstance(MDIWindowDefinition()));
    SetFieldAt<uint8_t>(app, kAppBalloonHelpAt, 0);
    SetFieldAt<uint8_t>(app, kAppQuittingAt, 0);
    SetFieldAt<StringMap*>(app, kAppMenuHandlersAt, nullptr);
    SetFieldAt<ObjectHeader*>(app, kAppReferenceAt, nullptr);
}

// Every held reference is read, released and its field cleared, so a second pass or code running
// during an unlock finds nil instead of a released object.
void __cdecl FinalizeApplication(ObjectHeader* app) {
    RuntimeUnlockObject(FieldAt<ObjectHeader*>(app, kAppMDIWindowAt));
    SetFieldAt<ObjectHeader*>(app, kAppMDIWindowAt, nullptr);
    RuntimeUnlockObject(FieldAt<ObjectHeader*>(app, kAppReferenceAt));
    SetFieldAt<ObjectHeader*>(app, kAppReferenceAt, nullptr);
    if (StringMap* handlers = FieldAt<StringMap*>(app, kAppMenuHandlersAt)) {
        // The field is cleared before the handlers are unlocked and the map deleted, so nothing
        // reaches the map while it is being torn down.
        SetFieldAt<StringMap*>(app, kAppMenuHandlersAt, nullptr);
        handlers->ForEach([](StringValue*, void* handler) { RuntimeUnlockObject(static_cast<ObjectHeader*>(handler)); });
        delete handlers;
    }
    if (ObjectHeader* cursor = FieldAt<ObjectHeader*>(app, kAppMouseCursorAt)) {
        SetFieldAt<ObjectHeader*>(app, kAppMouseCursorAt, nullptr);
        // The window layer is made to drop the cursor before the application's own lock on it is
        // released.
        SetApplicationCursor(nullptr);  // the window layer borrowed it
        RuntimeUnlockObject(cursor);
    }
    RuntimeUnlockObject(FieldAt<ObjectHeader*>(app, kAppMenuBarAt));
    SetFieldAt<ObjectHeader*>(app, kAppMenuBarAt, nullptr);
    // Raise functions and `ApplicationMenuBar` see nil after this, instead of a finalized object.
    if (gApplicationObject == app) gApplicationObject = nullptr;
}

}  // namespace

// Built on the first call and cached in the function-local static; later calls return the same
// definition.
ObjectDefinition* ApplicationDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "Application", nullptr, kApplicationInstanceSize, InitializeApplication, FinalizeApplication,
        ORVANE_ROWS(kApplicationProperties), ORVANE_ROWS(kApplicationMethods), ORVANE_ROWS(kApplicationEvents)});
    return d;
}

// Multiple-document windows are not offered on this platform's viewer; the
// application object still carries one, as every application does.
ObjectDefinition* MDIWindowDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{"MDIWindow", nullptr, 28, nullptr, nullptr,
                                                              ORVANE_NO_ROWS, ORVANE_NO_ROWS, ORVANE_NO_ROWS});
    return d;
}

// ---- Events ---------------------------------------------------------------------------------------

void RaiseApplicationOpen() { RaisePlain(gApplicationObject, kOpen); }
void RaiseApplicationNewDocument() { RaisePlain(gApplicationObject, kNewDocument); }
void RaiseApplicationEnableMenuItems() { RaisePlain(gApplicationObject, kEnableMenuItems); }

// Same as `RaisePlain`, but with the FolderItem passed through to a handler of the `ObjectHandler`
// form.
void RaiseApplicationOpenDocument(ObjectHeader* item) {
    ObjectHeader* app = gApplicationObject;
    if (!app) return;
    ObjectHandle held = ObjectHandle::Borrow(app);
    if (void* handler = EventHandlerFor(app, kApplicationEvents[kOpenDocument]))
        reinterpret_cast<ObjectHandler>(handler)(app, item);
}

// Yields nil when there is no application object or no OpenDocument handler, without raising
// anything.
void* ApplicationOpenDocumentHandler() {
    return gApplicationObject ? EventHandlerFor(gApplicationObject, kApplicationEvents[kOpenDocument]) : nullptr;
}

// Returns false when there is no application, no handler, or a handler call is already in
// progress; otherwise returns the handler's own answer.
bool RaiseApplicationUnhandledException(ObjectHeader* exception) {
    ObjectHeader* app = gApplicationObject;
    if (!app) return false;
    void* handler = EventHandlerFor(app, kApplicationEvents[kUnhandledException]);
    // An exception raised by the handler itself is not offered to it again.
    if (!handler || gInUnhandledException > 0) return false;
    ObjectHandle held = ObjectHandle::Borrow(app);
    // The counter brackets only the handler call, so exceptions raised inside it fall through to
    // the caller's default handling.
    ++gInUnhandledException;
    bool handled = reinterpret_cast<BooleanObjectHandler>(handler)(app, exception);
    --gInUnhandledException;
    return handled;
}

// Deactivation reported while a window is closing is ignored and leaves `gActive` true, so the
// next activation raises nothing.
void NotifyApplicationActivation(bool active, bool windowClosing) {
    if (active) {
        if (gActive) return;
        gActive = true;
        RaisePlain(gApplicationObject, kActivate);
    } else if (!windowClosing && gActive) {
        gActive = false;
        RaisePlain(gApplicationObject, kDeactivate);
    }
}

// No lock is taken; the object stays valid only while the map keeps its own lock on it.
ObjectHeader* ApplicationMenuHandler(ObjectHeader* app, StringValue* name) {
    StringMap* handlers = app ? FieldAt<StringMap*>(app, kAppMenuHandlersAt) : nullptr;
    void* found = nullptr;
    return handlers && handlers->Find(name, &found) ? static_cast<ObjectHeader*>(found) : nullptr;
}

// Borrowed in the same way: the caller gets no lock of its own.
ObjectHeader* ApplicationMenuBar() {
    return gApplicationObject ? FieldAt<ObjectHeader*>(gApplicationObject, kAppMenuBarAt) : nullptr;
}

// ---- Versions ----------------------------------------------------------------------------------------

int32_t VersionNumberFrom(StringValue* fileVersion, StringValue* release, int32_t index) {
    // Index 0–2 read dot fields 1–3 of FileVersion, 3 maps Release onto a stage number, 4 reads
    // field 4, and anything else gives -1.
    StringHandle version = StringHandle::Borrow(fileVersion);
    switch (index) {
        case 0:
        case 1:
        case 2: return int32_t(StringVal(Field(version, index + 1).Get()));
        case 3: {
            // The stage number is the list position. For example, a Release of "Beta" gives 2, and
            // any text that matches no entry gives -1.
            static const char* const kStages[] = {"Development", "Alpha", "Beta", "Final"};
            for (int32_t i = 0; i < 4; ++i) {
                int32_t n = int32_t(std::strlen(kStages[i]));
                if (CompareBytesText(reinterpret_cast<const uint8_t*>(StringText(release)), StringLength(release),
                                     reinterpret_cast<const uint8_t*>(kStages[i]), n) == 0)
                    return i;
            }
            return -1;
        }
        case 4: return int32_t(StringVal(Field(version, 4).Get()));
        default: return -1;
    }
}

// The path is converted with the ANSI code page and cut at `MAX_PATH` characters, then the block
// is reloaded even if one was already read.
void LoadVersionResourceFrom(const char* path) {
    wchar_t wide[MAX_PATH + 1] = {};
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
    LoadVersionBlock(wide);
}

StringHandle VersionResourceValue(const char* key) {
    EnsureVersionBlock();
    std::vector<uint8_t>& block = VersionBlock();
    if (block.empty()) return StringHandle();
    // The language and code-page segment is fixed, so only values stored under that one block are
    // found.
    wchar_t query[128] = L"\\StringFileInfo\\040904E4\\";
    size_t at = wcslen(query);
    // Each key byte is widened directly to a UTF-16 unit, and copying stops one short of the
    // buffer so the terminator always fits.
    for (size_t i = 0; key[i] && at + 1 < 128; ++i) query[at++] = wchar_t(uint8_t(key[i]));
    query[at] = 0;
    void* value = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(block.data(), query, &value, &units) || !value) return StringHandle();
    const uint16_t* text = static_cast<const uint16_t*>(value);
    int32_t n = 0;
    while (n < int32_t(units) && text[n]) ++n;
    // An empty value is returned exactly like a missing one.
    if (n == 0) return StringHandle();
    // The UTF-16 value is converted to a UTF-8 string for the caller.
    return StringHandle::Adopt(StringMakeUtf16(text, n)).ToUtf8();
}

// ---- Entry points ---------------------------------------------------------------------------------------

extern "C" ObjectHeader* getAppObject(void) {
    // Returns with a lock taken, so the caller owns one reference and must unlock it.
    RuntimeLockObject(gApplicationObject);
    return gApplicationObject;
}

// Always returns nil; a nil self is only reported.
extern "C" ObjectHeader* appResourceForkGetter(ObjectHeader* app, int32_t) {
    CheckApp(app, kReportAppResourceFork);
    return nullptr;
}

// The field owns one lock on the current cursor: the old one is unlocked, and the new one locked
// and stored.
extern "C" void appMouseCursorSetter(ObjectHeader* app, int32_t, ObjectHeader* cursor) {
    if (!CheckApp(app, kReportAppMouseCursor)) return;
    ObjectHeader* old = FieldAt<ObjectHeader*>(app, kAppMouseCursorAt);
    RuntimeUnlockObject(old);
    RuntimeLockObject(cursor);
    SetFieldAt<ObjectHeader*>(app, kAppMouseCursorAt, cursor);
    SetApplicationCursor(cursor);  // the arrow for nil
}

extern "C" int32_t AppBalloonHelpVisibleGetter(ObjectHeader* app, int32_t) {
    return CheckApp(app, kReportAppBalloonHelpGet) ? FieldAt<int8_t>(app, kAppBalloonHelpAt) : 0;
}

extern "C" void AppBalloonHelpVisibleSetter(ObjectHeader* app, int32_t, int32_t value) {
    if (!CheckApp(app, kReportAppBalloonHelpSet)) return;
    // Stored as 0 or 1, so any nonzero value reads back as 1 from the getter.
    SetFieldAt<uint8_t>(app, kAppBalloonHelpAt, uint8_t(value != 0));
    ShowRuntimeWindowHelpTags(value != 0);
}

extern "C" int32_t AppIntegerVersionStuffGetter(ObjectHeader* app, int32_t index) {
    if (!CheckApp(app, kReportAppIntegerVersion)) return 0;
    // RegionCode (index 5) is answered as -1 without touching the version resource.
    if (index == 5) return -1;
    // Both strings are looked up on every call; only the resource block itself is cached.
    StringHandle version = VersionResourceValue("FileVersion");
    StringHandle release = VersionResourceValue("Release");
    return VersionNumberFrom(version.Get(), release.Get(), index);
}

extern "C" StringValue* AppStringVersionStuffGetter(ObjectHeader* app, int32_t index) {
    if (!CheckApp(app, kReportAppStringVersion)) return nullptr;
    // The index chosen by the row: ShortVersion, LongVersion and PackageInfo in order.
    static const char* const kKeys[] = {"Product Version", "LegalCopyright", "FileDescription"};
    if (index < 0 || index > 2) return nullptr;
    // `Release` hands the string's reference to the caller.
    return VersionResourceValue(kKeys[index]).Release();
}

extern "C" ObjectHeader* AppMenuBarGetter(ObjectHeader* app, int32_t) {
    if (!CheckApp(app, kReportAppMenuBarGet)) return nullptr;
    ObjectHeader* menuBar = FieldAt<ObjectHeader*>(app, kAppMenuBarAt);
    // The caller receives its own lock on the menu bar, unlike `ApplicationMenuBar`, which only
    // borrows.
    RuntimeLockObject(menuBar);
    return menuBar;
}

extern "C" void AppMenuBarSetter(ObjectHeader* app, int32_t, ObjectHeader* menuBar) {
    if (!CheckApp(app, kReportAppMenuBarSet)) return;
    RuntimeLockUnlockObjects(menuBar, FieldAt<ObjectHeader*>(app, kAppMenuBarAt));
    SetFieldAt<ObjectHeader*>(app, kAppMenuBarAt, menuBar);
    // The frame window's menu is replaced only in MDI mode; otherwise the bar is just stored.
    if (gMDIMode) InstallFrameMenuBar(menuBar);
}

extern "C" ObjectHeader* AppDockItemGetter(ObjectHeader* app, int32_t) {
    CheckApp(app, kReportAppDockItem);
    return nullptr;
}

// Raises NewDocument on the given object, not on `gApplicationObject`.
extern "C" void ApplicationNewDocument(ObjectHeader* app) {
    if (CheckApp(app, kReportAppNewDocument)) RaisePlain(app, kNewDocument);
}

// Mirrors `RaiseApplicationOpenDocument` but targets self and reports a nil self.
extern "C" void ApplicationOpenDocument(ObjectHeader* app, ObjectHeader* item) {
    if (!CheckApp(app, kReportAppOpenDocument)) return;
    ObjectHandle held = ObjectHandle::Borrow(app);
    if (void* handler = EventHandlerFor(app, kApplicationEvents[kOpenDocument]))
        reinterpret_cast<ObjectHandler>(handler)(app, item);
}

extern "C" void ApplicationAddMenuHandler(ObjectHeader* self, StringValue* name, ObjectHeader* handler) {
    if (!self) {
        RUNTIME_FIXED_REPORT(kReportMenuHandlerSelf);
        return;
    }
    if (!name) {
        RUNTIME_FIXED_REPORT(kReportMenuHandlerName);
        return;
    }
    // A nil handler is silently ignored, and any entry already under that name stays.
    if (!handler) return;
    StringMap* handlers = FieldAt<StringMap*>(self, kAppMenuHandlersAt);
    if (!handlers) {
        // Allocation failure is reported instead of throwing, and leaves the field nil.
        handlers = new (std::nothrow) StringMap;
        if (!handlers) {
            RUNTIME_FIXED_REPORT(kReportMenuHandlerMap);
            return;
        }
        SetFieldAt<StringMap*>(self, kAppMenuHandlersAt, handlers);
    }
    void* old = nullptr;
    bool had = handlers->Find(name, &old);
    // The new handler is locked before the old one is unlocked, so re-adding the same handler
    // under the same name locks then unlocks it, and its count is unchanged.
    RuntimeLockObject(handler);
    handlers->Insert(name, handler);
    if (had) RuntimeUnlockObject(static_cast<ObjectHeader*>(old));
}

extern "C" void ApplicationQuit(void) {
    ObjectHeader* app = gApplicationObject;
    if (!app) {
        RUNTIME_FIXED_REPORT(kReportNoApplicationObject);
        return;
    }
    // A Quit already in progress, for example one called from a Close handler, returns at once.
    if (FieldAt<uint8_t>(app, kAppQuittingAt)) return;
    // Held so handlers that drop references cannot free the application before the flag is
    // cleared.
    ObjectHandle held = ObjectHandle::Borrow(app);
    SetFieldAt<uint8_t>(app, kAppQuittingAt, 1);
    if (AnyRuntimeWindowCancelsClose()) {
        // A cancelled quit clears the flag so a later Quit can run again.
        SetFieldAt<uint8_t>(app, kAppQuittingAt, 0);
        return;
    }
    CloseAllRuntimeWindows();
    // Close is raised only after every window has closed.
    RaisePlain(app, kClose);
    SetFieldAt<uint8_t>(app, kAppQuittingAt, 0);
    // Inside an UnhandledException handler no End exception is raised, but `gQuit` is set either
    // way.
    if (gInUnhandledException == 0) RaiseNewException(ClassOfDefinition(EndExceptionDefinition()));
    gQuit = true;
}
