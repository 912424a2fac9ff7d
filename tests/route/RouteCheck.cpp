/*
 * Counts passes and failures in two file-level counters and prints each failure on standard output
 * as "FAIL [section] label: details". Section sets the label that later failures carry. True,
 * Near, Equal and SameText each either count a pass or call Fail, and Failures and Passes read the
 * counters back at the end of a run. Number and Precise turn doubles into Texts for the messages,
 * and AddArguments appends a statement's arguments to a builder for model dumps.
 */
#include "tests/route/RouteCheck.h"

namespace check {

namespace {
int32_t gFailures;
int32_t gPasses;
// Set by Section and printed with every failure until the next Section call.
StringValue* gSection;

void Fail(StringValue* what, StringValue* detail) {
    ++gFailures;
    RuntimeStdOutWrite(L("FAIL ["));
    RuntimeStdOutWrite(gSection);
    RuntimeStdOutWrite(L("] "));
    RuntimeStdOutWrite(what);
    // True's failures pass a null detail, so their line holds only the label.
    if (detail) {
        RuntimeStdOutWrite(L(": "));
        RuntimeStdOutWrite(detail);
    }
    RuntimeStdOutWrite(L("\n"));
}

// Builds the text in three joins, so got "3" and want "4" give "got 3, want 4".
route::Text GotWant(route::Text got, route::Text want) {
    route::Text a = route::Join(L("got "), got.Get());
    route::Text b = route::Join(a.Get(), L(", want "));
    return route::Join(b.Get(), want.Get());
}
}  // namespace

void Section(StringValue* name) { gSection = name; }

route::Text Number(double v) { return route::Text::Adopt(StringStr(v)); }

namespace {
// Uses a fixed nine-place pattern, so Near's messages show digits far past the decimal point, e.g.
// 0.1 as 0.100000000.
route::Text Precise(double v) { return route::Text::Adopt(StringFormat(v, L("0.000000000"))); }
}  // namespace

bool True(bool ok, StringValue* what) {
    if (ok) {
        ++gPasses;
        return true;
    }
    Fail(what, nullptr);
    return false;
}

// Both bounds are inclusive. With want 2 and tolerance 0.5, got 2.5 gives d = 0.5 and passes,
// while got 2.6 fails. A NaN d fails both comparisons, so it always fails.
bool Near(double got, double want, double tolerance, StringValue* what) {
    const double d = got - want;
    if (d <= tolerance && d >= -tolerance) return True(true, what);
    Fail(what, GotWant(Precise(got), Precise(want)).Get());
    return false;
}

bool Equal(int32_t got, int32_t want, StringValue* what) {
    if (got == want) return True(true, what);
    Fail(what, GotWant(Number(got), Number(want)).Get());
    return false;
}

bool SameText(StringValue* got, StringValue* want, StringValue* what) {
    // Lengths are compared first; with equal lengths, a match found at position 1 means every byte
    // is the same. When got is null, only the lengths are compared.
    const bool same = StringLen(got) == StringLen(want) && (!got || StringInStrB(1, got, want) == 1);
    if (same) return True(true, what);
    // The quotes make empty or space-padded texts visible in the message.
    route::Text g = route::Join(L("\""), got), w = route::Join(L("\""), want);
    route::Text g2 = route::Join(g.Get(), L("\"")), w2 = route::Join(w.Get(), L("\""));
    Fail(what, GotWant(g2, w2).Get());
    return false;
}

void Put(StringValue* text) { RuntimeStdOutWrite(text); }

void PutNumber(double v, StringValue* format) {
    const route::Text t = route::Text::Adopt(StringFormat(v, format));
    RuntimeStdOutWrite(t.Get());
}

void Note(StringValue* a, StringValue* b) {
    RuntimeStdOutWrite(a);
    RuntimeStdOutWrite(b);
    RuntimeStdOutWrite(L("\n"));
}

int32_t Failures() { return gFailures; }
int32_t Passes() { return gPasses; }

// Walks the six-kind table in its fixed order and adds " name=[text]number" for each kind the
// statement holds. For example, a curve argument with text "600" and number 600 adds "
// curve=[600]600".
void AddArguments(orvane::TextBuilder* out, const route::RouteModel& model, const route::Statement& s) {
    const struct {
        route::StatementKind kind;
        StringValue* name;
    } kinds[] = {{route::kCurveStatement, L("curve")},   {route::kPitchStatement, L("pitch")},
                 {route::kLimitStatement, L("limit")},   {route::kStaStatement, L("sta")},
                 {route::kFreeObjStatement, L("freeobj")}, {route::kTurnStatement, L("turn")}};
    for (const auto& k : kinds) {
        if (!s.Holds(k.kind)) continue;
        const route::Argument& a = model.ArgumentOf(s, k.kind);
        out->Format(L(" {}=[{}]{}"), k.name, model.View(a.text), a.number);
    }
}

}  // namespace check
