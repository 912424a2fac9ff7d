/*
 * Splits the header line into blank-separated words: a name that only has to be present, a kind
 * word (with "Station" needing "List" after it), then a version whose part before any colon must
 * be a decimal number of at least 2, while the part after the colon names the encoding. Any
 * failure returns the default header, kind kNone and encoding kNone, so a caller can test the kind
 * alone.
 */
#include "route/MapHeader.h"

#include "orvane/literal.h"

namespace route {

namespace {

// The next blank-separated word from *at on.
TextView NextWord(const TextView& line, int32_t* at) {
    int32_t i = *at;
    while (i < line.Length() && orvane::IsBlank(line[i])) ++i;
    // When only blanks are left, start equals i and an empty view comes back, which the caller
    // reads as a missing word.
    const int32_t start = i;
    while (i < line.Length() && !orvane::IsBlank(line[i])) ++i;
    *at = i;
    return line.Sub(start, i - start);
}

DeclaredEncoding EncodingNamed(const TextView& name) {
    // No text after the colon, as in "2.02:", declares nothing, unlike an unknown name, which
    // gives kOther.
    if (name.IsEmpty()) return DeclaredEncoding::kNone;
    if (orvane::SameCaseless(name, TextView(ORVANE_TEXT("utf-8"))) || orvane::SameCaseless(name, TextView(ORVANE_TEXT("utf8"))))
        return DeclaredEncoding::kUtf8;
    StringValue* const shiftJis[] = {ORVANE_TEXT("shift_jis"), ORVANE_TEXT("shift-jis"), ORVANE_TEXT("sjis"),
                                     ORVANE_TEXT("cp932"), ORVANE_TEXT("windows-31j"), ORVANE_TEXT("x-sjis")};
    for (StringValue* s : shiftJis)
        if (orvane::SameCaseless(name, TextView(s))) return DeclaredEncoding::kShiftJis;
    return DeclaredEncoding::kOther;
}

}  // namespace

MapHeader ReadMapHeader(const TextView& line) {
    MapHeader header;
    int32_t at = 0;
    if (NextWord(line, &at).IsEmpty()) return header;
    TextView kind = NextWord(line, &at);
    MapFileKind k = MapFileKind::kNone;
    if (orvane::SameCaseless(kind, TextView(ORVANE_TEXT("map")))) {
        k = MapFileKind::kMap;
    } else if (orvane::SameCaseless(kind, TextView(ORVANE_TEXT("scenario")))) {
        k = MapFileKind::kScenario;
    } else if (orvane::SameCaseless(kind, TextView(ORVANE_TEXT("station")))) {
        if (!orvane::SameCaseless(NextWord(line, &at), TextView(ORVANE_TEXT("list")))) return header;
        k = MapFileKind::kStationList;
    } else {
        return header;
    }
    // "2.02" or "2.02:utf-8"; the version is a number from 2 on.
    const TextView version = NextWord(line, &at);
    const int32_t colon = version.Find(':');
    const TextView number = colon >= 0 ? version.Before(colon) : version;
    // "2.02" and "3.00:sjis" pass here, while "1.10" is below 2 and ".5" fails the leading digit
    // test.
    if (number.IsEmpty() || !orvane::IsDigit(number[0]) || !orvane::IsDecimal(number) || orvane::ReadNumber(number) < 2)
        return header;
    header.kind = k;
    header.encoding = colon >= 0 ? EncodingNamed(version.From(colon + 1)) : DeclaredEncoding::kNone;
    return header;
}

}  // namespace route
