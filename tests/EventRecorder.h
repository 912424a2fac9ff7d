// Events of window and control tests: the handlers a module writes into
// class records are plain functions the runtime calls, so they cannot carry
// a test's state; they reach it through the running test's fixture, which
// holds an event table they append to. Between tests there is no fixture
// and a handler records nothing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/WindowTestSupport.h"

struct ExpectedEvent {
    const char* name;
    bool optional;
};

// Empty when the trace follows the table (optional entries may be missing),
// else the first difference and both lists.
inline std::string CompareEvents(const std::vector<std::string>& trace, const std::vector<ExpectedEvent>& expected) {
    size_t t = 0;
    std::string difference;
    for (size_t e = 0; e < expected.size() && difference.empty(); ++e) {
        if (t < trace.size() && trace[t] == expected[e].name) {
            ++t;
        } else if (!expected[e].optional) {
            difference = std::string("expected ") + expected[e].name + " at " + std::to_string(t) +
                         (t < trace.size() ? " but it is " + trace[t] : std::string(" but the trace has ended"));
        }
    }
    if (difference.empty() && t < trace.size()) difference = "unexpected " + trace[t] + " at " + std::to_string(t);
    if (difference.empty()) return difference;
    std::string out = difference + "\nexpected:";
    for (const ExpectedEvent& e : expected) out += std::string(" [") + e.name + (e.optional ? "?]" : "]");
    out += "\nactual:  ";
    for (const std::string& s : trace) out += " [" + s + "]";
    return out;
}

// The events recorded in one test, in the order they came.
class EventTable {
public:
    void Record(std::string event) { events_.push_back(std::move(event)); }
    void Clear() { events_.clear(); }

    const std::vector<std::string>& All() const { return events_; }
    bool Empty() const { return events_.empty(); }
    size_t Size() const { return events_.size(); }
    const std::string& Front() const { return events_.front(); }
    const std::string& Back() const { return events_.back(); }
    const std::string& operator[](size_t i) const { return events_[i]; }
    std::vector<std::string>::const_iterator begin() const { return events_.begin(); }
    std::vector<std::string>::const_iterator end() const { return events_.end(); }

    size_t Count(const std::string& event) const { return size_t(std::count(begin(), end(), event)); }
    bool Contains(const std::string& event) const { return Count(event) != 0; }
    bool EndsWith(const std::string& event) const { return !events_.empty() && events_.back() == event; }
    // The events that pass the test, in order.
    std::vector<std::string> Where(const std::function<bool(const std::string&)>& keep) const {
        std::vector<std::string> out;
        for (const std::string& e : events_)
            if (keep(e)) out.push_back(e);
        return out;
    }

    // Empty when the events follow the table (see CompareEvents).
    std::string Compare(const std::vector<ExpectedEvent>& expected) const { return CompareEvents(events_, expected); }
    // Every event, for a failure message.
    std::string Text() const {
        std::string out = "events:";
        for (const std::string& e : events_) out += " [" + e + "]";
        return events_.empty() ? out + " (none)" : out;
    }

    // Runs the loop until the event has come (or as many times), with the
    // time-out of RunUntil.
    bool WaitFor(const std::string& event, size_t times = 1, int rounds = 200) const {
        return RunUntil([&] { return Count(event) >= times; }, rounds);
    }
    // Runs the loop until the last event is this one.
    bool WaitForLast(const std::string& event, int rounds = 200) const {
        return RunUntil([&] { return EndsWith(event); }, rounds);
    }

private:
    std::vector<std::string> events_;
};

// A fixture whose handlers reach it: SetUp makes it the running test's,
// TearDown lets go (after whatever the subclass's TearDown closes). A
// subclass's SetUp and TearDown call these first and last.
template <typename Fixture>
class HandlerFixture : public ::testing::Test {
public:
    // The running test's fixture, or nil between tests.
    static Fixture* Current() { return current_; }
    // What a handler records; nothing between tests.
    static void Record(std::string event) {
        if (current_) current_->events.Record(std::move(event));
    }

    EventTable events;

protected:
    void SetUp() override { current_ = static_cast<Fixture*>(this); }
    void TearDown() override { current_ = nullptr; }

private:
    static inline Fixture* current_ = nullptr;
};
