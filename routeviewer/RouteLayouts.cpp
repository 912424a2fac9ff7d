#include "routeviewer/RouteLayouts.h"

#include "orvane/literal.h"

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

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

TextView Trim(const TextView& v) {
    int32_t a = 0, z = v.Length();
    while (a < z && IsBlank(v[a])) ++a;
    while (z > a && IsBlank(v[z - 1])) --z;
    return v.Sub(a, z - a);
}

bool StartsCaseless(const TextView& v, const TextView& prefix) {
    return v.Length() >= prefix.Length() && v.Before(prefix.Length()).FindCaseless(prefix) == 0;
}

bool SameCaseless(const TextView& a, const TextView& b) { return a.Length() == b.Length() && StartsCaseless(a, b); }

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(uint8_t c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// A decimal number: an optional sign, digits with an optional point
// ("8400", "8400.", "-2.5", ".5"), nothing else.
bool IsDecimal(const TextView& v) {
    int32_t i = 0, digits = 0;
    if (i < v.Length() && (v[i] == '-' || v[i] == '+')) ++i;
    while (i < v.Length() && IsDigit(v[i])) ++i, ++digits;
    if (i < v.Length() && v[i] == '.') {
        ++i;
        while (i < v.Length() && IsDigit(v[i])) ++i, ++digits;
    }
    return digits > 0 && i == v.Length();
}

// The position after the last ")" that closes the "(" at open; -1 for none.
int32_t ClosingParenthesis(const TextView& v, int32_t open) {
    int32_t depth = 0;
    for (int32_t i = open; i < v.Length(); ++i) {
        if (v[i] == '(') ++depth;
        if (v[i] == ')' && --depth == 0) return i;
    }
    return -1;
}

// A statement placed at its position; statement indexes the reader's texts.
struct Placed {
    double position;
    int32_t statement;
    int32_t line;
    int32_t file;  // 0: the route file, k: the k-th included file
};

// Statements gathered in file order, then given out ordered by position;
// equal positions keep their order, as the simulator keeps them.
class PlacedStatements {
public:
    void Add(double position, const Text& statement, int32_t line, int32_t file) {
        if (!texts_.Add(statement.Get())) return;
        placed_.Add(Placed{position, texts_.Count() - 1, line, file});
    }

    // The statements into the model, ordered by position; included file k
    // is files[k - 1].
    void Finish(const orvane::TextList& files, RouteModel* model) {
        SortByPosition();
        RouteModelBuilder out;
        out.Expect(placed_.Count());
        for (int32_t i = 0; i < files.Count(); ++i) out.AddFile(files[i]);
        for (int32_t i = 0; i < placed_.Count(); ++i) {
            const Placed& p = placed_[i];
            const Text position = Text::Adopt(StringStr(p.position));
            out.Add(TextView(position), TextView(texts_[p.statement]), p.file, p.line, 0);
            RuntimeBackgroundTask();
        }
        out.Finish(model, nullptr, true);
    }

private:
    // A merge sort: stable, and linear for the usual file that is in order.
    void SortByPosition() {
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

    orvane::TextList texts_;
    orvane::Array<Placed> placed_;
};

// The statement of an expression in the Track namespace, or nil: a call
// form "Track.Curve(600;0)" is written "Track.Curve 600;0", the form the
// walk reads.
Text TrackStatement(const TextView& statement) {
    const int32_t dot = statement.Find('.');
    if (dot < 0 || !SameCaseless(Trim(statement.Before(dot)), TextView(ORVANE_TEXT("Track")))) return Text();
    int32_t name = dot + 1;
    while (name < statement.Length() && IsLetterOrDigit(statement[name])) ++name;
    if (name < statement.Length() && statement[name] == '(' &&
        ClosingParenthesis(statement, name) == statement.Length() - 1) {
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
        if (!IsDecimal(Trim(digits)) || n < 1 || n > 127) {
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
            const Text bytes = AsByteText(lines[n]);
            const TextView line(bytes);
            for (int32_t start = 0;;) {
                const int32_t comma = line.Find(',', start);
                const int32_t end = comma >= 0 ? comma : line.Length();
                Expression(Trim(line.Sub(start, end - start)), n + 1, offset, file, depth);
                if (comma < 0) break;
                start = comma + 1;
            }
            RuntimeBackgroundTask();
        }
    }

    void Finish(RouteModel* model) { placed_.Finish(files_, model); }

private:
    void Expression(const TextView& raw, int32_t line, double offset, int32_t file, int32_t depth) {
        const Text replaced = WithCharacters(raw);
        const TextView e = Trim(TextView(replaced));
        if (e.IsEmpty() || e[0] == ';') return;
        if (StartsCaseless(e, TextView(ORVANE_TEXT("$include(")))) {
            Include(e, offset, depth);
            return;
        }
        if (IsDecimal(e)) {
            position_ = orvane::ReadNumber(e) + offset;
            return;
        }
        const TextView with(ORVANE_TEXT("with"));
        if (StartsCaseless(e, with) && e.Length() > with.Length() && IsBlank(e[with.Length()])) {
            prefix_ = Trim(e.From(with.Length())).ToText();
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
        const int32_t close = ClosingParenthesis(e, open);
        if (close < 0 || depth >= kDeepestInclude || !includes_.read) return;
        TextView name = Trim(e.Sub(open + 1, close - open - 1).Field(';', 1));
        double more = 0;
        for (int32_t colon = name.Length() - 1; colon > 0; --colon) {
            if (name[colon] != ':') continue;
            const TextView number = Trim(name.From(colon + 1));
            if (IsDecimal(number)) {
                more = orvane::ReadNumber(number);
                name = Trim(name.Before(colon));
            }
            break;
        }
        const Text file = name.ToText();
        orvane::TextList lines;
        if (file.IsEmpty() || files_.Count() >= kMostIncludedFiles) return;
        if (!includes_.read(includes_.context, file.Get(), &lines)) return;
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
    int32_t includedBytes_ = 0;  // the text of those files, a line end counted as one byte
    PlacedStatements placed_;
};

// "@Name(arguments)" of the rw layout as the csv statement it stands for:
// Track.Curve, Pitch, Limit, Sta (for Station and Sta) and FreeObj with the
// arguments joined by ";"; nil for any other command.
Text RwStatement(const TextView& name, const TextView& arguments) {
    StringValue* const names[] = {ORVANE_TEXT("Curve"), ORVANE_TEXT("Pitch"), ORVANE_TEXT("Limit"), ORVANE_TEXT("Sta"),
                            ORVANE_TEXT("FreeObj")};
    StringValue* statement = nullptr;
    for (StringValue* n : names)
        if (SameCaseless(name, TextView(n))) statement = n;
    if (SameCaseless(name, TextView(ORVANE_TEXT("Station")))) statement = ORVANE_TEXT("Sta");
    if (!statement) return Text();
    TextBuilder out;
    out.Add(TextView(ORVANE_TEXT("Track.")));
    out.Add(statement);
    out.Add(TextView(ORVANE_TEXT(" ")));
    // Arguments are separated by the commas outside parentheses.
    int32_t depth = 0, start = 0;
    for (int32_t i = 0; i <= arguments.Length(); ++i) {
        const bool end = i == arguments.Length();
        if (!end && arguments[i] == '(') ++depth;
        if (!end && arguments[i] == ')') --depth;
        if (end || (arguments[i] == ',' && depth == 0)) {
            if (start > 0) out.Add(TextView(ORVANE_TEXT(";")));
            out.Add(Trim(arguments.Sub(start, i - start)));
            start = i + 1;
        }
    }
    return out.Finish();
}

}  // namespace

RouteLayout DetectLayout(StringValue* fileName, const orvane::TextList& lines) {
    const TextView name(fileName);
    const TextView rw(ORVANE_TEXT(".rw"));
    if (name.Length() >= rw.Length() && SameCaseless(name.From(name.Length() - rw.Length()), rw)) return RouteLayout::kRw;
    bool csv = false;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const Text bytes = AsByteText(lines[i]);
        const TextView line = Trim(TextView(bytes));
        if (SameCaseless(line, TextView(ORVANE_TEXT("[Railway]")))) return RouteLayout::kRw;
        const TextView with(ORVANE_TEXT("with"));
        if ((!line.IsEmpty() && line[0] == '.') ||
            (StartsCaseless(line, with) && line.Length() > with.Length() && IsBlank(line[with.Length()])))
            csv = true;
    }
    return csv ? RouteLayout::kCsv : RouteLayout::kLines;
}

void ReadCsvLayout(const orvane::TextList& lines, const IncludeReader& includes, RouteModel* model) {
    CsvReader reader(includes);
    reader.ReadLines(lines, 0, 0, 0);
    reader.Finish(model);
}

void ReadRwLayout(const orvane::TextList& lines, RouteModel* model) {
    PlacedStatements placed;
    bool railway = false;
    double position = 0;
    for (int32_t n = 0; n < lines.Count(); ++n) {
        const Text bytes = AsByteText(lines[n]);
        TextView line = Trim(TextView(bytes));
        if (!line.IsEmpty() && line[0] == '[' && line[line.Length() - 1] == ']') {
            railway = SameCaseless(Trim(line.Sub(1, line.Length() - 2)), TextView(ORVANE_TEXT("Railway")));
            continue;
        }
        if (!railway) continue;
        const int32_t comment = line.Find(';');
        if (comment >= 0) line = Trim(line.Before(comment));
        const int32_t firstCommand = line.Find('@');
        const TextView lead = Trim(firstCommand >= 0 ? line.Before(firstCommand) : line);
        if (IsDecimal(lead)) position = orvane::ReadNumber(lead);
        for (int32_t at = firstCommand; at >= 0;) {
            const int32_t open = line.Find('(', at);
            const int32_t next = line.Find('@', at + 1);
            if (open < 0 || (next >= 0 && next < open)) {
                at = next;
                continue;
            }
            const int32_t close = ClosingParenthesis(line, open);
            if (close < 0) break;
            const Text statement = RwStatement(Trim(line.Sub(at + 1, open - at - 1)), line.Sub(open + 1, close - open - 1));
            if (!statement.IsEmpty()) placed.Add(position, statement, n + 1, 0);
            at = line.Find('@', close + 1);
        }
        RuntimeBackgroundTask();
    }
    orvane::TextList noFiles;
    placed.Finish(noFiles, model);
}

}  // namespace route
