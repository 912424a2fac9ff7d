#include "orvane/literal.h"
#include "route/PlacedStatements.h"
#include "route/RouteLayouts.h"

namespace route {

namespace {

using orvane::TextBuilder;

constexpr int32_t kDeepestInclude = 8;  // a file that includes itself ends here
// What $Include reads for one route in all: a file that includes itself (or
// another) several times multiplies what is read at every level, eight
// levels deep, so without a bound a file of 4 KB would never end. An include
// that goes beyond either bound is left out: 1024 files, or 4 MB of text
// (as long as a long route file; the statements of much more would not fit
// in memory).
constexpr int32_t kMostIncludedFiles = 1024;
constexpr int32_t kMostIncludedBytes = 4 << 20;

// The statement of an expression in the Track namespace, or nil: a call
// form "Track.Curve(600;0)" is written "Track.Curve 600;0", the form the
// walk reads.
Text TrackStatement(const TextView& statement) {
    const int32_t dot = statement.Find('.');
    if (dot < 0 || !orvane::SameCaseless(orvane::WithoutBlanks(statement.Before(dot)), TextView(ORVANE_TEXT("Track")))) return Text();
    int32_t name = dot + 1;
    while (name < statement.Length() && orvane::IsAsciiLetterOrDigit(statement[name])) ++name;
    if (name < statement.Length() && statement[name] == '(' &&
        orvane::ClosingParenthesis(statement, name) == statement.Length() - 1) {
        TextBuilder call;
        call.Add(statement.Before(name));
        call.Add(TextView(ORVANE_TEXT(" ")));
        call.Add(statement.Sub(name + 1, statement.Length() - name - 2));
        return call.Finish();
    }
    return statement.ToText();
}

// The expression with every $Chr(n) replaced by its character.
Text WithCharacters(const TextView& e) {
    const TextView chr(ORVANE_TEXT("$chr("));
    int32_t at = e.FindCaseless(chr);
    if (at < 0) return e.ToText();
    TextBuilder out;
    int32_t done = 0;
    while (at >= 0) {
        const int32_t close = e.Find(')', at);
        if (close < 0) break;
        const TextView digits = e.Sub(at + chr.Length(), close - at - chr.Length());
        const double n = orvane::ReadNumber(digits);
        if (!orvane::IsDecimal(orvane::WithoutBlanks(digits)) || n < 1 || n > 127) {
            at = e.FindCaseless(chr, at + 1);
            continue;
        }
        out.Add(e.Sub(done, at - done));
        const uint8_t c = uint8_t(n);
        out.Add(TextView(&c, 1, kEncodingASCII));
        done = close + 1;
        at = e.FindCaseless(chr, done);
    }
    out.Add(e.From(done));
    return out.Finish();
}

class CsvReader {
public:
    explicit CsvReader(const IncludeReader& includes) : includes_(includes) {}

    void ReadLines(const orvane::TextList& lines, double offset, int32_t file, int32_t depth) {
        for (int32_t n = 0; n < lines.Count(); ++n) {
            const Text bytes = orvane::AsUtf8(lines[n]);
            const TextView line(bytes);
            for (int32_t start = 0;;) {
                const int32_t comma = line.Find(',', start);
                const int32_t end = comma >= 0 ? comma : line.Length();
                Expression(orvane::WithoutBlanks(line.Sub(start, end - start)), n + 1, offset, file, depth);
                if (comma < 0) break;
                start = comma + 1;
            }
            RuntimeBackgroundTask();
        }
    }

    void Finish(RouteModel* model) { placed_.Finish(files_, model, &filesRead_); }

private:
    // The full path of an included file read, once however often it is
    // included.
    void NoteFileRead(StringValue* name) {
        if (!includes_.path) return;
        const Text path = includes_.path(includes_.context, name);
        if (path.IsEmpty()) return;
        for (int32_t i = 0; i < filesRead_.Count(); ++i)
            if (RuntimeStringCompare(filesRead_[i], path.Get()) == 0) return;
        filesRead_.Add(path.Get());
    }

    void Expression(const TextView& raw, int32_t line, double offset, int32_t file, int32_t depth) {
        const Text replaced = WithCharacters(raw);
        const TextView e = orvane::WithoutBlanks(TextView(replaced));
        if (e.IsEmpty() || e[0] == ';') return;
        if (orvane::StartsCaseless(e, TextView(ORVANE_TEXT("$include(")))) {
            Include(e, offset, depth);
            return;
        }
        if (orvane::IsDecimal(e)) {
            position_ = orvane::ReadNumber(e) + offset;
            return;
        }
        const TextView with(ORVANE_TEXT("with"));
        if (orvane::StartsCaseless(e, with) && e.Length() > with.Length() && orvane::IsBlank(e[with.Length()])) {
            prefix_ = orvane::WithoutBlanks(e.From(with.Length())).ToText();
            return;
        }
        Text statement;
        if (e[0] == '.') {
            TextBuilder full;
            full.Add(prefix_);
            full.Add(e);
            statement = full.Finish();
        } else {
            statement = e.ToText();
        }
        const Text kept = TrackStatement(TextView(statement));
        if (!kept.IsEmpty()) placed_.Add(position_, kept, line, file);
    }

    // $Include(file[:offset][; weight; file; weight ...]): the first file,
    // read in place.
    void Include(const TextView& e, double offset, int32_t depth) {
        const int32_t open = e.Find('(');
        const int32_t close = orvane::ClosingParenthesis(e, open);
        if (close < 0 || depth >= kDeepestInclude || !includes_.read) return;
        TextView name = orvane::WithoutBlanks(e.Sub(open + 1, close - open - 1).Field(';', 1));
        double more = 0;
        for (int32_t colon = name.Length() - 1; colon > 0; --colon) {
            if (name[colon] != ':') continue;
            const TextView number = orvane::WithoutBlanks(name.From(colon + 1));
            if (orvane::IsDecimal(number)) {
                more = orvane::ReadNumber(number);
                name = orvane::WithoutBlanks(name.Before(colon));
            }
            break;
        }
        const Text file = name.ToText();
        orvane::TextList lines;
        if (file.IsEmpty() || files_.Count() >= kMostIncludedFiles) return;
        if (!includes_.read(includes_.context, file.Get(), &lines)) return;
        NoteFileRead(file.Get());
        int64_t bytes = 0;
        for (int32_t i = 0; i < lines.Count() && bytes <= kMostIncludedBytes; ++i) bytes += (lines[i] ? lines[i]->length : 0) + 1;
        if (bytes > kMostIncludedBytes - includedBytes_ || !files_.Add(file.Get())) return;
        includedBytes_ += int32_t(bytes);
        ReadLines(lines, offset + more, files_.Count(), depth + 1);
    }

    const IncludeReader& includes_;
    double position_ = 0;
    Text prefix_;
    orvane::TextList files_;  // the included files by number, from 1
    orvane::TextList filesRead_;  // their full paths, each once
    int32_t includedBytes_ = 0;  // the text of those files, a line end counted as one byte
    PlacedStatements placed_;
};

}  // namespace

void ReadCsvLayout(const orvane::TextList& lines, const IncludeReader& includes, RouteModel* model) {
    CsvReader reader(includes);
    reader.ReadLines(lines, 0, 0, 0);
    reader.Finish(model);
}

}  // namespace route
