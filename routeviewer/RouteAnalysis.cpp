#include "routeviewer/RouteAnalysis.h"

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
    const Text line = AsByteText(raw);
    const TextView text(line);
    const int32_t comma = text.Find(',');
    const TextView first = comma >= 0 ? text.Before(comma) : text;
    double value;
    // Any other line continues the last distance. Its first field is joined
    // to the distance and drops out: the distance holds no comma, so what
    // lies behind the line's first comma is all that is kept either way.
    if (ReadsAsNumber(first, &value)) distance_ = first.ToText();
    const TextView distance(distance_), separator(CommaText()), eol(EndOfLineText());
    ForEachStatement(text, [&](const TextView& field) {
        out_.Add(distance);
        out_.Add(separator);
        out_.Add(field);
        out_.Add(eol);
    });
}

AnalysisOutcome AnalyzeRouteFile(ObjectHeader* file, Text* result, const LineObserver& observer) {
    Object converter = ShiftJisToUtf8();
    if (!file) return AnalysisOutcome::kNoFile;
    Object stream = Object::Adopt(FolderItemOpenTextFile(file));
    if (!stream) return AnalysisOutcome::kNotOpened;
    RouteNormaliser normaliser;
    int32_t number = 0;
    do {
        Text raw = Text::Adopt(TextInputStreamReadLine(stream.Get(), nullptr));
        Text line = Text::Adopt(textConverterConvert(converter.Get(), raw.Get()));
        normaliser.AddLine(line.Get());
        if (observer.see) observer.see(observer.context, line.Get(), ++number);
        RuntimeBackgroundTask();
    } while (!TextInputStreamEOF(stream.Get(), 0));
    TextInputStreamClose(stream.Get());
    *result = normaliser.Finish();
    return AnalysisOutcome::kDone;
}

}  // namespace route
