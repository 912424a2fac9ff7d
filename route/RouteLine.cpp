#include "route/RouteLine.h"

namespace route {

RouteLine::RouteLine(const TextView& line) : line_(line), ascii_(line.IsAscii()) {
    if (ascii_) {
        lower_ = line_;
    } else {
        lowered_ = orvane::Lowered(line_);
        lower_ = TextView(lowered_);
    }
}

int32_t RouteLine::FindLower(StringValue* keyword, int32_t from) const {
    // Keywords are lower-case ASCII: in an ASCII line, the search with the
    // letters folded is the search in the lower-cased line.
    const TextView k(keyword);
    return ascii_ ? lower_.FindCaseless(k, from) : lower_.Find(k, from);
}

TextView RouteLine::Argument(StringValue* keyword, Text* kept) const {
    const int32_t from = FindLower(keyword, 0) + keyword->length;
    const int32_t next = FindLower(keyword, from);
    int32_t end = next >= 0 ? next : lower_.Length();
    const int32_t comma = lower_.Find(',', from), semicolon = lower_.Find(';', from);
    if (comma >= 0 && comma < end) end = comma;
    if (semicolon >= 0 && semicolon < end) end = semicolon;
    const TextView piece = lower_.Sub(from, end - from);
    // The letters of an ASCII line were only folded for the search.
    if (!ascii_ || !piece.HasAsciiUpper()) return piece;
    *kept = orvane::Lowered(piece);
    return TextView(*kept);
}

bool RouteLine::FieldAfter(StringValue* keyword, int32_t n, TextView* field) const {
    // The runtime's search that ignores case finds an ASCII keyword in
    // UTF-8 text where the search with ASCII letters folded finds it.
    const TextView k(keyword);
    const int32_t at = line_.FindCaseless(k, 0);
    if (at < 0) return false;
    const int32_t start = at + k.Length();
    const int32_t next = line_.FindCaseless(k, start);
    const TextView between = line_.Sub(start, (next >= 0 ? next : line_.Length()) - start);
    // An empty field is nil, and so is every field of it.
    if (between.IsEmpty() || !between.HasField(';', n)) return false;
    *field = between.Field(';', n);
    return true;
}

}  // namespace route
