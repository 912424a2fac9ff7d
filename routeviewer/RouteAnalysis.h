// Reading a route file into its normalised text: one statement per line,
// each line the distance text, ",", the statement and CR LF.
#pragma once

#include "routeviewer/RouteText.h"

namespace route {

// Normalises file lines (already converted to UTF-8) one by one, in time
// linear in the text: each line is split once, and the normalised lines are
// gathered in one builder that makes the text at the end.
class RouteNormaliser {
public:
    void AddLine(StringValue* line);
    Text Finish() { return out_.Finish(); }

private:
    Text distance_;  // first field of the last distance line, as read
    orvane::TextBuilder out_;
};

enum class AnalysisOutcome { kDone, kNoFile, kNotOpened };

// Sees every line the analysis reads with its 1-based number in its file
// (for summaries): the file lines as they are (placed false), or in the
// simulator's layouts each statement kept as "distance,statement" (placed
// true), with the name of the included file it came from (nil for the route
// file).
struct LineObserver {
    void (*see)(void* context, StringValue* line, int32_t number, StringValue* file, bool placed) = nullptr;
    void* context = nullptr;
};

enum class RouteLayout : int32_t;

// Reads the route file (a FolderItem) in its encoding (RouteEncoding.h) and
// its layout (detected for kAuto, see RouteLayouts.h) and gives its
// normalised text in *result; on failure *result is left as it was.
AnalysisOutcome AnalyzeRouteFile(ObjectHeader* file, Text* result, const LineObserver& observer = LineObserver(),
                                 RouteLayout layout = RouteLayout(0));

// The converter from Shift_JIS to UTF-8, one reference.
Object ShiftJisToUtf8();

}  // namespace route
