#include "routeviewer/RouteWalk.h"

#include "routeviewer/CurveRail.h"
#include "routeviewer/LabelWidths.h"
#include "routeviewer/MapMarks.h"
#include "routeviewer/MapShapes.h"
#include "routeviewer/RouteText.h"

namespace route {

namespace {

constexpr int32_t kLongestByteLine = 4096;  // longer lines are read through strings
uint8_t gLowered[kLongestByteLine];         // the line in hand, ASCII letters lower-cased

uint8_t AsciiLower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// The number StringVal reads from bytes that are optional blanks, an
// optional "-" and one to nine digits, and nothing else: such a number is
// exact in a double, whatever reads it. False for every other text.
bool ReadPlainInteger(const uint8_t* b, int32_t n, double* value) {
    int32_t i = 0;
    while (i < n && b[i] == ' ') ++i;
    const bool negative = i < n && b[i] == '-';
    if (negative) ++i;
    const int32_t digits = n - i;
    if (digits < 1 || digits > 9) return false;
    int32_t v = 0;
    for (; i < n; ++i) {
        if (b[i] < '0' || b[i] > '9') return false;
        v = v * 10 + (b[i] - '0');
    }
    *value = negative ? -double(v) : double(v);
    return true;
}

// One line of the normalised text, read where it lies in the text. What the
// walk asks of it (keywords in the lower-cased line, the arguments behind
// them, numbers) is answered from the bytes when the text is UTF-8 and the
// line is short: keywords are ASCII, the lower-casing of an ASCII line and
// the case-insensitive search of an ASCII keyword in UTF-8 text change or
// fold only the ASCII letters. Strings are made only for what the shapes
// keep (label texts) and for lines the bytes cannot answer exactly (any byte
// from 0x80 up is left to the runtime's lower-casing).
class LineText {
public:
    LineText(StringValue* data, int32_t from, int32_t length) : data_(data), from_(from), length_(length) {
        bytes_ = data ? data->text + from : nullptr;
        byBytes_ = data && data->encoding == kEncodingUTF8 && length <= kLongestByteLine;
        if (!byBytes_) {
            lowerText_ = Text::Adopt(StringLCase(Line()));
            return;
        }
        bool ascii = true;
        for (int32_t i = 0; i < length; ++i) {
            const uint8_t c = bytes_[i];
            if (c & 0x80) ascii = false;
            gLowered[i] = AsciiLower(c);
        }
        if (!ascii) {
            // The runtime lower-cases the other characters; its text answers
            // the keyword questions. The search in the line as read (the
            // fields behind a keyword) stays on the bytes.
            lowerText_ = Text::Adopt(StringLCase(Line()));
            lowerFromRuntime_ = true;
        }
    }

    // The line as a string (made on first use).
    StringValue* Line() {
        if (!lineMade_) {
            line_ = Text::Adopt(StringMid3(data_, from_, length_));
            lineMade_ = true;
        }
        return line_.Get();
    }

    // StringVal(StringNthField(line, ",", 1)), truncated into the 32-bit range.
    int32_t Distance() {
        int32_t end = 0;
        if (byBytes_) {
            while (end < length_ && bytes_[end] != ',') ++end;
            double v;
            if (end == 0) return 0;  // the empty text reads 0
            if (ReadPlainInteger(bytes_, end, &v)) return SaturatedInteger(v);
        }
        Text first = Text::Adopt(StringNthField(Line(), CommaText(), 1));
        return SaturatedInteger(StringVal(first.Get()));
    }

    // Whether the lower-cased line holds keyword.
    bool Has(StringValue* keyword) {
        if (!byBytes_ || lowerFromRuntime_) return Contains(lowerText_.Get(), keyword);
        return FindLowered(keyword, 0) >= 0;
    }

    // runTrim(KeywordArgument(lower-cased line, keyword)), and in *number,
    // when asked, ReadNumber of the untrimmed argument. The keyword must occur.
    Text TrimmedArgument(StringValue* keyword, double* number = nullptr) {
        if (!byBytes_ || lowerFromRuntime_) {
            Text argument = KeywordArgument(lowerText_.Get(), keyword);
            if (number) *number = NumberOf(argument);
            return Text::Adopt(runTrim(argument.Get()));
        }
        const int32_t l = keyword->length;
        const int32_t from = FindLowered(keyword, 0) + l;  // 0-based
        const int32_t next = FindLowered(keyword, from);
        int32_t end = next >= 0 ? next : length_;
        for (int32_t i = from; i < end; ++i)
            if (gLowered[i] == ',' || gLowered[i] == ';') {
                end = i;
                break;
            }
        if (number) {
            double v;
            // Digits, "-" and blanks are the same lowered or not.
            *number = ReadPlainInteger(gLowered + from, end - from, &v) ? v : ReadNumber(LoweredPiece(from, end - from).Get());
        }
        int32_t a = from, b = end;
        if (Trim(gLowered, &a, &b)) return LoweredPiece(a, b - a);
        Text argument = LoweredPiece(from, end - from);
        return Text::Adopt(runTrim(argument.Get()));
    }

    // ReadNumber of the text.
    static double NumberOf(const Text& t) {
        double v;
        if (!t.IsEmpty() && t.Get()->encoding == kEncodingUTF8 && ReadPlainInteger(t.Bytes(), t.Length(), &v)) return v;
        return ReadNumber(t.Get());
    }

    // NthFieldAfter(line, keyword, 1, trim).
    Text FieldAfter(StringValue* keyword, bool trim) {
        if (!byBytes_) return NthFieldAfter(Line(), keyword, 1, trim);
        int32_t from, end;
        if (!FieldRange(keyword, 1, &from, &end)) return Text();
        if (trim && Trim(bytes_, &from, &end)) return Piece(from, end - from);
        Text field = Piece(from, end - from);
        return trim ? Text::Adopt(runTrim(field.Get())) : field;
    }

    // NthFieldNumber(line, keyword, n).
    double FieldNumber(StringValue* keyword, int32_t n) {
        if (!byBytes_) return NthFieldNumber(Line(), keyword, n);
        int32_t from, end;
        if (!FieldRange(keyword, n, &from, &end) || end == from) return 0;
        double v;
        if (ReadPlainInteger(bytes_ + from, end - from, &v)) return v;
        return ReadNumber(Piece(from, end - from).Get());
    }

private:
    // Narrows [*from, *end) of b to what runTrim keeps of it, when the bytes
    // make that certain: spaces at either end come off, printable ASCII and
    // bytes of UTF-8 sequences stay. False when a control character (which
    // may count as blank) meets an end: runTrim decides then.
    static bool Trim(const uint8_t* b, int32_t* from, int32_t* end) {
        int32_t a = *from, z = *end;
        while (a < z && b[a] == ' ') ++a;
        while (z > a && b[z - 1] == ' ') --z;
        if (a < z && (b[a] < ' ' || b[z - 1] < ' ')) return false;
        *from = a;
        *end = z;
        return true;
    }

    // The first exact match of keyword in the lowered bytes at or after from
    // (0-based), or -1.
    int32_t FindLowered(StringValue* keyword, int32_t from) const {
        const uint8_t* k = keyword->text + 1;
        const int32_t m = keyword->length;
        for (int32_t i = from; i + m <= length_; ++i) {
            int32_t j = 0;
            while (j < m && gLowered[i + j] == k[j]) ++j;
            if (j == m) return i;
        }
        return -1;
    }

    // The n-th ";" field of StringNthField(line, keyword, 2): its bytes
    // [*from, *end); false when the field does not exist (nil).
    bool FieldRange(StringValue* keyword, int32_t n, int32_t* from, int32_t* end) const {
        // Keywords are lower-case ASCII: the case-insensitive search of the
        // runtime in UTF-8 text is the exact search in the lowered bytes.
        const int32_t at = FindLowered(keyword, 0);
        if (at < 0) return false;
        const int32_t start = at + keyword->length;
        const int32_t next = FindLowered(keyword, start);
        const int32_t stop = next >= 0 ? next : length_;
        if (stop <= start) return false;  // an empty field is nil, and so is every field of it
        int32_t f = start;
        for (int32_t k = 1; k < n; ++k) {
            while (f < stop && bytes_[f] != ';') ++f;
            if (f == stop) return false;
            ++f;
        }
        int32_t e = f;
        while (e < stop && bytes_[e] != ';') ++e;
        *from = f;
        *end = e;
        return true;
    }

    // Bytes [at, at + n) of the line as read.
    Text Piece(int32_t at, int32_t n) const { return Text::Adopt(n > 0 ? StringMid3(data_, from_ + at, n) : nullptr); }

    // The same bytes lower-cased as StringLCase gives them.
    Text LoweredPiece(int32_t at, int32_t n) const {
        Text piece = Piece(at, n);
        for (int32_t i = at; i < at + n; ++i)
            if (gLowered[i] != bytes_[i]) return Text::Adopt(StringLCase(piece.Get()));
        return piece;
    }

    StringValue* data_;
    int32_t from_, length_;  // 1-based position in data_, bytes
    const uint8_t* bytes_;
    bool byBytes_ = false;
    bool lowerFromRuntime_ = false;
    bool lineMade_ = false;
    Text line_, lowerText_;
};

class Walk {
public:
    Walk(const WalkInputs& in, ObjectHeader* group, ObjectHeader* rail, LabelWidths* widths)
        : in_(in), rail_(rail), marks_{group, in.measure, ScaleOfSlider(in.scaleValue), widths} {
        const double s = marks_.scale;
        startDistance_ = SaneNumber(StringVal(in.startDistanceText));
        CurveRailObject* r = AsRail(rail);
        r->radius = 99999999.0;
        r->endDirection = SaneNumber(StringVal(in.startDirectionText)) * kPi / 180;
        r->endX = in.startX / s;
        r->endY = in.startY / s;
        r->borderWidth = 1 / s;
    }

    void Line(LineText& line) {
        distance_ = line.Distance();
        if (double(distance_) < startDistance_)
            Skip(line);
        else
            Draw(line);
    }

private:
    double Since(int32_t from) const { return double(distance_) - double(from); }

    void Skip(LineText& line) {
        CurveRailObject* r = AsRail(rail_);
        if (line.Has(CurveKeyword())) {
            r->startDirection = r->endDirection;
            r->length = Since(segmentStart_);
            CurveRailCalculateVertex(rail_);
            r->radius = ReadNumber(line.FieldAfter(CurveKeyword(), true).Get());
            segmentStart_ = distance_;
            r->endX = in_.startX / marks_.scale;
            r->endY = in_.startY / marks_.scale;
        }
        if (line.Has(PitchKeyword())) {
            height_ = height_ + Since(gradientStart_) * gradient_ / 1000;
            gradientStart_ = distance_;
            line.TrimmedArgument(PitchKeyword(), &gradient_);
        }
    }

    void Close() {
        ChainRail(rail_);
        AsRail(rail_)->length = Since(segmentStart_);
        AppendRailCopy(marks_.group, rail_);
    }

    // A label text as the shapes keep it: one record for equal texts.
    StringValue* Shared(const Text& text) const {
        return marks_.widths ? marks_.widths->Shared(text.Get()) : text.Get();
    }


    void Draw(LineText& line) {
        CurveRailObject* r = AsRail(rail_);
        if (double(segmentStart_) < startDistance_) segmentStart_ = SaturatedInteger(startDistance_);
        if (in_.limit && line.Has(LimitKeyword())) {
            Close();
            Text text = line.FieldAfter(LimitKeyword(), true);
            AddLimitMark(marks_, rail_, Shared(text));
            segmentStart_ = distance_;
        }
        if (line.Has(CurveKeyword())) {
            Text text = line.TrimmedArgument(CurveKeyword());
            Close();
            r->radius = LineText::NumberOf(text);
            if (in_.curve) AddCurveMark(marks_, rail_, Shared(text));
            segmentStart_ = distance_;
        }
        if (in_.pitch && line.Has(PitchKeyword())) {
            double gradient = 0;
            Text text = line.TrimmedArgument(PitchKeyword(), &gradient);
            Close();
            height_ = height_ + Since(gradientStart_) * gradient_ / 1000;
            AddGradientMark(marks_, rail_, Shared(text), height_);
            segmentStart_ = distance_;
            gradientStart_ = distance_;
            gradient_ = gradient;
        }
        if (in_.sta && line.Has(StaKeyword())) {
            Close();
            Text name = line.FieldAfter(StaKeyword(), true);
            AddStationMark(marks_, rail_, Shared(name), distance_);
            segmentStart_ = distance_;
        }
        if (in_.freeObj && line.Has(FreeObjKeyword())) {
            r->length = Since(segmentStart_);
            DrawFreeObjAt(marks_, line.FieldNumber(FreeObjKeyword(), 3), rail_);
            segmentStart_ = distance_;
        }
        RuntimeBackgroundTask();
    }

    const WalkInputs& in_;
    ObjectHeader* rail_;
    MarkTarget marks_;
    double startDistance_ = 0;
    int32_t distance_ = 0;
    int32_t segmentStart_ = 0;
    int32_t gradientStart_ = 0;
    double height_ = 0;
    double gradient_ = 0;
};

// The 1-based position of the first CR LF at or after from; 0 for none.
int32_t FindLineEnd(const uint8_t* bytes, int32_t length, int32_t from) {
    for (int32_t i = from; i < length; ++i)
        if (bytes[i - 1] == '\r' && bytes[i] == '\n') return i;
    return 0;
}

}  // namespace

double ScaleOfSlider(int32_t value) { return RuntimePow(10, double(value) / 100); }

Object DrawRoute(StringValue* routeData, const WalkInputs& in) {
    Object group = NewGroup();
    Object rail = NewCurveRail();
    if (!group || !rail) return Object();
    LabelWidths widths(in.measure);
    Walk walk(in, group.Get(), rail.Get(), &widths);
    Text data = Text::Borrow(routeData);
    const uint8_t* bytes = data.Bytes();
    const int32_t length = data.Length();
    // Lines by position: the text before the next CR LF, then the rest.
    int32_t pos = 1;
    int32_t end = FindLineEnd(bytes, length, pos);
    for (;;) {
        const int32_t lineLength = (end ? end : length + 1) - pos;
        {
            LineText line(data.Get(), pos, lineLength > 0 ? lineLength : 0);
            walk.Line(line);
        }
        if (end) pos = end + 2;
        GrowGeometrically(group.Get());
        // Both phases end when no line is left.
        end = FindLineEnd(bytes, length, pos);
        if (!end) break;
    }
    SetDouble(group.Get(), orvane::shape::kScaleAt, ScaleOfSlider(in.scaleValue));
    return group;
}

}  // namespace route
