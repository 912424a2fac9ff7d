/*
 * Picks a file's layout from its first line, then its name, then a scan of all its lines; the
 * first test that matches decides.
 */
#include "route/RouteLayouts.h"

#include "orvane/literal.h"
#include "route/MapHeader.h"

namespace route {

RouteLayout DetectLayout(StringValue* fileName, const orvane::TextList& lines) {
    if (lines.Count() > 0) {
        const Text first = orvane::AsUtf8(lines[0]);
        const MapFileKind kind = ReadMapHeader(TextView(first)).kind;
        if (kind == MapFileKind::kMap || kind == MapFileKind::kScenario) return RouteLayout::kMap;
    }
    const TextView name(fileName);
    const TextView rw(ORVANE_TEXT(".rw"));
    // The comparison ignores case, so "Line1.RW" is rw as well.
    if (name.Length() >= rw.Length() && orvane::SameCaseless(name.From(name.Length() - rw.Length()), rw)) return RouteLayout::kRw;
    bool csv = false;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const Text bytes = orvane::AsUtf8(lines[i]);
        const TextView line = orvane::WithoutBlanks(TextView(bytes));
        if (orvane::SameCaseless(line, TextView(ORVANE_TEXT("[Railway]")))) return RouteLayout::kRw;
        const TextView with(ORVANE_TEXT("with"));
        // "With Track" counts, as line[4] is blank; "Without" does not. The scan keeps going after
        // csv is set, because a later "[Railway]" line still makes the file rw.
        if ((!line.IsEmpty() && line[0] == '.') ||
            (orvane::StartsCaseless(line, with) && line.Length() > with.Length() && orvane::IsBlank(line[with.Length()])))
            csv = true;
    }
    return csv ? RouteLayout::kCsv : RouteLayout::kLines;
}

}  // namespace route
