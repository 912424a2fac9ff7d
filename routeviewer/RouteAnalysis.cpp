#include "routeviewer/RouteAnalysis.h"

#include "routeviewer/RouteText.h"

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

namespace {

// The normalised text is written here and taken out as one string whenever
// the block fills: a view record laid out like every string (length byte,
// text, NUL) whose text is copied by StringMid3. The view is one byte longer
// than what is taken, so the copy is always a new record of its own and the
// view is never held by anybody.
constexpr int32_t kBlock = 65536;
uint8_t gBlock[kBlock + 4];
StringValue gBlockView;
bool gBlockInUse;

bool IsByteText(uint32_t encoding) { return encoding == kEncodingASCII || encoding == kEncodingUTF8; }

// The encoding RuntimeAddString gives to the join of texts in a and b.
uint32_t Joined(uint32_t a, uint32_t b) { return a == b ? a : kEncodingUTF8; }

bool AllDigits(const uint8_t* b, int32_t n) {
    if (n <= 0) return false;
    for (int32_t i = 0; i < n; ++i)
        if (b[i] < '0' || b[i] > '9') return false;
    return true;
}

}  // namespace

RouteNormaliser::RouteNormaliser() : owner_(!gBlockInUse) {
    if (owner_) gBlockInUse = true;
}

RouteNormaliser::~RouteNormaliser() {
    if (owner_) gBlockInUse = false;
}

bool RouteNormaliser::Put(const uint8_t* bytes, int32_t n, uint32_t encoding) {
    if (n <= 0) return true;
    if (!IsByteText(encoding) || n > kBlock) return false;
    if (used_ + n > kBlock) Flush();
    encoding_ = used_ ? Joined(encoding_, encoding) : encoding;
    uint8_t* to = gBlock + 1 + used_;
    for (int32_t i = 0; i < n; ++i) to[i] = bytes[i];
    used_ += n;
    return true;
}

void RouteNormaliser::Flush() {
    if (!used_) return;
    gBlock[1 + used_] = ' ';  // the byte the copy leaves out
    gBlock[2 + used_] = 0;
    const int32_t viewLength = used_ + 1;
    gBlock[0] = uint8_t(viewLength < 255 ? viewLength : 255);
    gBlockView.refCount = 1;
    gBlockView.text = gBlock;
    gBlockView.capacity = viewLength + 2;
    gBlockView.length = viewLength;
    gBlockView.encoding = encoding_;
    Text piece = Text::Adopt(StringMid3(&gBlockView, 1, used_));
    gBlockView.text = nullptr;
    gBlockView.length = 0;
    used_ = 0;
    out_.Append(piece.Get());
}

Text RouteNormaliser::Finish() {
    if (owner_) Flush();
    return out_.Finish();
}

void RouteNormaliser::AddStatement(StringValue* field) {
    if (owner_) Flush();  // keeps the order of what was written before
    out_.Append(distance_.Get());
    out_.Append(CommaText());
    out_.Append(field);
    out_.Append(EndOfLineText());
}

void RouteNormaliser::AddStatementBytes(const Text& line, int32_t from, int32_t n) {
    StringValue* d = distance_.Get();
    StringValue* l = line.Get();
    StringValue* comma = CommaText();
    StringValue* eol = EndOfLineText();
    // Only texts of one byte encoding go through the block; the distance is
    // checked first so that nothing is written when the statement cannot be.
    if (owner_ && (distance_.IsEmpty() || IsByteText(d->encoding)) && IsByteText(l->encoding) &&
        distance_.Length() + n + 3 <= kBlock) {
        if (used_ + distance_.Length() + n + 3 > kBlock) Flush();
        Put(distance_.Bytes(), distance_.Length(), distance_.IsEmpty() ? kEncodingASCII : d->encoding);
        Put(comma->text + 1, comma->length, comma->encoding);
        Put(line.Bytes() + from - 1, n, l->encoding);
        Put(eol->text + 1, eol->length, eol->encoding);
        return;
    }
    Text field = Text::Adopt(StringMid3(l, from, n));
    AddStatement(field.Get());
}

void RouteNormaliser::AddLine(StringValue* raw) {
    Text line = Text::Borrow(raw);
    const int32_t comma = FindByte(line, ',', 1);
    const int32_t firstLength = comma ? comma - 1 : line.Length();
    const bool byteText = raw && IsByteText(raw->encoding);
    if (byteText && AllDigits(line.Bytes(), firstLength)) {
        // A number of digits only is a distance: not 0, or it holds a "0".
        distance_ = Text::Adopt(comma ? StringMid3(line.Get(), 1, comma - 1) : StringMid2(line.Get(), 1));
    } else if (byteText && firstLength == 0) {
        // A continuation line with an empty first field: joining it to the
        // distance (which holds no comma) after trimming its left changes
        // nothing behind its first comma, which is all that is read below.
        if (!distance_.IsEmpty() && !IsByteText(distance_.Get()->encoding))
            line = Join(distance_.Get(), line.Get());
    } else {
        Text first = Text::Adopt(comma ? StringMid3(line.Get(), 1, comma - 1) : StringMid2(line.Get(), 1));
        // "0", "00" and "0.0" are distances too.
        if (StringVal(first.Get()) != 0 || StringInStrB(1, first.Get(), ZeroText()) != 0) {
            distance_ = first;
        } else {
            Text trimmed = Text::Adopt(runLTrim(line.Get()));
            line = Join(distance_.Get(), trimmed.Get());
        }
    }
    // Every field behind the first, each taken once by its position.
    int32_t start = FindByte(line, ',', 1);
    while (start) {
        const int32_t next = FindByte(line, ',', start + 1);
        const int32_t end = next ? next : line.Length() + 1;
        if (end > start + 1) AddStatementBytes(line, start + 1, end - start - 1);
        RuntimeBackgroundTask();
        start = next;
    }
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
