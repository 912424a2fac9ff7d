/*
 * Gathers statement texts with their positions in file order, then sorts them by position and
 * passes them to a RouteModelBuilder as position text, statement text, file and line.
 */
#include "route/PlacedStatements.h"

#include "route/PositionSort.h"

namespace route {

// When the text list refuses the statement, nothing is placed; otherwise the index Count() - 1
// ties the entry to the text just added.
void PlacedStatements::Add(double position, const Text& statement, int32_t line, int32_t file) {
    if (!texts_.Add(statement.Get())) return;
    placed_.Add(Placed{position, texts_.Count() - 1, line, file});
}

// The builder is sized for all statements before the files are added. Each position becomes text
// through StringStr, and RuntimeBackgroundTask is called once per statement.
void PlacedStatements::Finish(const orvane::TextList& files, RouteModel* model, const orvane::TextList* filesRead) {
    SortByPosition(&placed_);
    RouteModelBuilder out;
    out.Expect(placed_.Count());
    for (int32_t i = 0; i < files.Count(); ++i) out.AddFile(files[i]);
    for (int32_t i = 0; filesRead && i < filesRead->Count(); ++i) out.AddFileRead((*filesRead)[i]);
    for (int32_t i = 0; i < placed_.Count(); ++i) {
        const Placed& p = placed_[i];
        const Text position = Text::Adopt(StringStr(p.position));
        out.Add(TextView(position), TextView(texts_[p.statement]), p.file, p.line, 0);
        RuntimeBackgroundTask();
    }
    out.Finish(model, nullptr, true);
}

}  // namespace route
