// The event table of window tests and the fixture its handlers reach: what
// a comparison with an expected table says, and that a handler records into
// the running test only.
#include <gtest/gtest.h>
#include <windows.h>

#include "startup/ProcessState.h"
#include "tests/EventRecorder.h"

namespace {

TEST(CompareEvents, Table) {
    struct Case {
        const char* what;
        std::vector<std::string> trace;
        std::vector<ExpectedEvent> expected;
        const char* difference;  // a part of the message; nil: they agree
    } cases[] = {
        {"equal", {"Open", "Close"}, {{"Open", false}, {"Close", false}}, nullptr},
        {"both empty", {}, {}, nullptr},
        {"optional present", {"Open", "Paint", "Close"}, {{"Open", false}, {"Paint", true}, {"Close", false}}, nullptr},
        {"optional missing", {"Open", "Close"}, {{"Open", false}, {"Paint", true}, {"Close", false}}, nullptr},
        {"optional at the end, missing", {"Open"}, {{"Open", false}, {"Paint", true}}, nullptr},
        {"required missing", {"Close"}, {{"Open", false}, {"Close", false}}, "expected Open at 0 but it is Close"},
        {"trace ends early", {"Open"}, {{"Open", false}, {"Close", false}}, "expected Close at 1 but the trace has ended"},
        {"extra event", {"Open", "Close", "Open"}, {{"Open", false}, {"Close", false}}, "unexpected Open at 2"},
        {"order", {"Close", "Open"}, {{"Open", false}, {"Close", false}}, "expected Open at 0"},
        {"nothing expected", {"Paint"}, {}, "unexpected Paint at 0"},
    };
    for (const Case& c : cases) {
        const std::string difference = CompareEvents(c.trace, c.expected);
        if (!c.difference) {
            EXPECT_EQ(difference, "") << c.what;
            continue;
        }
        EXPECT_NE(difference.find(c.difference), std::string::npos) << c.what << ": " << difference;
        // Both lists, so that a failure can be read without the test.
        EXPECT_NE(difference.find("\nexpected:"), std::string::npos) << c.what;
        EXPECT_NE(difference.find("\nactual:"), std::string::npos) << c.what;
        for (const std::string& e : c.trace) EXPECT_NE(difference.find("[" + e + "]"), std::string::npos) << c.what;
        for (const ExpectedEvent& e : c.expected)
            EXPECT_NE(difference.find(std::string("[") + e.name + (e.optional ? "?]" : "]")), std::string::npos)
                << c.what;
    }
}

TEST(EventTable, RecordsInOrderAndAnswersQuestions) {
    EventTable events;
    EXPECT_TRUE(events.Empty());
    EXPECT_EQ(events.Text(), "events: (none)");
    for (const char* e : {"Open", "Paint", "KeyDown x", "Paint"}) events.Record(e);
    EXPECT_EQ(events.All(), (std::vector<std::string>{"Open", "Paint", "KeyDown x", "Paint"}));
    EXPECT_EQ(events.Size(), 4u);
    EXPECT_EQ(events.Front(), "Open");
    EXPECT_EQ(events.Back(), "Paint");
    EXPECT_EQ(events[2], "KeyDown x");
    EXPECT_EQ(events.Count("Paint"), 2u);
    EXPECT_EQ(events.Count("Pain"), 0u) << "whole events only";
    EXPECT_TRUE(events.Contains("Open"));
    EXPECT_FALSE(events.Contains("Close"));
    EXPECT_TRUE(events.EndsWith("Paint"));
    EXPECT_FALSE(events.EndsWith("Open"));
    EXPECT_EQ(events.Where([](const std::string& e) { return e != "Paint"; }),
              (std::vector<std::string>{"Open", "KeyDown x"}));
    EXPECT_EQ(events.Text(), "events: [Open] [Paint] [KeyDown x] [Paint]");
    EXPECT_EQ(events.Compare({{"Open", false}, {"Paint", false}, {"KeyDown x", false}, {"Paint", false}}), "");
    EXPECT_NE(events.Compare({{"Open", false}}), "");
    events.Clear();
    EXPECT_TRUE(events.Empty());
    EXPECT_FALSE(events.EndsWith("Paint"));
}

// Waiting runs the loop: a thread timer records the event each time the
// loop dispatches its message; an event that never comes ends in the time-out.
EventTable* gTicks = nullptr;
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    if (gTicks) gTicks->Record("Tick");
}

TEST(EventTable, WaitingRunsTheLoopUntilTheEventComes) {
    EventTable events;
    gTicks = &events;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, &OnTick);
    ASSERT_NE(timer, 0u);
    EXPECT_TRUE(events.WaitFor("Tick", 2)) << events.Text();
    EXPECT_GE(events.Count("Tick"), 2u);
    EXPECT_TRUE(events.WaitForLast("Tick")) << events.Text();
    KillTimer(nullptr, timer);
    gTicks = nullptr;
    EXPECT_FALSE(events.WaitFor("Never", 1, 5));
    EXPECT_FALSE(events.WaitForLast("Never", 5));
    gQuit = false;  // the loop ran with no window
}

// A fixture run by hand, as gtest runs one, to see where its handler's
// events go before, during and after the test.
class Probe : public HandlerFixture<Probe> {
public:
    void Start() { SetUp(); }
    void Finish() { TearDown(); }
    void TestBody() override {}
};

void __cdecl ProbeHandler() { Probe::Record("handled"); }

TEST(HandlerFixture, AHandlerRecordsIntoTheRunningTestOnly) {
    Probe first, second;
    EXPECT_EQ(Probe::Current(), nullptr);
    ProbeHandler();  // between tests: nowhere, and no crash
    first.Start();
    EXPECT_EQ(Probe::Current(), &first);
    ProbeHandler();
    first.Finish();
    EXPECT_EQ(Probe::Current(), nullptr);
    ProbeHandler();
    second.Start();
    ProbeHandler();
    ProbeHandler();
    second.Finish();
    EXPECT_EQ(first.events.All(), std::vector<std::string>{"handled"});
    EXPECT_EQ(second.events.All(), (std::vector<std::string>{"handled", "handled"}));
}

}  // namespace
