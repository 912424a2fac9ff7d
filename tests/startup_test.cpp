// Start-up pieces: the system script, the command line, the assertion report
// text, the shutdown list, lineTrace and the native window classes.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "loop/runtimemainloop.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "startup/CommandLine.h"
#include "startup/RuntimeMain.h"
#include "startup/ShutdownList.h"
#include "strings/MemoryPool.h"
#include "strings/string.h"
#include "tests/TestFiles.h"
#include "tests/TestSupport.h"
#include "ui/win32windows.h"

namespace {

// SystemScriptFromLanguage turns a LANGID into a script number. The table pairs a few chosen
// language identifiers with their expected scripts. Every other listed identifier, including 0,
// expects script 0. The failure message prints the language in hex, so a mismatch names the row
// that failed.
TEST(SystemScript, FollowsTheUserLanguage) {
    struct Case {
        LANGID language;
        int script;
    } cases[] = {
        {0x0411, 13}, {0x0404, 21}, {0x0804, 21}, {0x0C04, 21}, {0x1004, 21},
        {0x0409, 0},  {0x0407, 0},  {0x0412, 0},  {0x1404, 0},  {0x0000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemScriptFromLanguage(c.language), c.script) << std::hex << c.language;
}

// Callback for ForEachDocumentPath. The path arrives as a pointer into the command line plus a
// length, so it is not terminated and is copied by pointer and length. The context is the vector
// that Paths passes in.
void Collect(const char* path, int length, void* context) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(path, length);
}

// Runs the same two steps the runtime uses. SkipProgramPath drops the program token, whether
// quoted or not. ForEachDocumentPath then calls Collect once for each remaining path, in order of
// appearance.
std::vector<std::string> Paths(const char* commandLine) {
    std::vector<std::string> paths;
    ForEachDocumentPath(SkipProgramPath(commandLine), Collect, &paths);
    return paths;
}

// The cases set out the splitting rules. Quotes group spaces and are removed. A missing closing
// quote runs to the end of the line. Runs of spaces separate paths and trailing spaces add
// nothing. An empty quoted pair yields no path. A quote inside an unquoted word is kept, as in
// a"b. A closing quote ends a path even without a following space, so "q"r gives q and r.
TEST(CommandLine, DocumentPaths) {
    using V = std::vector<std::string>;
    struct Case {
        const char* line;
        V paths;
    } cases[] = {
        {"viewer.exe", V{}},
        {"\"C:\\Program Files\\viewer.exe\"", V{}},
        {"\"C:\\Program Files\\viewer.exe\" ", V{}},
        {"viewer.exe a.csv", V{"a.csv"}},
        {"\"C:\\a b\\viewer.exe\" \"C:\\my routes\\x.csv\" y.csv",
         V{"C:\\my routes\\x.csv", "y.csv"}},
        {"viewer.exe \"C:\\no end quote\\x.csv", V{"C:\\no end quote\\x.csv"}},
        {"viewer.exe    a.csv     b.csv   ", V{"a.csv", "b.csv"}},
        {"viewer.exe \"\" a.csv", V{"a.csv"}},
        {"viewer.exe a\"b", V{"a\"b"}},
        {"viewer.exe \"q\"r", V{"q", "r"}},
        {"", V{}},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths(c.line), c.paths) << c.line;
    // A null command line gives an empty string rather than null, so the result can go straight to
    // ForEachDocumentPath.
    EXPECT_STREQ(SkipProgramPath(nullptr), "");
}

TEST(AssertionReport, TextIsLaidOutByteForByte) {
    char text[1024];
    // The arguments are buffer, size, level, unit, line, condition and message. The expected text
    // pins every newline and the order of the parts.
    FormatAssertionReport(text, sizeof text, 3, "loaderX86", 206, "foundFunction",
                          "Function 'Nope' was not exported");
    EXPECT_STREQ(text,
                 "Failed Assertion: 3\nPress OK to Continue\nPress Cancel to Quit.\n\n"
                 "Please report what caused this error\nalong with the information below.\n\n"
                 "loaderX86: 206\nFailure Condition: foundFunction\n"
                 "Function 'Nope' was not exported");
    // The level is shown as a 16-bit signed number; no message leaves the last line empty.
    FormatAssertionReport(text, sizeof text, 0x1FFFF, "dump", 7, "x", nullptr);
    // 0x1FFFF keeps its low 16 bits, 0xFFFF, which read as a signed 16-bit number is -1.
    EXPECT_NE(std::string(text).find("Failed Assertion: -1\n"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("dump: 7\nFailure Condition: x\n"), std::string::npos);
    // With a null message, the text ends right after the newline of the condition line.
    EXPECT_EQ(text[strlen(text) - 1], '\n');
}

TEST(AssertionReport, LongTextsAreCutAtTheBuffer) {
    std::string longMessage(5000, 'm');
    char text[1024];
    FormatAssertionReport(text, sizeof text, 0, "u", 1, "c", longMessage.c_str());
    // A 5000-byte message in a 1024-byte buffer is cut to 1023 characters, which leaves room for
    // the terminator.
    EXPECT_EQ(strlen(text), 1023u);
}

TEST(AssertionReport, NamesTheUnitWithoutDirectoryOrExtension) {
    // Every report made while capture exists is recorded in order, so the three calls below give
    // three entries.
    AssertionCapture capture;
    // The unit loses its directory, whether the separator is a backslash or a slash, and loses its
    // extension.
    RuntimeAssertionReport(0, 0, "C:\\src\\loader\\loaderX86.cpp", 540, "0", nullptr);
    RuntimeAssertionReport(0, 0, "objects/RuntimeObjectFoundation.cpp", 193,
                           "!parent->isAnInterface", nullptr);
    // RUNTIME_ASSERT passes this file, so the unit becomes startup_test. The condition is the
    // expression's source text.
    RUNTIME_ASSERT(1 + 1 == 3);
    ASSERT_EQ(capture.Reports().size(), 3u);
    EXPECT_EQ(capture.Reports()[0].unit, "loaderX86");
    EXPECT_EQ(capture.Reports()[1].unit, "RuntimeObjectFoundation");
    EXPECT_EQ(capture.Reports()[1].line, 193);
    EXPECT_EQ(capture.Reports()[2].unit, "startup_test");
    EXPECT_EQ(capture.Reports()[2].condition, "1 + 1 == 3");
}

// A service that appends its id to a shared log when destroyed, so a test can read the order of
// destruction. The log is held by reference and must outlive every Service.
struct Service : RuntimeService {
    Service(std::vector<int>& log, int id) : log_(log), id_(id) {}
    ~Service() override { log_.push_back(id_); }
    std::vector<int>& log_;
    int id_;
};

TEST(ShutdownList, DestroysNewestFirstAndForgetsServicesDeletedEarlier) {
    std::vector<int> log;
    int before = ShutdownListCount();
    // The list is process-wide, so it is emptied first; otherwise the counts below would include
    // entries left by other tests.
    ShutdownListDestroyAll();  // whatever earlier tests left
    auto* a = new Service(log, 1);
    auto* b = new Service(log, 2);
    auto* c = new Service(log, 3);
    ShutdownListAdd(a);
    ShutdownListAdd(b);
    ShutdownListAdd(c);
    EXPECT_EQ(ShutdownListCount(), 3);
    // Deleting a listed service takes it off the list, so the later DestroyAll does not delete it
    // a second time.
    delete b;  // takes itself off the list
    EXPECT_EQ(ShutdownListCount(), 2);
    ShutdownListDestroyAll();
    // 2 comes from the direct delete. DestroyAll then deletes 3 and 1, newest first.
    EXPECT_EQ(log, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(ShutdownListCount(), 0);
    (void)before;
}

// A service added twice is on the list once: destroying all deletes it once.
TEST(ShutdownList, AServiceAddedTwiceIsDestroyedOnce) {
    ShutdownListDestroyAll();
    std::vector<int> log;
    auto* a = new Service(log, 1);
    auto* b = new Service(log, 2);
    ShutdownListAdd(a);
    ShutdownListAdd(b);
    // Adding a again does not add a second entry or move it to the newest place. The log below
    // therefore shows b, added after a, destroyed first.
    ShutdownListAdd(a);
    ShutdownListAdd(nullptr);
    EXPECT_EQ(ShutdownListCount(), 2);
    ShutdownListDestroyAll();
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    EXPECT_EQ(ShutdownListCount(), 0);
    // A service that was never listed takes nothing off the list when deleted.
    ShutdownListAdd(new Service(log, 3));
    // A service that was never listed logs 4 at once. The count stays 1, and 3 is logged only at
    // DestroyAll.
    delete new Service(log, 4);
    EXPECT_EQ(ShutdownListCount(), 1);
    ShutdownListDestroyAll();
    EXPECT_EQ(log, (std::vector<int>{2, 1, 4, 3}));
}

// Reads the whole file. FILE_SHARE_WRITE lets it open a file another handle may still hold for
// writing. A missing file gives "<missing>", which matches no expected text. The loop stops when
// ReadFile fails or reads zero bytes at end of file.
std::string ReadFileText(const char* path) {
    std::string text;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[4096];
    DWORD got;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// A fresh folder as the working directory while it exists.
class WorkingFolder {
public:
    // Saves the current directory, up to MAX_PATH characters, and then enters the fresh folder.
    // The destructor body runs before folder_ is destroyed, so the directory is left before the
    // folder is removed.
    WorkingFolder() : folder_(L"startup") {
        GetCurrentDirectoryW(MAX_PATH, previous_);
        SetCurrentDirectoryW(folder_.Path().c_str());
    }
    ~WorkingFolder() { SetCurrentDirectoryW(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    TempFolder folder_;  // removed with trace.log after the directory is left
    wchar_t previous_[MAX_PATH];
};
TEST(LineTrace, AppendsOneLinePerCallToTraceLogInTheWorkingDirectory) {
    // trace.log is opened relative to the working directory, so the test runs inside a temporary
    // folder.
    WorkingFolder folder;
    // The list is emptied so that the count below sees only the writer created by lineTrace.
    ShutdownListDestroyAll();
    StringHandle first("first line");
    StringHandle second = StringHandle::Adopt(StringMakeC("zwei \xC3\xBC", kEncodingUTF8));
    lineTrace(first.Get());
    lineTrace(nullptr);  // the empty string: an empty line
    lineTrace(second.Get());
    // Three calls leave one entry, so the writer is registered once and reused.
    EXPECT_EQ(ShutdownListCount(), 1) << "the trace writer is a shutdown service";
    ShutdownListDestroyAll();  // closes the file
    // Each call writes one line ending in CR LF. The UTF-8 bytes reach the file unchanged.
    EXPECT_EQ(ReadFileText("trace.log"), "first line\r\n\r\nzwei \xC3\xBC\r\n");
    // A new writer after shutdown appends instead of truncating.
    lineTrace(first.Get());
    ShutdownListDestroyAll();
    EXPECT_EQ(ReadFileText("trace.log"), "first line\r\n\r\nzwei \xC3\xBC\r\nfirst line\r\n");
}

TEST(StackChecker, LimitIsTheStackPointerLessTheSize) {
    // The address of a volatile local stands in for the stack pointer. The 4096-byte margin either
    // way allows for the checker's own frame sitting lower on the stack.
    volatile char here = 0;
    uintptr_t sp = reinterpret_cast<uintptr_t>(&here);
    TARNInitStackChecker(262144);
    EXPECT_LT(gStackLimit, sp - 262144 + 4096);
    EXPECT_GT(gStackLimit, sp - 262144 - 4096);
}

// Capacity starts at the increment or 16, whichever is larger. With increment 0 it then grows by
// the current size: 16, 32, 64, 128. With increment 5 it grows by 16: 16, 32, 48, 64. With
// increment 40 it grows by 40.
TEST(PointerArray, GrowsByIncrementOrSizeButAtLeastSixteen) {
    struct Case {
        int32_t increment;
        std::vector<int32_t> capacities;  // after each growth
    } cases[] = {
        {0, {16, 32, 64, 128}},
        {5, {16, 32, 48, 64}},
        {40, {40, 80, 120, 160}},
    };
    for (const Case& c : cases) {
        PointerArray array(c.increment);
        std::vector<int32_t> seen;
        // Appends exactly as many items as the last expected capacity, and records each capacity
        // once when it changes. Items are i + 1, so none is null.
        for (int i = 0; i < c.capacities.back(); ++i) {
            array.Append(reinterpret_cast<void*>(intptr_t(i + 1)));
            if (seen.empty() || seen.back() != array.Capacity()) seen.push_back(array.Capacity());
        }
        EXPECT_EQ(seen, c.capacities) << "increment " << c.increment;
        for (int i = 0; i < array.Count(); ++i)
            ASSERT_EQ(array.At(i), reinterpret_cast<void*>(intptr_t(i + 1)));
        // RemoveAt shifts the rest down, so the item that was second is now at index 0.
        array.RemoveAt(0);
        EXPECT_EQ(array.At(0), reinterpret_cast<void*>(intptr_t(2)));
    }
}

TEST(WindowClasses, AreRegisteredWithTheirStylesAndExtraBytes) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterRuntimeWindowClasses(instance);
    RegisterTimerWindow(instance);
    struct Case {
        const wchar_t* name;
        UINT style;
    } cases[] = {
        {L"TWWindow", CS_OWNDC},
        {L"TW_Pane", CS_HREDRAW | CS_VREDRAW},
        {L"TW_CanvasPane", CS_HREDRAW | CS_VREDRAW},
    };
    // Each of the three classes must have its style, 4 extra window bytes, no cursor and no
    // background brush.
    for (const Case& c : cases) {
        WNDCLASSW wc = {};
        ASSERT_TRUE(GetClassInfoW(instance, c.name, &wc));
        EXPECT_EQ(wc.style, c.style);
        EXPECT_EQ(wc.cbWndExtra, 4);
        EXPECT_EQ(wc.hCursor, nullptr);
        EXPECT_EQ(wc.hbrBackground, nullptr);
    }
    WNDCLASSA timer = {};
    EXPECT_TRUE(GetClassInfoA(instance, "WinTimerClass", &timer));
    // RegisterTimerWindow registers the class and also creates the window, which stays hidden.
    ASSERT_NE(TimerWindow(), nullptr);
    RECT r;
    GetClientRect(TimerWindow(), &r);
    EXPECT_FALSE(IsWindowVisible(TimerWindow()));
}

// Ticks are milliseconds times 0.06, so 1000 ms gives 60 ticks. Taking GetTickCount before and
// after brackets the reading, and truncating to int32_t matches the way the runtime rounds.
TEST(Ticks, AreSixtiethsOfASecond) {
    DWORD before = GetTickCount();
    int32_t ticks = RuntimeTicks();
    DWORD after = GetTickCount();
    EXPECT_GE(ticks, int32_t(before * 0.06));
    EXPECT_LE(ticks, int32_t(after * 0.06));
}

// ---- Fixed reports -----------------------------------------------------------------------------

// Every report the runtime promises by unit, line and texts, written out here
// independently of the list the runtime is built from.
struct PromisedReport {
    // name must match the name in the runtime's row. The other four fields are the texts the
    // captured report must carry.
    const char* name;
    const char* unit;
    int line;
    const char* condition;
    const char* message;  // nil: the message is given when the report is shown
};

TEST(FixedReports, EveryRowShowsItsPromisedUnitLineAndTexts) {
    const PromisedReport promised[] = {
        {"kReportPoolHeapFree", "utility", 842, "0", nullptr},
        {"kReportNilExceptionClassNilObject", "RuntimeExceptionFoundation", 87, "exc", nullptr},
        {"kReportNilExceptionClassIllegalCast", "RuntimeExceptionFoundation", 102, "exc", nullptr},
        {"kReportNilExceptionClassOutOfBounds", "RuntimeExceptionFoundation", 117, "exc", nullptr},
        {"kReportUnhandledWithoutHook", "RuntimeExceptionFoundation", 520, "0", nullptr},
        {"kReportMethodTableTooSmall", "RuntimeObjectFoundation", 109, "out->methodCount >= base->methodCount", nullptr},
        {"kReportInterfaceTableTooSmall", "RuntimeObjectFoundation", 111, "out->interfaceCount >= base->interfaceCount", nullptr},
        {"kReportEventTableTooSmall", "RuntimeObjectFoundation", 113, "out->eventCount >= base->eventCount", nullptr},
        {"kReportStaticMethodTableTooSmall", "RuntimeObjectFoundation", 115, "out->staticMethodCount >= base->staticMethodCount", nullptr},
        {"kReportPropertyTableTooSmall", "RuntimeObjectFoundation", 117, "out->propertyCount >= base->propertyCount", nullptr},
        {"kReportInterfaceAsParent", "RuntimeObjectFoundation", 193, "!parent->isAnInterface", nullptr},
        {"kReportMissingSuperclass", "ObjectDefinition", 98, "super", nullptr},
        {"kReportSystemPropertyVirtual", "ObjectDefinition", 160, "systemPropertyVirtual", nullptr},
        {"kReportPropertyTableSize", "ObjectDefinition", 170, "propertyCount == defn->mPropertyTableSize", nullptr},
        {"kReportUnknownEventHandler", "ObjectDefinition", 200, "eventIndex >= 0", nullptr},
        {"kReportInterfaceTableFull", "ObjectDefinition", 220, "itableCtr < out->interfaceCount", nullptr},
        {"kReportPropertyTableFull", "ObjectDefinition", 250, "propertyCtr < out->propertyCount", nullptr},
        {"kReportPropertyTableIndex", "ObjectDefinition", 252, "propertyCtr == ivar->mPropertyTableIndex", nullptr},
        {"kReportAppResourceFork", "application", 1700, "app", nullptr},
        {"kReportAppMouseCursor", "application", 1710, "app", nullptr},
        {"kReportAppBalloonHelpGet", "application", 1720, "app", nullptr},
        {"kReportAppBalloonHelpSet", "application", 1730, "app", nullptr},
        {"kReportAppIntegerVersion", "application", 1740, "app", nullptr},
        {"kReportAppStringVersion", "application", 1750, "app", nullptr},
        {"kReportAppMenuBarGet", "application", 1760, "app", nullptr},
        {"kReportAppMenuBarSet", "application", 1770, "app", nullptr},
        {"kReportAppDockItem", "application", 1780, "app", nullptr},
        {"kReportAppNewDocument", "application", 1790, "app", nullptr},
        {"kReportAppOpenDocument", "application", 1800, "app", nullptr},
        {"kReportMenuHandlerSelf", "application", 1850, "self", nullptr},
        {"kReportMenuHandlerName", "application", 1851, "name", nullptr},
        {"kReportMenuHandlerMap", "application", 1856, "self->mMenuHandlers", nullptr},
        {"kReportNoApplicationObject", "application", 1923, "gApplicationObject", nullptr},
        {"kReportProtectedCallNil", "runtimemainloop", 596, "fp", nullptr},
        {"kReportNilLoopException", "runtimemainloop", 646, "0", nullptr},
        {"kReportNotExported", "loaderX86", 206, "foundFunction", nullptr},
        {"kReportOptionKind", "loaderX86", 379, "0", nullptr},
        {"kReportOwnExecutable", "loaderX86", 540, "0", nullptr},
        {"kReportExportConflict", "relocentry", 2240, "functionPtr == oldEntry->code", nullptr},
        {"kReportMassPropertyIndex", "runctl", 3900, "destIndex < propTableCount", nullptr},
        {"kReportMassPropertyReadOnly", "runctl", 3902, "destProperty->setter", "Assignment to a read-only property."},
        {"kReportMassPropertyCutShort", "runctl", 3990, "bytes remaining >= record size", "Mass property input ends inside a record."},
        {"kReportMassPropertyType", "runctl", 4030, "0", "Illegal type in mass property input."},
    };
    const int count = int(sizeof promised / sizeof promised[0]);
    // Fails first when the runtime's report count changes, so the promised table must be edited
    // together with the runtime.
    ASSERT_EQ(int(kFixedReportCount), count) << "a report was added or removed: update the promises";
    // Holds each (unit, line) seen so far. A failed insert means two reports share one place.
    std::set<std::pair<std::string, int>> places;
    for (int i = 0; i < count; ++i) {
        const FixedReportRow& row = FixedReportRowOf(FixedReport(i));
        const PromisedReport* p = nullptr;
        // Linear search by name. A row that is not promised leaves p null and stops the loop at
        // the ASSERT below.
        for (const PromisedReport& q : promised)
            if (std::string(q.name) == row.name) p = &q;
        ASSERT_NE(p, nullptr) << row.name << " is not promised";
        EXPECT_TRUE(places.insert({p->unit, p->line}).second) << row.name << ": two reports at one place";
        AssertionCapture capture;
        // "given" is the message passed in. Rows with a fixed message ignore it, and rows with a
        // nil message show it.
        RuntimeFixedReport(FixedReport(i), "given");
        ASSERT_EQ(capture.Reports().size(), 1u) << row.name;
        const CapturedReport& r = capture.Reports()[0];
        EXPECT_EQ(r.unit, p->unit) << row.name;
        EXPECT_EQ(r.line, p->line) << row.name;
        EXPECT_EQ(r.condition, p->condition) << row.name;
        EXPECT_EQ(r.message, p->message ? p->message : "given") << row.name;
        char text[1024];
        // The shown text must equal the formatter's output at level 0 with the same parts.
        FormatAssertionReport(text, sizeof text, 0, p->unit, p->line, p->condition, r.message.c_str());
        EXPECT_EQ(r.text, text) << row.name;
    }
}

}  // namespace
