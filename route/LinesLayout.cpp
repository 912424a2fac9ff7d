#include "route/LinesLayout.h"

#include "route/RouteKeywords.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

// Calls see(field) for every non-empty field behind the first "," of a file
// line (its statements), each taken once by its position, and yields to the
// event loop after every field.
template <class See>
void ForEachStatement(const TextView& line, See see) {
    for (int32_t start = line.Find(','); start >= 0;) {
        const int32_t next = line.Find(',', start + 1);
        const TextView field = line.Sub(start + 1, (next >= 0 ? next : line.Length()) - start - 1);
        if (!field.IsEmpty()) see(field);
        RuntimeBackgroundTask();
        start = next;
    }
}

}  // namespace

void RouteNormaliser::AddLine(StringValue* raw) {
    ++number_;
    lines_.Add(raw);
    const Text line = orvane::AsUtf8(raw);
    const TextView text(line);
    const int32_t comma = text.Find(',');
    const TextView first = comma >= 0 ? text.Before(comma) : text;
    double value;
    // Any other line continues the last distance. Its first field is joined
    // to the distance and drops out: the distance holds no comma, so what
    // lies behind the line's first comma is all that is kept either way.
    const bool distanceLine = ReadsAsNumber(first, &value);
    if (distanceLine) distance_ = first.ToText();
    const TextView distance(distance_);
    bool any = false;
    ForEachStatement(text, [&](const TextView& field) {
        out_.Add(distance, field, 0, number_, distanceLine && !any ? Statement::kDistanceLine : 0);
        any = true;
    });
    if (distanceLine && !any) out_.AddDistance(distance, number_);
}

void RouteNormaliser::Expect(const orvane::TextList& lines) {
    // A statement follows a comma.
    int32_t commas = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const TextView line(lines[i]);
        for (int32_t at = line.Find(','); at >= 0; at = line.Find(',', at + 1)) ++commas;
    }
    out_.Expect(commas);
}

void RouteNormaliser::Finish(RouteModel* model) { out_.Finish(model, &lines_, false); }

Text RouteNormaliser::Finish() {
    RouteModel model;
    Finish(&model);
    return Text::Borrow(model.NormalisedText());
}

}  // namespace route
