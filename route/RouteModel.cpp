/*
 * Builds the route model and answers its span queries. RouteModelBuilder takes statements one at a
 * time from a layout reader: AddLineText appends each as a "distance,statement" line ending in CR
 * LF, Add reads its distance (caching the last one), and the nested Reader reads its keywords and
 * arguments, while AddGiven and Give take a grammar's own arguments. Spans point into the
 * normalised text when at is 0 or more, or into the side text beside_ at ~at, and View resolves
 * both. Finish moves everything the builder holds into a RouteModel; ModelOfRouteData builds from
 * an already normalised text, and its spans point into that text.
 */
#include "route/RouteModel.h"

#include "route/RouteLine.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

// The span beside the text at `at` (~at keeps it apart from the text's own).
TextSpan Beside(int32_t at, int32_t length) { return TextSpan{~at, length}; }

template <class T>
void Trade(T& a, T& b) {
    T t = static_cast<T&&>(a);
    a = static_cast<T&&>(b);
    b = static_cast<T&&>(t);
}

}  // namespace

TextView RouteModel::View(const TextSpan& span) const {
    // A span of length 0 or less is empty wherever at points, so the default TextSpan is nothing.
    // Beside(5, 3) is {-6, 3} and reads bytes 5 to 7 of beside_.
    if (span.length <= 0) return TextView();
    if (span.at >= 0) return TextView(text_.Bytes() + span.at, span.length, text_.Encoding());
    return TextView(beside_.Bytes() + ~span.at, span.length, besideEncoding_);
}

TextView RouteModel::StatementText(const Statement& s) const {
    if (s.flags & Statement::kNoStatement) return TextView();
    const TextView line = View(s.line);
    const int32_t comma = line.Find(',');
    return comma >= 0 ? line.From(comma + 1) : TextView();
}

TextView RouteModel::DistanceText(const Statement& s) const {
    const TextView line = View(s.line);
    const int32_t comma = line.Find(',');
    // A distance line on its own is kept beside without a comma, so its whole span is the
    // distance.
    return comma >= 0 ? line.Before(comma) : line;
}

void RouteModel::Swap(RouteModel& other) {
    Trade(text_, other.text_);
    Trade(beside_, other.beside_);
    Trade(besideEncoding_, other.besideEncoding_);
    statements_.Swap(other.statements_);
    arguments_.Swap(other.arguments_);
    eases_.Swap(other.eases_);
    problems_.Swap(other.problems_);
    problemLines_.Swap(other.problemLines_);
    Trade(mapGrammar_, other.mapGrammar_);
    files_.Swap(other.files_);
    lines_.Swap(other.lines_);
    filesRead_.Swap(other.filesRead_);
    Trade(title_, other.title_);
    Trade(placed_, other.placed_);
}

namespace {

// Whether the text holds a keyword (ASCII letters folded).
bool HoldsKeyword(const TextView& v) {
    StringValue* const keywords[] = {CurveKeyword(), PitchKeyword(), LimitKeyword(), StaKeyword(), FreeObjKeyword()};
    if (v.Find('.') < 0) return false;
    for (StringValue* k : keywords)
        if (v.FindCaseless(TextView(k)) >= 0) return true;
    return false;
}

}  // namespace

// Reads a statement's keywords and arguments from the bytes of its line
// (or of the part of it that can hold them), which go into the text at `at`.
class RouteModelBuilder::Reader {
public:
    Reader(const TextView& bytes, int32_t at, RouteModelBuilder* out) : bytes_(bytes), at_(at), out_(out) {}

    // The statement's kinds and its arguments, in the order of the kinds' bits.
    void Read(Statement* s) {
        // Set before any argument is added, so a statement with no kinds still points at the end
        // of the argument list.
        s->arguments = out_->arguments_.Count();
        // Every keyword begins with ".".
        if (bytes_.Find('.') < 0) return;
        const RouteLine r(bytes_);
        if (r.Has(CurveKeyword())) {
            Text lowered, trimmed;
            const TextView radius = orvane::TrimmedView(r.Argument(CurveKeyword(), &lowered), &trimmed);
            Add(s, kCurveStatement, Keep(radius), ReadSaneNumber(radius));
        }
        if (r.Has(PitchKeyword())) {
            Text lowered;
            const TextView gradient = r.Argument(PitchKeyword(), &lowered);
            Add(s, kPitchStatement, Keep(gradient), ReadSaneNumber(gradient));
        }
        if (r.Has(LimitKeyword())) Add(s, kLimitStatement, TrimmedField(r, LimitKeyword(), 1), 0);
        if (r.Has(StaKeyword())) Add(s, kStaStatement, TrimmedField(r, StaKeyword(), 1), 0);
        if (r.Has(FreeObjKeyword())) {
            TextView offset;
            const bool given = r.FieldAfter(FreeObjKeyword(), 3, &offset);
            // A missing or empty third field gives an offset of 0 rather than a read number.
            Add(s, kFreeObjStatement, given ? Keep(offset) : TextSpan(),
                given && !offset.IsEmpty() ? ReadSaneNumber(offset) : 0);
        }
    }

private:
    // A kind is held only with its argument: ArgumentOf counts on it.
    void Add(Statement* s, StatementKind kind, const TextSpan& text, double number) {
        // The bit is set only when the argument was stored, so the count of lower bits that
        // ArgumentOf takes keeps landing on the right entry.
        if (out_->arguments_.Add(Argument{text, number})) s->kinds |= kind;
    }

    // The span of bytes that lie in the line, else of a copy beside the text.
    TextSpan Keep(const TextView& v) {
        if (v.IsEmpty()) return TextSpan();
        const uint8_t* b = v.Bytes();
        // A piece still inside the given bytes maps to the text at at_ plus its offset; a lowered
        // or trimmed copy lies elsewhere and goes into beside_.
        if (b >= bytes_.Bytes() && b + v.Length() <= bytes_.Bytes() + bytes_.Length())
            return TextSpan{at_ + int32_t(b - bytes_.Bytes()), v.Length()};
        const TextSpan kept = Beside(out_->beside_.Length(), v.Length());
        out_->beside_.Add(v);
        return kept;
    }

    TextSpan TrimmedField(const RouteLine& r, StringValue* keyword, int32_t n) {
        TextView field;
        if (!r.FieldAfter(keyword, n, &field)) return TextSpan();
        Text trimmed;
        return Keep(orvane::TrimmedView(field, &trimmed));
    }

    const TextView bytes_;
    const int32_t at_;
    RouteModelBuilder* out_;
};

TextSpan RouteModelBuilder::AddLineText(const TextView& distanceText, const TextView& statement) {
    TextSpan line;
    line.at = text_.Length();
    text_.Add(distanceText);
    text_.Add(TextView(CommaText()));
    text_.Add(statement);
    // The span stops before CR LF, so View of the line never holds the line end.
    line.length = text_.Length() - line.at;
    text_.Add(TextView(EndOfLineText()));
    return line;
}

void RouteModelBuilder::Add(const TextView& distanceText, const TextView& statement, int32_t file, int32_t number,
                            uint8_t flags) {
    Statement s;
    s.line = AddLineText(distanceText, statement);
    // Statements of one distance share it: it is read once.
    if (!SameAsLastDistance(distanceText)) {
        lastRead_ = orvane::ReadNumber(distanceText);
        lastHoldsKeyword_ = HoldsKeyword(distanceText);
        // A distance longer than kKeptDistance bytes leaves the length at -1, which no text's
        // length matches, so the next Add reads it again.
        const bool kept = distanceText.Length() <= kKeptDistance;
        lastDistanceLength_ = kept ? distanceText.Length() : -1;
        for (int32_t i = 0; kept && i < distanceText.Length(); ++i) lastDistance_[i] = distanceText[i];
    }
    s.read = lastRead_;
    s.distance = SaturatedInteger(s.read);
    s.file = uint16_t(file);
    s.number = number;
    s.flags = flags;
    if (lastHoldsKeyword_) {
        // The keywords are looked for in the whole line, the distance too.
        orvane::TextBuilder whole;
        whole.Add(distanceText);
        whole.Add(TextView(CommaText()));
        whole.Add(statement);
        const Text line = whole.Finish();
        // The copy holds the same bytes as the text at s.line.at, because AddLineText appended the
        // distance, the comma and the statement in this order; Keep's offsets therefore land in
        // the text.
        Reader(TextView(line), s.line.at, this).Read(&s);
    } else {
        // Only the statement is searched, and its offsets start past the distance and the comma: a
        // distance "100" at 40 puts the statement at 44.
        Reader(statement, s.line.at + distanceText.Length() + 1, this).Read(&s);
    }
    statements_.Add(s);
}

bool RouteModelBuilder::SameAsLastDistance(const TextView& distanceText) const {
    if (distanceText.Length() != lastDistanceLength_) return false;
    for (int32_t i = 0; i < lastDistanceLength_; ++i)
        if (distanceText[i] != lastDistance_[i]) return false;
    return true;
}

void RouteModelBuilder::AddGiven(const TextView& distanceText, double distance, const TextView& statement, int32_t file,
                                  int32_t number, uint8_t flags) {
    Statement s;
    s.line = AddLineText(distanceText, statement);
    s.read = distance;
    s.distance = SaturatedInteger(distance);
    s.file = uint16_t(file);
    s.number = number;
    s.flags = flags;
    // No keyword is read here: the arguments start at the current end, and Give adds them to this
    // last statement.
    s.arguments = arguments_.Count();
    statements_.Add(s);
}

void RouteModelBuilder::Give(StatementKind kind, const TextView& text, double number) {
    // Without a statement there is nothing to attach to, so the argument is dropped; otherwise it
    // joins the last statement, so Give must follow its AddGiven in the kinds' bit order.
    if (statements_.Count() == 0) return;
    Statement& s = statements_[statements_.Count() - 1];
    TextSpan span;
    if (!text.IsEmpty()) {
        span = Beside(beside_.Length(), text.Length());
        beside_.Add(text);
    }
    if (arguments_.Add(Argument{span, number})) s.kinds |= kind;
}

void RouteModelBuilder::GiveEase(const Ease& ease) {
    if (!eases_.Add(ease)) return;
    // The ease's index in eases_ becomes the argument's number, which EaseOf reads back.
    Give(kEaseStatement, TextView(), double(eases_.Count() - 1));
}

void RouteModelBuilder::AddProblem(const RouteModel::Problem& problem, const TextView& line) {
    const Text text = line.ToText();
    // Both lists keep the same count.
    if (problems_.Add(problem) && !problemLines_.Add(text.Get())) problems_.Resize(problems_.Count() - 1);
}

void RouteModelBuilder::AddDistance(const TextView& distanceText, int32_t number) {
    Statement s;
    // The distance text goes beside, not into the normalised text, so the walk's text holds no
    // line for it; kinds stay 0.
    s.line = Beside(beside_.Length(), distanceText.Length());
    beside_.Add(distanceText);
    s.number = number;
    s.flags = Statement::kDistanceLine | Statement::kNoStatement;
    s.read = orvane::ReadNumber(distanceText);
    s.distance = SaturatedInteger(s.read);
    s.arguments = arguments_.Count();
    statements_.Add(s);
}

void RouteModelBuilder::AddLine(const TextView& line) {
    Statement s;
    if (given_.IsEmpty()) {
        s.line.at = text_.Length();
        text_.Add(line);
        text_.Add(TextView(EndOfLineText()));
    } else {
        // With a given text, the line is already in it: its span is its offset there and nothing
        // is copied.
        s.line.at = int32_t(line.Bytes() - given_.Bytes());
    }
    s.line.length = line.Length();
    // The distance is the line's first "," field, read again for every line, with no cache as in
    // Add.
    s.read = orvane::ReadNumber(line.Field(',', 1));
    s.distance = SaturatedInteger(s.read);
    Reader(line, s.line.at, this).Read(&s);
    statements_.Add(s);
}

void RouteModelBuilder::Expect(int32_t statements) {
    // Most statements hold one keyword.
    statements_.Reserve(statements_.Count() + statements);
    arguments_.Reserve(arguments_.Count() + statements);
}

void RouteModelBuilder::Finish(RouteModel* model, orvane::TextList* lines, bool placed) {
    RouteModel made;
    // A given text becomes the model's text unchanged, and text_ stays empty.
    made.text_ = given_.IsEmpty() ? text_.Finish() : static_cast<Text&&>(given_);
    made.beside_ = beside_.Finish();
    // Bytes beside the text are of the same lines, and read as the text is
    // (UTF-8 where either is).
    const uint32_t a = made.text_.Encoding(), b = made.beside_.Encoding();
    made.besideEncoding_ = a == kEncodingUTF8 || b == kEncodingUTF8 ? kEncodingUTF8 : kEncodingASCII;
    made.statements_.Swap(statements_);
    made.arguments_.Swap(arguments_);
    made.eases_.Swap(eases_);
    made.problems_.Swap(problems_);
    made.problemLines_.Swap(problemLines_);
    made.files_.Swap(files_);
    made.filesRead_.Swap(filesRead_);
    made.title_ = static_cast<Text&&>(title_);
    // The caller's list is left empty after the swap.
    if (lines) made.lines_.Swap(*lines);
    made.placed_ = placed;
    made.mapGrammar_ = mapGrammar_;
    // What model held before ends up in made and is released along with it.
    model->Swap(made);
}

void ModelOfRouteData(StringValue* routeData, RouteModel* model) {
    RouteModelBuilder builder;
    // The lines lie in the text: the model keeps it as it is. An empty text
    // holds nothing to walk.
    builder.given_ = orvane::AsUtf8(routeData);
    // ForEachRouteLine would visit one empty line of an empty text, which would make one
    // statement.
    if (!builder.given_.IsEmpty()) {
        ForEachRouteLine(TextView(builder.given_), [&](const TextView& line) {
            builder.AddLine(line);
            return true;
        });
    }
    builder.Finish(model, nullptr, false);
}

}  // namespace route
