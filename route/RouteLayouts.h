// The layouts route files are written in, each read into the normalised
// text the walk takes (one "distance,statement" line per statement):
//   - lines: every line "distance,statement,statement..." (RouteNormaliser);
//   - csv: the simulator's own layout: a position is an expression of its
//     own, on its line or among the statements; "With Track" gives the
//     statements that begin with "." their prefix; ";" begins a comment
//     expression; $Include reads further files, $Chr(n) stands for a
//     character; the Track statements are kept, ordered by position;
//   - rw: the [Railway] section's "position @Command(arguments)" lines;
//   - map: the newer map grammar ("<name> Map 2.xx" on the first line):
//     statements "Element[key].Function(args);" at distances set by
//     expressions, with variables, includes and station lists (MapLayout.h);
//     a scenario file ("<name> Scenario ...") opens the map its Route names.
#pragma once

#include "route/RouteModel.h"

namespace route {

enum class RouteLayout : int32_t { kAuto, kLines, kCsv, kRw, kMap };

// The layout a file holds: map for a first line "<name> Map <version>" or
// "<name> Scenario <version>", rw for a name ending in ".rw" or a
// "[Railway]" line, csv for a line that begins with "." or is "With <name>",
// else lines.
RouteLayout DetectLayout(StringValue* fileName, const orvane::TextList& lines);

// Reads a file that $Include names (relative to the route's folder): its
// converted lines; false when it cannot be read. Its full path, when path is
// given, goes in the model's FilesRead.
struct IncludeReader {
    bool (*read)(void* context, StringValue* name, orvane::TextList* lines) = nullptr;
    void* context = nullptr;
    Text (*path)(void* context, StringValue* name) = nullptr;
};

// The model of the file's lines in the csv or rw layout: the statements
// kept, ordered by their positions, each with the number of the line it
// came from and the included file it is in.
void ReadCsvLayout(const orvane::TextList& lines, const IncludeReader& includes, RouteModel* model);
void ReadRwLayout(const orvane::TextList& lines, RouteModel* model);

}  // namespace route
