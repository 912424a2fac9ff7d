/*
 * Reads a route file's lines and builds its model in one of three layouts: csv, whose $Include
 * files are read from the route's folder; rw; or distance lines passed through RouteNormaliser.
 * The normaliser is told of all the lines through Expect, then given each line in order through
 * AddLine, then finished once. distance_ and number_ carry over from one line to the next.
 */
#include "routeviewer/RouteAnalysis.h"

#include "orvane/literal.h"
#include "routeviewer/RouteEncoding.h"
#include "routeviewer/RouteLayouts.h"

namespace route {

namespace {

constexpr int32_t kShiftJisBase = 0x0A01;
constexpr int32_t kUnicodeBase = 0x0100;
constexpr int32_t kUtf8Format = 2;

}  // namespace

Object ShiftJisToUtf8() {
    Object from = Object::Adopt(getTextEncoding(kShiftJisBase, 0, 0));
    Object to = Object::Adopt(getTextEncoding(kUnicodeBase, 0, kUtf8Format));
    return Object::Adopt(getTextConverter(from.Get(), to.Get()));
}

void RouteNormaliser::AddLine(StringValue* raw) {
    ++number_;
    lines_.Add(raw);
    const Text line = AsByteText(raw);
    const TextView text(line);
    const int32_t comma = text.Find(',');
    const TextView first = comma >= 0 ? text.Before(comma) : text;
    double value;
    // Any other line continues the last distance. Its first field is joined
    // to the distance and drops out: the distance holds no comma, so what
    // lies behind the line's first comma is all that is kept either way.
    const bool distanceLine = ReadsAsNumber(first, &value);
    // Only a distance line moves the distance: after "120,a", a line "x,b" puts b at 120.
    if (distanceLine) distance_ = first.ToText();
    const TextView distance(distance_);
    bool any = false;
    ForEachStatement(text, [&](const TextView& field) {
        // Only the first statement of a distance line is flagged as its distance line.
        out_.Add(distance, field, 0, number_, distanceLine && !any ? Statement::kDistanceLine : 0);
        any = true;
    });
    // A bare distance such as "250" has no statements but still marks distance 250.
    if (distanceLine && !any) out_.AddDistance(distance, number_);
}

void RouteNormaliser::Expect(const orvane::TextList& lines) {
    // A statement follows a comma.
    int32_t commas = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const TextView line(lines[i]);
        // Every comma counts, whatever kind of line holds it: "0,a,b" counts 2.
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

namespace {

// Files named by $Include, beside the route file.
struct BesideTheRoute {
    Text folder;  // the route's folder with its trailing backslash

    static bool Read(void* context, StringValue* name, orvane::TextList* lines) {
        const BesideTheRoute* self = static_cast<const BesideTheRoute*>(context);
        const Text path = Join(self->folder.Get(), name);
        Object file = Object::Adopt(RuntimeGetFolderItem(path.Get()));
        // A name that gives no folder item, or one whose lines cannot be read, reads as false.
        return file && ReadRouteLines(file.Get(), lines);
    }
};

Text FolderOf(ObjectHeader* file) {
    const Text path = Text::Adopt(fileAbsolutePathGetter(file, 0));
    const TextView p(path);
    int32_t slash = -1;
    // The last separator of either kind wins: "C:\r\x\a.csv" keeps "C:\r\x\". With none, slash
    // stays -1 and the folder is empty.
    for (int32_t i = 0; i < p.Length(); ++i)
        if (p[i] == '\\' || p[i] == '/') slash = i;
    return p.Before(slash + 1).ToText();
}

}  // namespace

AnalysisOutcome ReadRoute(ObjectHeader* file, RouteModel* model, RouteLayout layout) {
    // Both failures return before the model is touched.
    if (!file) return AnalysisOutcome::kNoFile;
    orvane::TextList lines;
    if (!ReadRouteLines(file, &lines)) return AnalysisOutcome::kNotOpened;
    if (layout == RouteLayout::kAuto) {
        const Text name = Text::Adopt(fileAbsolutePathGetter(file, 0));
        layout = DetectLayout(name.Get(), lines);
    }
    if (layout == RouteLayout::kCsv) {
        // beside lives on this frame and includes points to it; both are used only during
        // ReadCsvLayout.
        BesideTheRoute beside{FolderOf(file)};
        IncludeReader includes;
        includes.read = &BesideTheRoute::Read;
        includes.context = &beside;
        ReadCsvLayout(lines, includes, model);
    } else if (layout == RouteLayout::kRw) {
        ReadRwLayout(lines, model);
    } else {
        RouteNormaliser normaliser;
        normaliser.Expect(lines);
        for (int32_t i = 0; i < lines.Count(); ++i) {
            normaliser.AddLine(lines[i]);
            // Lets the runtime run its background work between the lines of a long file.
            RuntimeBackgroundTask();
        }
        normaliser.Finish(model);
    }
    return AnalysisOutcome::kDone;
}

}  // namespace route
