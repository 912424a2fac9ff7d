/*
 * Turns the [Railway] section of an rw layout into route statements. Each line's leading number
 * sets the position, and each recognised @Command(arguments) on the line becomes a csv Track
 * statement. PlacedStatements collects these with their position and line before Finish fills the
 * model. Lines outside the section, and commands RwStatement does not know, are passed over. A
 * line without a leading number keeps the position of the last line that had one.
 */
#include "orvane/literal.h"
#include "route/PlacedStatements.h"
#include "route/RouteLayouts.h"

namespace route {

namespace {

using orvane::TextBuilder;

// "@Name(arguments)" of the rw layout as the csv statement it stands for:
// Track.Curve, Pitch, Limit, Sta (for Station and Sta) and FreeObj with the
// arguments joined by ";"; nil for any other command.
Text RwStatement(const TextView& name, const TextView& arguments) {
    StringValue* const names[] = {ORVANE_TEXT("Curve"), ORVANE_TEXT("Pitch"), ORVANE_TEXT("Limit"), ORVANE_TEXT("Sta"),
                            ORVANE_TEXT("FreeObj")};
    StringValue* statement = nullptr;
    for (StringValue* n : names)
        if (orvane::SameCaseless(name, TextView(n))) statement = n;
    // Station has no statement of its own and is written as Sta.
    if (orvane::SameCaseless(name, TextView(ORVANE_TEXT("Station")))) statement = ORVANE_TEXT("Sta");
    if (!statement) return Text();
    TextBuilder out;
    out.Add(TextView(ORVANE_TEXT("Track.")));
    out.Add(statement);
    out.Add(TextView(ORVANE_TEXT(" ")));
    // Arguments are separated by the commas outside parentheses.
    int32_t depth = 0, start = 0;
    for (int32_t i = 0; i <= arguments.Length(); ++i) {
        const bool end = i == arguments.Length();
        if (!end && arguments[i] == '(') ++depth;
        if (!end && arguments[i] == ')') --depth;
        // Example: "300, 0" gives "300" at the comma and "0" at the end, so Curve becomes
        // "Track.Curve 300;0". A comma inside nested parentheses stays within its argument.
        if (end || (arguments[i] == ',' && depth == 0)) {
            if (start > 0) out.Add(TextView(ORVANE_TEXT(";")));
            out.Add(orvane::WithoutBlanks(arguments.Sub(start, i - start)));
            start = i + 1;
        }
    }
    return out.Finish();
}

}  // namespace

void ReadRwLayout(const orvane::TextList& lines, RouteModel* model) {
    PlacedStatements placed;
    bool railway = false;
    double position = 0;
    for (int32_t n = 0; n < lines.Count(); ++n) {
        const Text bytes = orvane::AsUtf8(lines[n]);
        TextView line = orvane::WithoutBlanks(TextView(bytes));
        if (!line.IsEmpty() && line[0] == '[' && line[line.Length() - 1] == ']') {
            // Any header other than Railway switches the reading off; the match ignores case and
            // blanks inside the brackets.
            railway = orvane::SameCaseless(orvane::WithoutBlanks(line.Sub(1, line.Length() - 2)), TextView(ORVANE_TEXT("Railway")));
            continue;
        }
        if (!railway) continue;
        const int32_t comment = line.Find(';');
        if (comment >= 0) line = orvane::WithoutBlanks(line.Before(comment));
        const int32_t firstCommand = line.Find('@');
        const TextView lead = orvane::WithoutBlanks(firstCommand >= 0 ? line.Before(firstCommand) : line);
        if (orvane::IsDecimal(lead)) position = orvane::ReadNumber(lead);
        for (int32_t at = firstCommand; at >= 0;) {
            const int32_t open = line.Find('(', at);
            const int32_t next = line.Find('@', at + 1);
            // With no opening parenthesis, or with another @ before it, this command takes no
            // arguments and the scan moves on to the next @.
            if (open < 0 || (next >= 0 && next < open)) {
                at = next;
                continue;
            }
            const int32_t close = orvane::ClosingParenthesis(line, open);
            // An unclosed parenthesis ends the scan of this line.
            if (close < 0) break;
            const Text statement = RwStatement(orvane::WithoutBlanks(line.Sub(at + 1, open - at - 1)), line.Sub(open + 1, close - open - 1));
            // Line numbers are 1-based.
            if (!statement.IsEmpty()) placed.Add(position, statement, n + 1, 0);
            // Searching on from after the closing parenthesis keeps an @ inside the arguments from
            // being read as a command.
            at = line.Find('@', close + 1);
        }
        RuntimeBackgroundTask();
    }
    orvane::TextList noFiles;
    placed.Finish(noFiles, model);
}

}  // namespace route
