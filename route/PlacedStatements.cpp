#include "route/PlacedStatements.h"

namespace route {

void PlacedStatements::Add(double position, const Text& statement, int32_t line, int32_t file) {
    if (!texts_.Add(statement.Get())) return;
    placed_.Add(Placed{position, texts_.Count() - 1, line, file});
}

void PlacedStatements::Finish(const orvane::TextList& files, RouteModel* model, const orvane::TextList* filesRead) {
    SortByPosition();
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

void PlacedStatements::SortByPosition() {
    const int32_t n = placed_.Count();
    bool ordered = true;
    for (int32_t i = 1; i < n && ordered; ++i) ordered = placed_[i - 1].position <= placed_[i].position;
    if (ordered) return;
    orvane::Memory<Placed> spare(n);
    if (!spare) return;
    Placed* from = placed_.Get();
    Placed* to = spare.Get();
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t lo = 0; lo < n; lo += 2 * width) {
            const int32_t mid = lo + width < n ? lo + width : n, hi = lo + 2 * width < n ? lo + 2 * width : n;
            int32_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) to[k++] = from[b].position < from[a].position ? from[b++] : from[a++];
            while (a < mid) to[k++] = from[a++];
            while (b < hi) to[k++] = from[b++];
        }
        Placed* t = from;
        from = to;
        to = t;
    }
    if (from != placed_.Get())
        for (int32_t i = 0; i < n; ++i) placed_[i] = from[i];
}

}  // namespace route
