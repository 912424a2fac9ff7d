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

#include "route/RouteKeywords.h"

namespace route {

class RouteLine {
public:
    // line: ASCII or UTF-8 bytes (see orvane::AsUtf8), lasting as long as this.
    explicit RouteLine(const TextView& line);

    // Whether the lower-cased line holds the keyword.
    bool Has(StringValue* keyword) const { return FindLower(keyword, 0) >= 0; }

    // The argument of the keyword in the lower-cased line, untrimmed. Its
    // bytes are the line's own where they are lower-case already, else they
    // are lowered into *kept. The keyword must occur.
    TextView Argument(StringValue* keyword, Text* kept) const;

    // The n-th ";" field behind the keyword in the line as read; false when
    // there is none.
    bool FieldAfter(StringValue* keyword, int32_t n, TextView* field) const;

private:
    int32_t FindLower(StringValue* keyword, int32_t from) const;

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
