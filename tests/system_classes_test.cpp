// The classes start-up builds for the system around the application:
// Screen, Clipboard, DragItem and DockItem, found by name and used through
// their class records and linked entry names as compiled module code uses
// them, checked against what the system itself reports.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "loader/ExportTable.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/RuntimeObjectFoundation.h"
#include "orvane/exports.h"
#include "startup/RuntimeMain.h"
#include "strings/string.h"
#include "tests/ModuleWindows.h"
#include "tests/TestFiles.h"
#include "tests/TestStrings.h"
#include "tests/TestSupport.h"
#include "ui/Clipboard.h"
#include "ui/DragItem.h"
#include "ui/Screen.h"
#include "ui/ScreenCache.h"
#include "ui/win32windows.h"
#include "ui/window.h"

namespace {

// Takes over the reference the caller received, so the string is released once its bytes are
// copied. The copy uses Length rather than a terminator, so zero bytes inside the text are kept.
std::string Bytes(StringValue* owned) {
    StringHandle h = StringHandle::Adopt(owned);
    return std::string(h.Text(), size_t(h.Length()));
}

// Window classes and the window layer are set up once for the whole suite. Each test records the
// live object count and must end with the same count.
class SystemClassesTest : public ::testing::Test {
protected:
    // Runs before the first test of the suite, so every window a test creates has its classes
    // registered.
    static void SetUpTestSuite() {
        RegisterRuntimeWindowClasses(GetModuleHandleW(nullptr));
        InstallWindowLayer();
    }
    // Sets the baseline for the leak check in TearDown; objects alive before the test don't count
    // against it.
    void SetUp() override { live_ = RuntimeLiveObjectCount(); }
    void TearDown() override {
        ReleaseScreens();  // the cached screens are not leaks
        // Catches any object a test adopted or created and never released, including objects
        // leaked by the runtime calls under test.
        EXPECT_EQ(RuntimeLiveObjectCount(), live_) << "objects leaked";
    }
    int32_t live_ = 0;
};

TEST_F(SystemClassesTest, TheClassesAreFoundByNameWithTheirProperties) {
    struct Case {
        const char* className;
        int32_t instanceSize;
        std::vector<std::string> properties;  // declarations, in table order
    } cases[] = {
        {"Screen", 64,
         {"Left%i", "Top%i", "Width%i", "Height%i", "AvailableLeft%i", "AvailableTop%i", "AvailableWidth%i",
          "AvailableHeight%i", "Depth%i"}},
        {"Clipboard", 28, {"Text%s", "TextAvailable%b"}},
        {"DragItem", 60,
         {"FolderItem%o<FolderItem>", "Text%s", "MouseX%i", "MouseY%i", "DropLeft%i", "DropTop%i", "DropWidth%i",
          "DropHeight%i", "FolderItemAvailable%b", "TextAvailable%b"}},
        {"DockItem", 28, {}},
    };
    // Each class must be found by name with exactly the instance size and the property
    // declarations in table order. DockItem has none, so the inner loop does nothing for it.
    for (const Case& c : cases) {
        ClassRecord* cls = ClassNamed(c.className);
        ASSERT_NE(cls, nullptr) << c.className;
        EXPECT_EQ(StringText(cls->name), std::string(c.className));
        EXPECT_EQ(cls->instanceSize, c.instanceSize) << c.className;
        // An assert, not an expect: with a different count, the loop below could index past the
        // class's property table.
        ASSERT_EQ(cls->propertyCount, int32_t(c.properties.size())) << c.className;
        for (size_t i = 0; i < c.properties.size(); ++i) {
            EXPECT_EQ(StringText(cls->properties[i].declaration), c.properties[i]) << c.className;
            // Only getters are required here; setters are exercised by the tests that set
            // properties.
            EXPECT_NE(cls->properties[i].getter, nullptr) << c.properties[i];
        }
    }
}

// What names these classes as a type resolves to them: the DockItem
// properties of Application and Window, the DragItem of the DropObject events.
TEST_F(SystemClassesTest, TheTypesThatNameTheClassesResolve) {
    struct Case {
        const char* owner;
        const char* property;
        const char* declaration;
    } properties[] = {{"Application", "DockItem", "DockItem%o<DockItem>"},
                      {"Window", "DockItem", "DockItem%o<DockItem>"}};
    // The declaration is compared as a whole string. The extra lookup checks that the type it
    // names is a real class record.
    for (const Case& c : properties) {
        const PropertyEntry* p = PropertyNamed(ClassNamed(c.owner), c.property);
        ASSERT_NE(p, nullptr) << c.owner;
        EXPECT_EQ(StringText(p->declaration), std::string(c.declaration));
        EXPECT_NE(ClassNamed("DockItem"), nullptr);
    }
    // The DropObject event is looked up in the definitions of Window and RectControl. Its
    // parameter type is taken as the text after the last space. With no space, rfind gives npos,
    // npos + 1 wraps to 0, and the whole parameter text is used.
    for (const char* owner : {"Window", "RectControl"}) {
        ObjectDefinition* d = FindDefinitionText(owner);
        ASSERT_NE(d, nullptr) << owner;
        bool found = false;
        for (int32_t i = 0; i < d->eventCount; ++i) {
            if (StringText(d->events[i]->name) != std::string("DropObject")) continue;
            found = true;
            std::string parameters = StringText(d->events[i]->parameters);
            std::string type = parameters.substr(parameters.rfind(' ') + 1);
            EXPECT_EQ(type, "DragItem") << owner;
            EXPECT_NE(ClassNamed(type.c_str()), nullptr) << owner;
        }
        // Makes a missing DropObject event fail, rather than pass with no checks run.
        EXPECT_TRUE(found) << owner;
    }
}

// ---- Screen ---------------------------------------------------------------------------------------

struct MonitorList {
    std::vector<MONITORINFO> monitors;  // the primary one first
};

// EnumDisplayMonitors calls this once per monitor. cbSize must be set or GetMonitorInfoW rejects
// the structure. The primary monitor goes to the front, so index 0 matches the runtime's screen 0.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    auto* l = reinterpret_cast<MonitorList*>(list);
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        l->monitors.insert(l->monitors.begin(), info);
    else
        l->monitors.push_back(info);
    return TRUE;
}

using ScreenFunction = ObjectHeader*(__cdecl*)(int32_t index);
using ScreenCountFunction = int32_t(__cdecl*)(void);

TEST_F(SystemClassesTest, EachScreenHasTheRectanglesTheSystemReports) {
    // Linked by name as a module links them.
    auto screenAt = reinterpret_cast<ScreenFunction>(ExportFindForLink("RuntimeScreen"));
    auto screenCount = reinterpret_cast<ScreenCountFunction>(ExportFindForLink("RuntimeScreenCount"));
    ASSERT_NE(screenAt, nullptr);
    ASSERT_NE(screenCount, nullptr);
    // The system's own monitor list, gathered through AddMonitor, is what each Screen is checked
    // against.
    MonitorList system;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&system));
    ASSERT_FALSE(system.monitors.empty());
    // The runtime must report one screen per monitor, so the index loop below covers every screen.
    ASSERT_EQ(screenCount(), int32_t(system.monitors.size()));
    HDC display = GetDC(nullptr);
    // Colour depth is bits per pixel times planes of the whole-display context; for example 32
    // bits on 1 plane gives 32. The context is released at once because only the two numbers are
    // needed.
    const int32_t depth = GetDeviceCaps(display, BITSPIXEL) * GetDeviceCaps(display, PLANES);
    ReleaseDC(nullptr, display);
    for (size_t i = 0; i < system.monitors.size(); ++i) {
        const RECT& whole = system.monitors[i].rcMonitor;
        const RECT& work = system.monitors[i].rcWork;
        // The returned reference is adopted, so each screen is released at the end of its
        // iteration.
        ObjectHandle screen = ObjectHandle::Adopt(screenAt(int32_t(i)));
        ASSERT_TRUE(screen);
        // Compares class pointers, not names, so the object must use the very record that
        // ClassNamed returns.
        EXPECT_EQ(screen.Get()->classPtr, ClassNamed("Screen"));
        struct Expected {
            const char* property;
            int32_t value;
        } expected[] = {
            {"Left", whole.left},
            {"Top", whole.top},
            {"Width", whole.right - whole.left},
            {"Height", whole.bottom - whole.top},
            {"AvailableLeft", work.left},
            {"AvailableTop", work.top},
            {"AvailableWidth", work.right - work.left},
            {"AvailableHeight", work.bottom - work.top},
            {"Depth", depth},
        };
        // Width and height come from the rectangle's edges; for example left 0 and right 1920 give
        // a width of 1920.
        for (const Expected& e : expected)
            EXPECT_EQ(GetThroughRow<int32_t>(screen.Get(), e.property), e.value) << i << " " << e.property;
    }
    // The virtual display of the tests.
    ObjectHandle main = ObjectHandle::Adopt(screenAt(0));
    // SM_CXSCREEN and SM_CYSCREEN describe the primary monitor, which AddMonitor put at index 0.
    EXPECT_EQ(GetThroughRow<int32_t>(main.Get(), "Width"), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetThroughRow<int32_t>(main.Get(), "Height"), GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(SystemClassesTest, ScreensAreKeptUntilTheDisplayChanges) {
    // Two requests for the same index give the same object, so screens are kept in a cache between
    // calls.
    ObjectHandle first = ObjectHandle::Adopt(RuntimeScreen(0));
    ObjectHandle again = ObjectHandle::Adopt(RuntimeScreen(0));
    EXPECT_EQ(first.Get(), again.Get());
    // Counts how often the cache asked the system for monitors, so the rebuild below can be seen.
    const int32_t builds = ScreenCacheBuilds();
    ReleaseScreens();  // what WM_DISPLAYCHANGE does
    ObjectHandle rebuilt = ObjectHandle::Adopt(RuntimeScreen(0));
    // After the release, the cache is rebuilt and index 0 is a different object.
    EXPECT_NE(rebuilt.Get(), first.Get()) << "a new object for the new display";
    EXPECT_EQ(ScreenCacheBuilds(), builds + 1) << "the system was asked again";
    // The count of 2 is the references held by first and again; the cache dropped its own
    // reference when it was released.
    EXPECT_EQ(first.Get()->refCount, 2) << "the old object lives on while held";
    // The old object keeps the values it was built with, equal to the new one while the display is
    // unchanged.
    EXPECT_EQ(GetThroughRow<int32_t>(first.Get(), "Width"), GetThroughRow<int32_t>(rebuilt.Get(), "Width"));
}

// The user's separators as the system gives them, put back when it goes.
class SeparatorsSetting {
public:
    // Captures the user's current separators, so the destructor can restore them whatever the test
    // changed.
    SeparatorsSetting() {
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_, sizeof decimal_);
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands_, sizeof thousands_);
    }
    // Runs even when an ASSERT returns early from the test. It restores the separators, then tells
    // the runtime to read them again, so later tests don't see the changed ones.
    ~SeparatorsSetting() {
        Set(decimal_, thousands_);
        NumberSeparatorsChanged();
    }
    // Because of the short-circuit, the thousands separator is not set when setting the decimal
    // one fails; false reports either failure.
    static bool Set(const char* decimal, const char* thousands) {
        return SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal) &&
               SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands);
    }
    const char* Decimal() const { return decimal_; }
    const char* Thousands() const { return thousands_; }

private:
    // Four chars each, including the terminator; zero-filled so an unread setting is an empty
    // text.
    char decimal_[4] = {}, thousands_[4] = {};
};

// Number formats keep the user's separators; when the system tells the
// windows that the settings changed, the next format reads them again.
TEST_F(SystemClassesTest, NumberFormatsTakeNewSeparatorsWhenTheSettingsChange) {
    // The expected texts below assume "." and ",", so the test stops at once under any other
    // locale.
    SeparatorsSetting original;
    ASSERT_STREQ(original.Decimal(), ".") << "the test prefix's locale";
    ASSERT_STREQ(original.Thousands(), ",");
    // With grouping and two decimals, 1234567.5 formats as "1,234,567.50" under the original
    // separators.
    StringHandle pattern("#,##0.00");
    auto formatted = [&] { return Bytes(StringFormat(1234567.5, pattern.Get())); };
    auto cText = [] { return Bytes(runCStr(2.5)); };
    auto cValue = [](const char* text) { return runCDbl(StringHandle(text).Get()); };
    EXPECT_EQ(formatted(), "1,234,567.50");
    {
        // A window of the application, to hear the system.
        ObjectHandle w = ObjectHandle::Adopt(CreateInstance(WindowDefinition()));
        // The window must exist and be visible before the broadcast, or no window of the
        // application would receive the settings change.
        WindowDefaultConstructor(w.Get());
        RuntimeShowWindow(w.Get());
        ASSERT_TRUE(RunUntil([&] { return Handle(w) && IsWindowVisible(Handle(w)); }));
        // Changes only the system setting; the runtime keeps its own separators until it hears of
        // the change.
        ASSERT_TRUE(SeparatorsSetting::Set(",", "."));
        EXPECT_EQ(formatted(), "1,234,567.50") << "kept until the system says the settings changed";
        DWORD_PTR answer = 0;
        // Broadcasts the settings change as the system does for the "intl" section.
        // SMTO_ABORTIFHUNG and the five-second limit keep a hung window elsewhere from stalling
        // the test.
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                            SMTO_ABORTIFHUNG, 5000, &answer);
        // With "." as the grouping mark and "," as the decimal mark, the same number becomes
        // "1.234.567,50".
        EXPECT_EQ(formatted(), "1.234.567,50");
        EXPECT_EQ(cText(), "2,5");
        // Reading uses the new separators too: "1.234,25" gives 1234.25.
        EXPECT_EQ(cValue("1.234,25"), 1234.25);
        RuntimeCloseWindow(w.Get());
    }
    // The window is closed and no broadcast is sent, so the runtime is told directly; the
    // destructor restores the settings once more.
    ASSERT_TRUE(SeparatorsSetting::Set(".", ","));
    NumberSeparatorsChanged();
    EXPECT_EQ(formatted(), "1,234,567.50");
    EXPECT_EQ(cValue("1,234.25"), 1234.25);
}

TEST_F(SystemClassesTest, BadScreenIndexesAndReceiversRaise) {
    // Collects the names of exceptions raised from here on, in order, for the comparison at the
    // end.
    RaisedExceptions raised;
    // Valid indexes run from 0 to the count minus 1, so -1 and the count are both out of range and
    // give nil.
    EXPECT_EQ(RuntimeScreen(-1), nullptr);
    EXPECT_EQ(RuntimeScreen(RuntimeScreenCount()), nullptr);
    EXPECT_EQ(screenRectGetter(nullptr, 0), 0);
    ObjectHandle other = ObjectHandle::Adopt(NewObjectOf("DockItem"));
    // A DockItem is not a Screen, so the getter raises IllegalCastException and returns 0.
    EXPECT_EQ(screenRectGetter(other.Get(), 2), 0);
    EXPECT_EQ(raised.names, (std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException",
                                                      "NilObjectException", "IllegalCastException"}));
}

// ---- Clipboard --------------------------------------------------------------------------------------

// The clipboard's Unicode text as the system gives it to any program.
std::u16string SystemClipboardText() {
    std::u16string text;
    if (!OpenClipboard(nullptr)) return u"<not opened>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
            // Copies up to the first zero unit of the locked data; if the lock fails, the result
            // stays empty.
            text = units;
            GlobalUnlock(data);
        }
    } else {
        text = u"<none>";
    }
    CloseClipboard();
    return text;
}

// Text put on the clipboard as another program puts it, from a window of its own.
void SetSystemClipboardText(const std::u16string& text) {
    // A message-only window owns the clipboard, so the text comes from a window the runtime
    // doesn't own.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
    // The clipboard must be emptied to take ownership before SetClipboardData.
    EmptyClipboard();
    // Two bytes per UTF-16 unit plus a terminator; for example "ab" needs 6 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
    GlobalUnlock(block);
    // After a successful SetClipboardData the system owns the block; only on failure must it be
    // freed here.
    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    CloseClipboard();
    DestroyWindow(owner);
}

// A label, the text as UTF-8 bytes, and the UTF-16 units the system clipboard must then hold.
struct ClipboardCase {
    const char* what;
    std::string utf8;
    std::u16string units;
};
// Line breaks must pass through unchanged, and the last text needs two UTF-16 units for one
// character.
const ClipboardCase kClipboardTexts[] = {
    {"ASCII", "route 1", u"route 1"},
    {"Japanese", "\xE8\xB7\xAF\xE7\xB7\x9A\xE5\x9B\xB3", u"\u8DEF\u7DDA\u56F3"},
    {"line breaks", "a\r\nb\r\n", u"a\r\nb\r\n"},
    {"beyond the basic plane", "\xF0\x9F\x9A\x83", u"\U0001F683"},
};

TEST_F(SystemClassesTest, ClipboardTextIsTheSystemClipboardsUnicodeText) {
    ObjectHandle clipboard = ObjectHandle::Adopt(NewObjectOf("Clipboard"));
    ASSERT_TRUE(clipboard);
    for (const ClipboardCase& c : kClipboardTexts) {
        StringHandle text = Utf8(c.utf8);
        // The property setter turns the UTF-8 text into the system clipboard's UTF-16 text.
        SetThroughRow<StringValue*>(clipboard.Get(), "Text", text.Get());
        EXPECT_EQ(SystemClipboardText(), c.units) << c.what;
        EXPECT_NE(GetThroughRow<int32_t>(clipboard.Get(), "TextAvailable"), 0) << c.what;
        // The getter hands back a new reference, adopted so it is released. It gives UTF-8 bytes
        // in the UTF-8 encoding.
        StringHandle back = StringHandle::Adopt(GetThroughRow<StringValue*>(clipboard.Get(), "Text"));
        EXPECT_EQ(std::string(back.Text(), size_t(back.Length())), c.utf8) << c.what;
        EXPECT_EQ(back.Encoding(), kEncodingUTF8) << c.what;
    }
    // Text another program put there; and text in another encoding going out.
    ObjectHandle second = ObjectHandle::Adopt(NewObjectOf("Clipboard"));
    // A second Clipboard object reads text it never set, so Text comes from the system clipboard
    // at each read.
    SetSystemClipboardText(u"\u99C5 from elsewhere");
    EXPECT_EQ(Bytes(GetThroughRow<StringValue*>(second.Get(), "Text")), "\xE9\xA7\x85 from elsewhere");
    StringHandle wide = Wide(u"\u99C5\u540D");
    // A UTF-16 runtime string goes out as the same units, without passing through UTF-8.
    SetThroughRow<StringValue*>(clipboard.Get(), "Text", wide.Get());
    EXPECT_EQ(SystemClipboardText(), u"\u99C5\u540D");
}

TEST_F(SystemClassesTest, ClearingOrEmptyTextLeavesNoText) {
    ObjectHandle clipboard = ObjectHandle::Adopt(NewObjectOf("Clipboard"));
    StringHandle text = Utf8("something");
    SetThroughRow<StringValue*>(clipboard.Get(), "Text", text.Get());
    // After Clear, the system clipboard has no Unicode text at all, and the getter gives nil.
    CallThroughRow<void>(clipboard.Get(), "Clear%%o<Clipboard>");
    EXPECT_EQ(GetThroughRow<int32_t>(clipboard.Get(), "TextAvailable"), 0);
    EXPECT_EQ(GetThroughRow<StringValue*>(clipboard.Get(), "Text"), nullptr);
    EXPECT_EQ(SystemClipboardText(), u"<none>");
    // The empty string (nil) as text: the clipboard holds an empty text.
    SetThroughRow<StringValue*>(clipboard.Get(), "Text", text.Get());
    // Setting nil replaces the earlier text with an empty one, not with nothing. Reading it back
    // gives nil again.
    SetThroughRow<StringValue*>(clipboard.Get(), "Text", static_cast<StringValue*>(nullptr));
    EXPECT_EQ(SystemClipboardText(), u"");
    EXPECT_EQ(GetThroughRow<StringValue*>(clipboard.Get(), "Text"), nullptr);

    // Each of the three entry points raises NilObjectException for a nil receiver. The setter also
    // leaves the clipboard as it was.
    RaisedExceptions raised;
    EXPECT_EQ(clipboardTextGetter(nullptr, 0), nullptr);
    clipboardTextSetter(nullptr, 0, text.Get());
    EXPECT_EQ(clipboardTextAvailableGetter(nullptr, 0), 0);
    EXPECT_EQ(raised.names, (std::vector<std::string>{"NilObjectException", "NilObjectException",
                                                      "NilObjectException"}));
    EXPECT_EQ(SystemClipboardText(), u"") << "a nil receiver changes nothing";
}

// ---- DragItem ---------------------------------------------------------------------------------------

TEST_F(SystemClassesTest, ADragItemCarriesADroppedFileAndWhereItWasDropped) {
    ObjectHandle item = ObjectHandle::Adopt(NewObjectOf("DragItem"));
    ASSERT_TRUE(item);
    // A new DragItem carries neither a folder item nor text.
    EXPECT_EQ(GetThroughRow<int32_t>(item.Get(), "FolderItemAvailable"), 0);
    EXPECT_EQ(GetThroughRow<int32_t>(item.Get(), "TextAvailable"), 0);
    TempFolder folder(L"dragitem");
    const std::wstring name = folder.File(L"line 1.csv");
    // Creates the file empty and closes the handle at once, so the folder item refers to a real
    // file.
    CloseHandle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    // The length is the number of UTF-16 units in the path, not its bytes.
    StringHandle path = StringHandle::Adopt(
        StringMakeUtf16(reinterpret_cast<const uint16_t*>(name.c_str()), int32_t(name.size())));
    ObjectHandle file = ObjectHandle::Adopt(RuntimeGetFolderItem(path.Get()));
    ASSERT_TRUE(file);
    SetThroughRow<ObjectHeader*>(item.Get(), "FolderItem", file.Get());
    // The count of 2 is the test's handle plus the reference the item took when the property was
    // set.
    EXPECT_EQ(file.Get()->refCount, 2) << "the item holds the file";
    struct Field {
        const char* property;
        int32_t value;
    } fields[] = {{"MouseX", 17}, {"MouseY", -3}, {"DropLeft", 10}, {"DropTop", 20}, {"DropWidth", 300},
                  {"DropHeight", 40}};
    for (const Field& f : fields) SetThroughRow<int32_t>(item.Get(), f.property, f.value);
    for (const Field& f : fields) EXPECT_EQ(GetThroughRow<int32_t>(item.Get(), f.property), f.value) << f.property;
    EXPECT_NE(GetThroughRow<int32_t>(item.Get(), "FolderItemAvailable"), 0);
    ObjectHandle back = ObjectHandle::Adopt(GetThroughRow<ObjectHeader*>(item.Get(), "FolderItem"));
    EXPECT_EQ(back.Get(), file.Get());
    // Releases the getter's extra reference now, so the count checked after the item is gone is 1.
    back.Reset();
    StringHandle text = Utf8("dropped");
    SetThroughRow<StringValue*>(item.Get(), "Text", text.Get());
    EXPECT_NE(GetThroughRow<int32_t>(item.Get(), "TextAvailable"), 0);
    EXPECT_EQ(Bytes(GetThroughRow<StringValue*>(item.Get(), "Text")), "dropped");
    item.Reset();
    EXPECT_EQ(file.Get()->refCount, 1) << "released with the item";

    RaisedExceptions raised;
    EXPECT_EQ(dragItemFolderItemAvailableGetter(nullptr, 0), 0);
    // The file is a FolderItem, not a DragItem, so the getter raises IllegalCastException.
    EXPECT_EQ(dragItemTextAvailableGetter(file.Get(), 0), 0);
    EXPECT_EQ(raised.names, (std::vector<std::string>{"NilObjectException", "IllegalCastException"}));
}

}  // namespace
