/*
 * Reads a route of the newer map grammar into a RouteModel. ReadOpened decodes the opened file and
 * reads it as a map, or, for a scenario, reads the route its "route" key names; Finish must come
 * after it and hands the gathered statements, texts and station names to the RouteModelBuilder.
 * ReadMap feeds each statement to Statement, which sets a variable, includes a file through
 * ReadMap again, records an element call as a MapStatement via Element and Meaning, or moves the
 * current distance. Files come through MapSource.read, are cached by lower-cased path and are
 * numbered from 1.
 */
#include "route/MapLayout.h"

#include "orvane/literal.h"
#include "route/MapExpressions.h"
#include "route/MapHeader.h"
#include "route/MapStatements.h"
#include "route/RouteEncoding.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

using orvane::TextBuilder;

// Includes nest at most this deep; a route reads at most this many files
// (an include counted each time it is read) and this much text in all: a
// file that includes another twice at every level would otherwise never end.
constexpr int32_t kDeepestInclude = 16;
constexpr int32_t kMostReadings = 16384;
// 64 << 20 is 67,108,864 bytes; ReadMap and Include test a length against kMostBytes - bytes_, so
// the total never has to be summed past the int32 range.
constexpr int32_t kMostBytes = 64 << 20;
constexpr int32_t kMostArguments = 8;  // arguments kept of a statement (the others are read)

bool Named(const TextView& name, StringValue* what) { return orvane::SameCaseless(name, TextView(what)); }

bool IsSeparator(uint8_t c) { return c == '\\' || c == '/'; }

// The folder of a path, with its separator.
TextView FolderOf(const TextView& path) {
    // The last separator wins: "a\b/c.txt" gives "a\b/", and a path with none gives an empty
    // folder.
    int32_t slash = -1;
    for (int32_t i = 0; i < path.Length(); ++i)
        if (IsSeparator(path[i])) slash = i;
    return path.Before(slash + 1);
}

bool IsAbsolute(const TextView& name) {
    // A leading separator or a drive such as "C:" makes the folder not apply.
    return (!name.IsEmpty() && IsSeparator(name[0])) || (name.Length() >= 2 && name[1] == ':');
}

// The path of name relative to folder, with "\" between folders and "."
// and ".." worked out.
Text PathOf(const TextView& folder, const TextView& name) {
    TextBuilder joined;
    if (!IsAbsolute(name)) joined.Add(folder);
    joined.Add(name);
    const Text whole = joined.Finish();
    const TextView p(whole);
    // The result is never longer than the input, so p.Length() + 1 bytes hold it; starts[k] is
    // where kept part k begins in out. Without that memory the joined path comes back unchanged.
    orvane::Memory<uint8_t> out(p.Length() + 1);
    orvane::Memory<int32_t> starts(p.Length() + 1);
    if (!out || !starts) return whole;
    int32_t n = 0, parts = 0;
    for (int32_t i = 0; i <= p.Length();) {
        int32_t end = i;
        while (end < p.Length() && !IsSeparator(p[end])) ++end;
        const TextView part = p.Sub(i, end - i);
        const bool last = end >= p.Length();
        // A "." part is dropped except as the first part; ".." moves n back to where the last kept
        // part began, but only while two or more parts are kept, so the first part (a drive, or
        // the empty part before a leading separator) stays. "C:\a\b\..\.\c" gives "C:\a\c".
        if (part.Length() == 1 && part[0] == '.' && i > 0) {
        } else if (part.Length() == 2 && part[0] == '.' && part[1] == '.' && parts > 1) {
            n = starts[--parts];
        } else {
            starts[parts++] = n;
            for (int32_t k = 0; k < part.Length(); ++k) out[n++] = part[k];
            if (!last) out[n++] = '\\';
        }
        i = end + 1;
    }
    return Text::Adopt(StringFromBytes(out.Get(), n, whole.Encoding()));
}

// The text's first line, without its line end.
TextView FirstLine(const TextView& text) {
    int32_t end = 0;
    while (end < text.Length() && text[end] != '\r' && text[end] != '\n') ++end;
    return text.Before(end);
}

// The bytes decoded: a byte order mark decides, else the encoding the
// header declares, else UTF-8 when they are well-formed UTF-8, else
// Shift_JIS.
Text Decoded(const TextView& bytes) {
    const RouteEncoding marked = EncodingOfBytes(bytes);
    // The UTF-8 mark is tested by its bytes, the UTF-16 marks by what EncodingOfBytes reports.
    const bool mark = (bytes.Length() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ||
                      marked == RouteEncoding::kUtf16Little || marked == RouteEncoding::kUtf16Big;
    if (mark) return TextOfBytes(bytes, marked);
    // A declared kOther, or no declaration, falls through to the guess.
    const DeclaredEncoding declared = ReadMapHeader(FirstLine(bytes)).encoding;
    if (declared == DeclaredEncoding::kUtf8) return TextOfBytes(bytes, RouteEncoding::kUtf8);
    if (declared == DeclaredEncoding::kShiftJis) return TextOfBytes(bytes, RouteEncoding::kShiftJis);
    return TextOfBytes(bytes, IsUtf8Bytes(bytes) ? RouteEncoding::kUtf8 : RouteEncoding::kShiftJis);
}

// Where the text's first line ends (after its line end).
int32_t AfterFirstLine(const TextView& text) {
    int32_t i = 0;
    while (i < text.Length() && text[i] != '\r' && text[i] != '\n') ++i;
    // One line end is passed, whether "\r\n", "\r" or "\n": "a\r\nb" gives 3.
    if (i < text.Length() && text[i] == '\r') ++i;
    if (i < text.Length() && text[i] == '\n') ++i;
    return i;
}

// A cell of a station list: without blanks (full-width too) and quotes.
TextView Cell(TextView v) {
    // Each pass strips blanks, a full-width blank (its three bytes) at either end and one pair of
    // matching quotes. It repeats until a pass removes nothing, so nested layers all go; a pass
    // that does not return has shortened v, so the loop ends.
    for (;;) {
        const TextView before = v;
        v = orvane::WithoutBlanks(v);
        if (v.Length() >= 3 && v[0] == 0xE3 && v[1] == 0x80 && v[2] == 0x80) v = v.From(3);
        if (v.Length() >= 3 && v[v.Length() - 3] == 0xE3 && v[v.Length() - 2] == 0x80 && v[v.Length() - 1] == 0x80)
            v = v.Before(v.Length() - 3);
        if (v.Length() >= 2 && (v[0] == '"' || v[0] == '\'') && v[v.Length() - 1] == v[0]) v = v.Sub(1, v.Length() - 2);
        if (v.Length() == before.Length()) return v;
    }
}

// A file being read: its text, its folder, its number in the model.
struct MapFile {
    TextView text;
    TextView folder;
    int32_t number;  // 0: the route file
    // How many includes deep the file is: 0 for the route file, 1 for a route that a scenario
    // names. Include refuses a file that would reach kDeepestInclude.
    int32_t depth;
};

class MapReader {
public:
    explicit MapReader(const MapSource& source) : source_(source), expressions_(&variables_) {}

    void ReadOpened(StringValue* path) {
        const TextView p(path);
        opened_ = FolderOf(p).ToText();
        openedPath_ = Text::Borrow(path);
        Text bytes;
        // An unreadable file leaves the reader empty, and Finish then works with no statements.
        if (!source_.read || !source_.read(source_.context, path, &bytes)) return;
        const Text text = Decoded(TextView(bytes));
        const TextView t(text);
        if (ReadMapHeader(FirstLine(t)).kind == MapFileKind::kScenario) {
            ReadScenario(t);
            return;
        }
        // The opened file is read without Open, so it keeps number 0 and is not in fileIndex_;
        // Include recognises it by path through IsOpened.
        ReadMap(MapFile{t, TextView(opened_), 0, 0});
    }

    void Finish(RouteModel* model) {
        // Each station's name from the lists, else its key.
        orvane::TextList names;
        // names lines up with stationKeys_, one entry per Station[key].Put, so MapStatement::key
        // indexes both. A key found in a loaded list, without regard to case, takes that list's
        // name.
        for (int32_t i = 0; i < stationKeys_.Count(); ++i) {
            Text lowered;
            const TextView key(stationKeys_[i]);
            const orvane::TextInterner::Entry* e = stationIndex_.Find(LowerName(key, &lowered));
            names.Add(e ? stationNames_[e->value] : stationKeys_[i]);
        }
        // The texts are finished before the statements are added, because the statements refer to
        // them by offset.
        const Text texts = texts_.Finish();
        out_.MapGrammar();
        AddMapStatements(&statements_, TextView(texts), names, &out_);
        out_.Finish(model, nullptr, true);
    }

private:
    // --- files -------------------------------------------------------

    // The number of the file at path in the model (from 1), its text
    // decoded in *text; 0 when it cannot be read.
    int32_t Open(const TextView& written, const Text& path, TextView* text) {
        // A path seen before, in any case, returns its cached text and number without another read
        // or another AddFile.
        Text lowered;
        const TextView key = LowerName(TextView(path), &lowered);
        if (const orvane::TextInterner::Entry* e = fileIndex_.Find(key)) {
            *text = TextView(fileTexts_[e->value - 1]);
            return e->value;
        }
        Text bytes;
        // A failed read caches nothing, so the path is tried again whenever it is named again.
        if (!source_.read || !source_.read(source_.context, path.Get(), &bytes)) return 0;
        const Text decoded = Decoded(TextView(bytes));
        // lowered stays empty when the path needs no lower-casing, and the key is then copied from
        // the view.
        const Text keyText = lowered.IsEmpty() ? key.ToText() : lowered;
        bool added = false;
        orvane::TextInterner::Entry* e = fileIndex_.Intern(keyText.Get(), &added);
        if (!e || !fileTexts_.Add(decoded.Get())) return 0;
        const Text name = written.ToText();
        out_.AddFile(name.Get());
        out_.AddFileRead(path.Get());
        // Numbers run 1, 2, 3 in the order files are first read; fileTexts_[number - 1] holds each
        // one's text.
        e->value = fileTexts_.Count();
        *text = TextView(fileTexts_[e->value - 1]);
        return e->value;
    }

    // The path a file names: relative to the naming file's folder when
    // there is such a file, else to the opened file's.
    Text Find(const TextView& folder, const TextView& name, int32_t* number, TextView* text) {
        // The path returned is the last one tried, so after a failed first try that falls back, it
        // is the path in the opened file's folder, whether that read or not.
        Text path = PathOf(folder, name);
        *number = Open(name, path, text);
        if (*number == 0 && !IsAbsolute(name) && !TextView(opened_).SameAs(folder)) {
            path = PathOf(TextView(opened_), name);
            *number = Open(name, path, text);
        }
        return path;
    }

    void ReadScenario(const TextView& t) {
        // "key = value" lines; "#" and ";" begin comments.
        Text route, title;
        // When a line runs to the text's end, no line end follows and at == end, so end + 1 ends
        // the loop.
        for (int32_t at = AfterFirstLine(t); at < t.Length();) {
            int32_t end = at;
            while (end < t.Length() && t[end] != '\r' && t[end] != '\n') ++end;
            const TextView line = orvane::WithoutBlanks(t.Sub(at, end - at));
            at = AfterFirstLine(t.From(end)) + end;
            if (at == end) at = end + 1;
            const int32_t equals = line.Find('=');
            // Only a line starting with "#" or ";" is a comment; a line with no "=" is passed over
            // too.
            if (line.IsEmpty() || line[0] == '#' || line[0] == ';' || equals < 0) continue;
            const TextView key = orvane::WithoutBlanks(line.Before(equals));
            TextView value = orvane::WithoutBlanks(line.From(equals + 1));
            // The first "route" and the first "title" win.
            if (Named(key, ORVANE_TEXT("route")) && route.IsEmpty()) {
                // A weighted choice "a * 2 | b * 1": the first.
                if (value.Find('|') >= 0) value = value.Before(value.Find('|'));
                if (value.Find('*') >= 0) value = value.Before(value.Find('*'));
                route = orvane::WithoutBlanks(value).ToText();
            } else if (Named(key, ORVANE_TEXT("title")) && title.IsEmpty()) {
                title = value.ToText();
            }
        }
        if (!title.IsEmpty()) out_.SetTitle(TextView(title));
        if (route.IsEmpty()) return;
        int32_t number = 0;
        TextView text;
        // Because Find is given the opened folder itself, a route name is tried only relative to
        // the scenario's folder, or as an absolute path.
        Find(TextView(opened_), TextView(route), &number, &text);
        if (number == 0) return;
        const Text folder = FolderOf(TextView(PathOf(TextView(opened_), TextView(route)))).ToText();
        ReadMap(MapFile{text, TextView(folder), number, 1});
    }

    void ReadMap(const MapFile& file) {
        // readings_ counts every call, refused ones too, and bytes_ counts the text of every file
        // read.
        if (++readings_ > kMostReadings || file.text.Length() > kMostBytes - bytes_) return;
        bytes_ += file.text.Length();
        const int32_t first = AfterFirstLine(file.text);
        const bool header = ReadMapHeader(FirstLine(file.text)).kind != MapFileKind::kNone;
        // A file whose first line is a header is tokenized after that line; a file without one,
        // such as an included file, is tokenized from its start.
        MapTokens t(file.text, header ? first : 0, header ? 2 : 1);
        while (t.Peek().kind != TokenKind::kEnd) {
            Statement(&t, file);
            RuntimeBackgroundTask();
        }
    }

    void ReadStationList(const MapFile& from, const TextView& name, const Token& at, const MapTokens& t) {
        int32_t number = 0;
        TextView text;
        Find(from.folder, name, &number, &text);
        if (number == 0) {
            Problem(t, at, from, kMissingFile);
            return;
        }
        // The first line is passed over whatever it holds. Lines split at "\r" or "\n" alone, so
        // "\r\n" leaves an empty line, which has no key and is skipped.
        for (int32_t start = AfterFirstLine(text); start < text.Length();) {
            int32_t end = start;
            while (end < text.Length() && text[end] != '\r' && text[end] != '\n') ++end;
            TextView line = text.Sub(start, end - start);
            start = end + 1;
            int32_t comment = line.Find('#');
            const int32_t slashes = line.Find(TextView(ORVANE_TEXT("//")));
            if (slashes >= 0 && (comment < 0 || slashes < comment)) comment = slashes;
            if (comment >= 0) line = line.Before(comment);
            const TextView key = Cell(line.Field(',', 1));
            if (key.IsEmpty()) continue;
            // Field 1 gives the key and field 2 the name; a missing or empty name falls back to
            // the key.
            TextView station = line.HasField(',', 2) ? Cell(line.Field(',', 2)) : TextView();
            if (station.IsEmpty()) station = key;
            Text lowered;
            const TextView k = LowerName(key, &lowered);
            const Text keyText = lowered.IsEmpty() ? k.ToText() : lowered;
            const Text stationText = station.ToText();
            bool added = false;
            // A key interned again, in any case and from any list, is pointed at the newly added
            // name, so its last listing wins.
            orvane::TextInterner::Entry* e = stationIndex_.Intern(keyText.Get(), &added);
            if (!e || !stationNames_.Add(stationText.Get())) continue;
            e->value = stationNames_.Count() - 1;
        }
    }

    // --- statements --------------------------------------------------

    void Problem(const MapTokens& t, const Token& at, const MapFile& file, ReadProblem kind) {
        RouteModel::Problem p{};
        // A problem carries the token's line, the file's number, the distance in force and what
        // t.LineOf gives for the token.
        p.number = at.line;
        p.file = file.number;
        p.distance = distance_;
        p.kind = kind;
        out_.AddProblem(p, t.LineOf(at));
    }

    // Past the statement that cannot be read: to its ";" (taken) or the end.
    void Skip(MapTokens* t) {
        while (t->Peek().kind != TokenKind::kEnd && !t->At(';')) t->Take();
        if (t->At(';')) t->Take();
    }

    // The end of a statement: ";" or the end of the text.
    bool End(MapTokens* t) {
        if (t->At(';')) {
            t->Take();
            return true;
        }
        return t->Peek().kind == TokenKind::kEnd;
    }

    bool Expression(MapTokens* t, const Token& first, const MapFile& file, MapValue* v) {
        bool unset = false;
        const bool read = expressions_.Read(t, distance_, v, &unset);
        // Each expression reports at most one unset-variable problem, at the statement's first
        // token.
        if (unset) Problem(*t, first, file, kUnsetVariable);
        return read;
    }

    void Statement(MapTokens* t, const MapFile& file) {
        const Token first = t->Peek();
        if (t->At(';')) {
            t->Take();
            return;
        }
        bool read = false;
        // The variable is set only when both the value and the statement's end read, so "$a = 1
        // +;" leaves $a as it was.
        if (first.kind == TokenKind::kVariable && t->PeekAfter().kind == TokenKind::kPunct && t->PeekAfter().punct == '=') {
            t->Take();
            t->Take();
            MapValue v;
            read = Expression(t, first, file, &v) && End(t);
            if (read) variables_.Set(t->Bytes(first), v);
        } else if (first.kind == TokenKind::kName && IsElement(t->PeekAfter())) {
            read = Element(t, file);
        } else if (first.kind == TokenKind::kName && Named(t->Bytes(first), ORVANE_TEXT("include")) &&
                   !(t->PeekAfter().kind == TokenKind::kPunct && t->PeekAfter().punct == '(')) {
            t->Take();
            MapValue v;
            read = Expression(t, first, file, &v) && End(t);
            if (read) Include(*t, first, file, v);
        } else {
            MapValue v;
            read = Expression(t, first, file, &v);
            const TextView written = t->Between(first, t->Last());
            read = read && End(t);
            if (read) {
                // Any other statement is a distance. "100.50;" gives 100.5 and keeps "100.50" in
                // texts_ for labels, while "$d + 25;" keeps no text and leaves both fields at 0.
                distance_ = SaneNumber(v.Number());
                distanceText_ = distanceLength_ = 0;
                if (orvane::IsNumberText(written) && SaneNumber(orvane::ReadNumber(written)) == distance_) {
                    distanceText_ = texts_.Length();
                    texts_.Add(written);
                    distanceLength_ = texts_.Length() - distanceText_;
                }
            }
        }
        if (!read) {
            // The problem is reported at the first token, and skipping starts where reading
            // stopped.
            Problem(*t, first, file, kUnreadableStatement);
            Skip(t);
        }
    }

    bool IsOpened(const Text& path) const { return orvane::SameCaseless(TextView(path), TextView(openedPath_)); }

    static bool IsElement(const Token& after) {
        return after.kind == TokenKind::kPunct && (after.punct == '.' || after.punct == '[');
    }

    void Include(const MapTokens& t, const Token& at, const MapFile& from, const MapValue& v) {
        // Only a text names a file, so "include 5;" is reported as a missing file.
        if (!v.isText) {
            Problem(t, at, from, kMissingFile);
            return;
        }
        const TextView name = orvane::WithoutBlanks(TextView(v.text));
        // Paths in [[...]] are an extension some routes use: left alone.
        if (name.Length() >= 2 && name[0] == '[' && name[1] == '[') return;
        // With the route file at depth 0, the deepest file read is at depth 15.
        if (from.depth + 1 >= kDeepestInclude || readings_ >= kMostReadings) {
            Problem(t, at, from, kTooDeep);
            return;
        }
        // The opened file is tested by path before Find, because it has no number in fileIndex_.
        if (IsOpened(PathOf(from.folder, name))) {
            Problem(t, at, from, kIncludesItself);
            return;
        }
        int32_t number = 0;
        TextView text;
        const Text path = Find(from.folder, name, &number, &text);
        if (number == 0) {
            Problem(t, at, from, kMissingFile);
            return;
        }
        const bool opened = IsOpened(path);
        // reading_ holds the files above from whose includes are in progress, and from.number is
        // tested next, so any file on the include chain is refused. The route file's 0 never
        // matches a found file's number.
        for (int32_t i = 0; i < reading_.Count() && !opened; ++i)
            if (reading_[i] == number) {
                Problem(t, at, from, kIncludesItself);
                return;
            }
        // A file too large for the bytes left is reported as kTooDeep, like the other limits.
        if (opened || from.number == number || text.Length() > kMostBytes - bytes_) {
            Problem(t, at, from, opened || from.number == number ? kIncludesItself : kTooDeep);
            return;
        }
        const Text folder = FolderOf(TextView(path)).ToText();
        // The distance and its written text are restored after the include, so a route at 100 that
        // includes a file setting 500 stays at 100.
        const double distance = distance_;
        const int32_t distanceText = distanceText_, distanceLength = distanceLength_;
        reading_.Add(from.number);
        ReadMap(MapFile{text, TextView(folder), number, from.depth + 1});
        reading_.Resize(reading_.Count() - 1);
        distance_ = distance;
        distanceText_ = distanceText;
        distanceLength_ = distanceLength;
    }

    // Element[key].Sub.Function(arguments);
    bool Element(MapTokens* t, const MapFile& file) {
        const Token first = t->Take();
        // Four names are kept; further dotted names are read but dropped, and Meaning gives an op
        // only to exactly two.
        TextView names[4];
        int32_t count = 0;
        names[count++] = t->Bytes(first);
        MapValue key;
        bool keyed = false;
        for (;;) {
            if (t->At('[')) {
                t->Take();
                // A bare name in brackets is a text key, so "Station[a1].Put()" keys by "a1",
                // while "distance" goes to the expression reader. With several brackets, the last
                // key counts.
                if (t->Peek().kind == TokenKind::kName && t->PeekAfter().kind == TokenKind::kPunct &&
                    t->PeekAfter().punct == ']' && !Named(t->Bytes(t->Peek()), ORVANE_TEXT("distance"))) {
                    // A key written without quotes.
                    key = MapValue();
                    key.text = t->Bytes(t->Take()).ToText();
                    key.isText = true;
                } else if (!Expression(t, first, file, &key)) {
                    return false;
                }
                if (!t->At(']')) return false;
                t->Take();
                keyed = true;
            }
            if (!t->At('.')) break;
            t->Take();
            if (t->Peek().kind != TokenKind::kName) return false;
            const Token name = t->Take();
            if (count < 4) names[count++] = t->Bytes(name);
        }
        if (!t->At('(')) return false;
        t->Take();
        MapValue arguments[kMostArguments];
        TextView written[2];  // the first two arguments as written
        int32_t n = 0;
        if (!t->At(')')) {
            for (;;) {
                MapValue v;
                const Token start = t->Peek();
                // A left-out argument, as in "f(, 1)" or "f(1,)", is marked empty rather than
                // read.
                if (t->At(',') || t->At(')')) v.empty = true;
                else if (!Expression(t, first, file, &v)) return false;
                // Only the first two arguments keep their written text; arguments past
                // kMostArguments are read and counted but not kept.
                if (n < 2 && !v.empty) written[n] = t->Between(start, t->Last());
                if (n < kMostArguments) arguments[n] = v;
                ++n;
                if (t->At(')')) break;
                if (!t->At(',')) return false;
                t->Take();
            }
        }
        const Token close = t->Take();
        if (!End(t)) return false;
        Meaning(*t, first, close, file, names, count, keyed ? &key : nullptr, arguments, written,
                n < kMostArguments ? n : kMostArguments);
        return true;
    }

    // The statement's text as the model keeps it (line ends as blanks).
    void KeepText(const MapTokens& t, const Token& first, const Token& last, MapStatement* s) {
        const TextView v = t.Between(first, last);
        s->text = texts_.Length();
        // Line ends become blanks byte for byte, so the kept length equals the written one;
        // without the buffer, the text is kept as written.
        if (v.Find('\n') < 0 && v.Find('\r') < 0) {
            texts_.Add(v);
        } else {
            orvane::Memory<uint8_t> flat(v.Length());
            if (flat)
                for (int32_t i = 0; i < v.Length(); ++i) flat[i] = v[i] == '\r' || v[i] == '\n' ? ' ' : v[i];
            texts_.Add(flat ? TextView(flat.Get(), v.Length(), v.Encoding()) : v);
        }
        s->length = texts_.Length() - s->text;
    }

    // The number an argument of a drawn statement gives (sane); false when
    // it is left out. A text that is no number is a problem and counts 0.
    bool Number(const MapValue& v, const MapTokens& t, const Token& at, const MapFile& file, double* number) {
        *number = 0;
        // A text such as "abc" gives true, with the number 0 and a problem reported; only an empty
        // argument gives false.
        if (v.empty) return false;
        if (v.isText && !orvane::IsWrittenNumber(TextView(v.text))) {
            Problem(t, at, file, kNotANumberArgument);
            return true;
        }
        *number = SaneNumber(v.Number());
        return true;
    }

    void Meaning(const MapTokens& t, const Token& first, const Token& last, const MapFile& file, const TextView* names,
                 int32_t count, const MapValue* key, const MapValue* a, const TextView* written, int32_t n) {
        MapStatement s;
        s.position = distance_;
        s.distanceText = distanceText_;
        s.distanceLength = distanceLength_;
        // The value's argument as written, when it is a number written out:
        // the label shows it so (and no number is made into text again).
        auto keepWritten = [&](int32_t k) {
            // A written "300.0" is kept for the value 300, while "$r" and "2 * 150" are not number
            // texts and keep nothing.
            if (k < n && orvane::IsNumberText(written[k]) && SaneNumber(orvane::ReadNumber(written[k])) == s.value) {
                s.valueText = texts_.Length();
                texts_.Add(written[k]);
                s.valueLength = texts_.Length() - s.valueText;
            }
        };
        s.line = first.line;
        s.file = uint16_t(file.number);
        const TextView element = names[0], function = names[count - 1];
        auto is = [&](StringValue* e, StringValue* f) { return count == 2 && Named(element, e) && Named(function, f); };
        // The first argument, required or optional.
        auto value = [&](bool required) {
            // No arguments, or a left-out first one, leave s.given false; only a required value is
            // then reported.
            s.given = n > 0 && Number(a[0], t, first, file, &s.value);
            if (required && !s.given) Problem(t, first, file, kMissingArgument);
            if (s.given) keepWritten(0);
        };
        // Curve and Gradient ops need no key and exactly two names; "begin" and "begincircular"
        // share an op, as do "begin" and "beginconst" for a gradient.
        if (!key && count == 2 && Named(element, ORVANE_TEXT("curve"))) {
            if (Named(function, ORVANE_TEXT("setfunction"))) s.op = MapOp::kCurveFunction, value(true);
            else if (Named(function, ORVANE_TEXT("begintransition"))) s.op = MapOp::kCurveTransition;
            else if (Named(function, ORVANE_TEXT("begin")) || Named(function, ORVANE_TEXT("begincircular"))) s.op = MapOp::kCurveBegin, value(true);
            else if (Named(function, ORVANE_TEXT("change"))) s.op = MapOp::kCurveChange, value(true);
            else if (Named(function, ORVANE_TEXT("end"))) s.op = MapOp::kCurveEnd;
            else if (Named(function, ORVANE_TEXT("interpolate"))) s.op = MapOp::kCurveInterpolate, value(false);
        } else if (!key && count == 2 && Named(element, ORVANE_TEXT("gradient"))) {
            if (Named(function, ORVANE_TEXT("begintransition"))) s.op = MapOp::kGradientTransition;
            else if (Named(function, ORVANE_TEXT("begin")) || Named(function, ORVANE_TEXT("beginconst"))) s.op = MapOp::kGradientBegin, value(true);
            else if (Named(function, ORVANE_TEXT("end"))) s.op = MapOp::kGradientEnd;
            else if (Named(function, ORVANE_TEXT("interpolate"))) s.op = MapOp::kGradientInterpolate, value(false);
        } else if (!key && is(ORVANE_TEXT("legacy"), ORVANE_TEXT("curve"))) {
            s.op = MapOp::kLegacyCurve, value(true);
        } else if (!key && is(ORVANE_TEXT("legacy"), ORVANE_TEXT("turn"))) {
            s.op = MapOp::kLegacyTurn, value(true);
        } else if (!key && is(ORVANE_TEXT("legacy"), ORVANE_TEXT("pitch"))) {
            s.op = MapOp::kLegacyPitch, value(true);
        } else if (!key && is(ORVANE_TEXT("speedlimit"), ORVANE_TEXT("begin"))) {
            s.op = MapOp::kLimitBegin, value(true);
        } else if (!key && is(ORVANE_TEXT("speedlimit"), ORVANE_TEXT("end"))) {
            s.op = MapOp::kLimitEnd;
        } else if (!key && is(ORVANE_TEXT("station"), ORVANE_TEXT("load"))) {
            // The list is read at once and looked for first in the loading file's folder; the
            // statement itself is still kept, with no op.
            if (n > 0 && a[0].isText) ReadStationList(file, orvane::WithoutBlanks(TextView(a[0].text)), first, t);
            else Problem(t, first, file, kMissingFile);
        } else if (key && is(ORVANE_TEXT("station"), ORVANE_TEXT("put"))) {
            s.op = MapOp::kStation;
            // A numeric key becomes text through StringStr. Every Put adds its key, duplicates
            // too, so s.key is its position in stationKeys_, or -1 if adding failed.
            const Text written = key->isText ? key->text : Text::Adopt(StringStr(key->number));
            s.key = stationKeys_.Add(written.Get()) ? stationKeys_.Count() - 1 : -1;
        } else if (key && count == 2 && Named(element, ORVANE_TEXT("structure"))) {
            const bool put = Named(function, ORVANE_TEXT("put"));
            // Only Put, Put0 and PutBetween on the own track make a structure, and only Put reads
            // a second argument as its value.
            if ((put || Named(function, ORVANE_TEXT("put0")) || Named(function, ORVANE_TEXT("putbetween"))) && n > 0 &&
                OwnTrack(a[0])) {
                s.op = MapOp::kStructure;
                if (put && n > 1) s.given = Number(a[1], t, first, file, &s.value);
                if (s.given) keepWritten(1);
            }
        }
        KeepText(t, first, last, &s);
        // Every element call is kept, including those left with no op.
        statements_.Add(s);
    }

    // Whether a track key names the own track: 0, as a number or a text.
    static bool OwnTrack(const MapValue& v) {
        // A left-out key, the number 0 and a blank text or " 0.0 " all count as the own track; "1"
        // does not.
        if (v.empty) return true;
        if (!v.isText) return v.number == 0;
        const TextView k = orvane::WithoutBlanks(TextView(v.text));
        return k.IsEmpty() || (orvane::IsWrittenNumber(k) && orvane::ReadNumber(k) == 0);
    }

    const MapSource& source_;
    MapVariables variables_;
    MapExpressions expressions_;
    RouteModelBuilder out_;
    Text opened_;                       // the opened file's folder
    Text openedPath_;                   // its path
    double distance_ = 0;
    int32_t distanceText_ = 0, distanceLength_ = 0;  // the distance as written, among texts_ (0: worked out)
    orvane::TextInterner fileIndex_;    // lower-cased paths; value: the file's number
    orvane::TextList fileTexts_;        // by number, from 1
    // The including file's number is pushed for the span of each include.
    orvane::Array<int32_t> reading_;    // the files being read (the include chain)
    int32_t readings_ = 0, bytes_ = 0;
    orvane::Array<MapStatement> statements_;
    // Every kept text laid end to end, referred to by offset and length.
    TextBuilder texts_;
    orvane::TextList stationKeys_;      // as written, by MapStatement::key
    orvane::TextInterner stationIndex_; // lower-cased keys of the lists; value: the name
    orvane::TextList stationNames_;
};

// Files named by a route are read by their paths as named: a folder item
// for each would cost its long-name form and more (a millisecond and more
// a file under Wine).
bool ReadFromFileSystem(void*, StringValue* path, Text* bytes) {
    StringValue* read = nullptr;
    // What read holds is adopted even when the read fails; the return value alone tells success.
    const bool done = RuntimeReadFileBytes(path, &read) != 0;
    *bytes = Text::Adopt(read);
    return done;
}

}  // namespace

MapSource FileSystemSource() {
    MapSource s;
    s.read = &ReadFromFileSystem;
    return s;
}

bool IsMapFile(const TextView& bytes) {
    // Only a UTF-8 mark is passed over; a station list, or no header, gives false.
    int32_t from = bytes.Length() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    const MapFileKind kind = ReadMapHeader(FirstLine(bytes.From(from))).kind;
    return kind == MapFileKind::kMap || kind == MapFileKind::kScenario;
}

void ReadMapLayout(StringValue* path, const MapSource& source, RouteModel* model) {
    // Each route gets a fresh reader, so caches, variables and limits start anew.
    MapReader reader(source);
    reader.ReadOpened(path);
    reader.Finish(model);
}

}  // namespace route
