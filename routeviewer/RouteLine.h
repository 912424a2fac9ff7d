// One statement line of the normalised route ("distance,statement") as the
// walk and the survey read it. Each question has one answer, read from the
// line's bytes:
//   - keywords are found in the lower-cased line (an ASCII line is searched
//     with its letters folded; any other is lower-cased by the runtime once);
//   - the curve and gradient arguments are cut from the lower-cased line:
//     behind the keyword, up to the next keyword, "," or ";";
//   - the limit, station and object arguments are cut from the line as read:
//     the text between the first and the second keyword (found ignoring
//     case), then its ";" fields.
#pragma once

#include "routeviewer/RouteText.h"

namespace route {

class RouteLine {
public:
    // line: ASCII or UTF-8 bytes (see AsByteText), lasting as long as this.
    explicit RouteLine(const TextView& line);

    // What StringVal reads from the first "," field, truncated into the 32-bit range.
    int32_t Distance() const;

    // Whether the lower-cased line holds the keyword.
    bool Has(StringValue* keyword) const { return FindLower(keyword, 0) >= 0; }

    // The trimmed argument of the keyword in the lower-cased line, and in
    // *number (when asked) what StringVal reads from it before trimming. The
    // keyword must occur.
    Text Argument(StringValue* keyword, double* number = nullptr) const;
    // The same argument, not trimmed.
    Text UntrimmedArgument(StringValue* keyword) const;

    // The n-th ";" field behind the keyword in the line as read; nil when
    // there is none. With trim, runTrim'med.
    Text FieldAfter(StringValue* keyword, int32_t n, bool trim) const;
    // The number read from that field (0 when there is none).
    double FieldNumber(StringValue* keyword, int32_t n) const;

private:
    int32_t FindLower(StringValue* keyword, int32_t from) const;
    // The argument's bytes in the lower-cased line, lowered into *kept
    // where the line's own bytes are not.
    TextView ArgumentView(StringValue* keyword, Text* kept) const;
    // The bytes of FieldAfter; false when the field does not exist.
    bool FieldRange(StringValue* keyword, int32_t n, TextView* field) const;

    TextView line_;
    bool ascii_;
    Text lowered_;  // the runtime's lower-casing of a line that is not ASCII
    TextView lower_;
};

// Calls visit(line) for every line of the normalised route the walk takes:
// the text before the first CR LF whatever it holds, then each line that
// ends in CR LF; stops early when visit returns false. Linear in the text.
template <class Visit>
void ForEachRouteLine(const TextView& text, Visit visit) {
    const TextView eol(EndOfLineText());
    int32_t pos = 0;
    int32_t end = text.Find(eol, pos);
    for (;;) {
        if (!visit(text.Sub(pos, (end >= 0 ? end : text.Length()) - pos))) return;
        if (end >= 0) pos = end + 2;
        end = text.Find(eol, pos);
        if (end < 0) return;
    }
}

}  // namespace route
