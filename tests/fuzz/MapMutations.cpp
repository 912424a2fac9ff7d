/*
 * Grammar-aware mutation for map and scenario text. MutateMapText copies the bytes into a string
 * and applies one of sixteen mutations, then cuts the result to the budget and writes it back.
 * Most mutations insert generated pieces at a place found by StatementPlace, or rewrite a number
 * or quoted text found by NumberAt or TextAt. The pieces are built from the constant tables and
 * the random generator the caller passes in, which is the only state the calls share. IsMapText,
 * MapFuzzFiles and IncludesItself let the target recognise such inputs, write their companion
 * files and keep self-including inputs out of the pool.
 */
#include "tests/fuzz/MapMutations.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "tests/fuzz/FuzzMutations.h"

// The self-include forms in AddInclude and IncludesItself spell this same name, so an include of
// it reaches the file the input is written as.
const char kMapRouteName[] = "route.csv";

namespace {

// The chain closes because k % kDeepChain + 1 wraps the last file to the first: for k = 16, 16 %
// 16 + 1 = 1.
constexpr size_t kDeepChain = 16;  // deep1.txt ... deep16.txt, the last including the first

template <size_t N>
const char* Pick(FuzzRandom& random, const char* const (&table)[N]) {
    // The table's size N comes from the array type, so each table can grow without a separate
    // count.
    return table[Below(random, N)];
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first line, lower case, without a byte order mark or its line end.
std::string FirstLine(const FuzzBytes& input) {
    // The three bytes EF BB BF are the UTF-8 byte order mark; the line stops at either line end
    // byte or after 200 characters.
    size_t at = input.size() >= 3 && input[0] == 0xEF && input[1] == 0xBB && input[2] == 0xBF ? 3 : 0;
    std::string line;
    for (; at < input.size() && input[at] != '\n' && input[at] != '\r' && line.size() < 200; ++at) line += char(input[at]);
    return Lower(line);
}

// ---- Pieces of the grammar -------------------------------------------------------------

// Numbers that are not numbers, or far outside what a double holds, or on
// its edges; expressions that make them.
const char* const kEdgeNumbers[] = {
    "1e308*10", "1e999", "-1e999", "-0", "0/0", "1/0", "-1/0", "nan", "NaN", "inf", "-Infinity", "1e-400", "1e308",
    "-1e308", "2147483648", "-2147483649", "4294967296", "99999999999999999999999", "pow(10, 400)", "exp(1000)",
    "log(0)", "sqrt(-1)", "atan2(0, 0)", "0 % 0", "5 % 0", "1e308 * 1e308 - 1e308 * 1e308", "rand()", "rand(0)",
    "rand(-5)", "floor(1e308)", "ceil(-1e308)", ".5", "5.", ".", "1e", "1e+", "0x10", "1.2.3", "--5", "+-+5",
    "abs()", "abs(1, 2)", "cos", "sin(", "$undefined", "distance", "distance * 1e308", "\x82\x50\x82\x51",  // full-width 12
    "12abc", "1d3", "+", "()", "(1", "1)", "'12'", "12.5e-3", "1E3", "-.5e+2"};

const char* const kElements[] = {
    "Curve.Begin", "Curve.End", "Curve.SetFunction", "Curve.BeginTransition", "Curve.Change", "Curve.Interpolate",
    "Legacy.Curve", "Legacy.Turn", "Legacy.Pitch", "Legacy.Fog", "Gradient.Begin", "Gradient.End",
    "Gradient.BeginTransition", "Gradient.Interpolate", "SpeedLimit.Begin", "SpeedLimit.End", "Station.Load",
    "Station['s1'].Put", "Station['nowhere'].Put", "Structure['o1'].Put", "Structure['o1'].Put0",
    "Structure['o1'].PutBetween", "Structure.Load", "Signal['s'].Put", "Signal.SpeedLimit", "Section.Begin",
    "Beacon.Put", "Sound['s'].Play", "Sound3D['s'].Put", "Train['t'].Enable", "Fog.Set", "Light.Ambient",
    "Background.Change", "Repeater['r'].Begin0", "Repeater['r'].End", "Track['t'].Position", "Track['t'].Cant.SetGauge",
    "Irregularity.Change", "Curve", "Curve.", ".Begin", "Curve.Begin.End", "Station[].Put", "Station['s1'].",
    "Curve..Begin", "curve.begin", "CURVE.BEGIN", "Unknown.Thing", "Station['s1'].Put.Put", "Station['a']['b'].Put",
    "Station[1 + 2].Put", "Station[$x].Put", "Structure['o1'].Put['x']", "include", "Station.Load.Load"};

// Texts: empty, holding quotes, separators, comment marks, long.
const char* const kTexts[] = {"''", "'s1'", "'stations.txt'", "'a;b'", "'#x'", "'//'", "''''", "'it''s'", "'0'",
                              "'\x89\xd4\x90\x85\x96\xd8'", "'\\'", "'part.txt", "'", "'\r\n'", "'C:\\nowhere'"};

const char* const kVariables[] = {"$x", "$X", "$a1", "$", "$$", "$distance", "$x.y", "$_"};

// Half the time this is an edge value from kEdgeNumbers. Otherwise it is a value from
// Below(random, 4000) - 2000 or from InterestingNumber. One in four of those gets ".5" appended,
// so v = -7 becomes "-7.5".
std::string Number(FuzzRandom& random) {
    if (OneIn(random, 2)) return Pick(random, kEdgeNumbers);
    char text[32];
    const int32_t v = OneIn(random, 2) ? int32_t(Below(random, 4000)) - 2000 : int32_t(InterestingNumber(random, 1000));
    std::snprintf(text, sizeof text, OneIn(random, 4) ? "%d.5" : "%d", v);
    return text;
}

std::string Argument(FuzzRandom& random) {
    switch (Below(random, 6)) {
    case 0: return Pick(random, kTexts);
    case 1: return std::string(Pick(random, kVariables)) + (OneIn(random, 2) ? " + 1" : "");
    case 2: return "(" + Number(random) + " " + "+-*/%"[Below(random, 5)] + " " + Number(random) + ")";
    case 3: return "";
    default: return Number(random);
    }
}

// A statement of any element, its arguments sometimes too few, too many,
// or left open.
std::string Statement(FuzzRandom& random) {
    std::string s = Pick(random, kElements);
    // One in eight statements is the bare element with a ";" and no parentheses.
    if (OneIn(random, 8)) return s + ";";
    s += "(";
    // Usually up to five arguments; one in eight statements allows up to 39, separated by ", ".
    for (uint32_t i = 0, n = Below(random, OneIn(random, 8) ? 40 : 6); i < n; ++i) s += (i ? ", " : "") + Argument(random);
    // One in ten leaves the parenthesis open, and independently one in ten drops the ";".
    if (!OneIn(random, 10)) s += ")";
    if (!OneIn(random, 10)) s += ";";
    return s;
}

// A distance statement: an expression alone.
std::string DistanceStatement(FuzzRandom& random) {
    switch (Below(random, 4)) {
    case 0: return "distance + " + Number(random) + ";";
    case 1: return std::string(Pick(random, kVariables)) + ";";
    default: return Number(random) + ";";
    }
}

// ---- Places in the text ---------------------------------------------------------------

// Where a statement may begin: the start, behind a ";", or at a line's start.
size_t StatementPlace(const std::string& text, FuzzRandom& random) {
    // The candidates are the text's end and every position just after a ";" or "\n". Because the
    // end is always listed, the vector is never empty and Below is never given zero, even for
    // empty text.
    std::vector<size_t> places = {text.size()};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ';' || text[i] == '\n') places.push_back(i + 1);
    return places[Below(random, uint32_t(places.size()))];
}

// A run of digits (with a sign, point and exponent), or npos.
size_t NumberAt(const std::string& text, FuzzRandom& random, size_t* length) {
    std::vector<size_t> starts;
    // A start counts only when the character before it is not a letter or digit, so the "1" in
    // "a1" is skipped. A sign before the digits is not part of the run.
    for (size_t i = 0; i < text.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))
            starts.push_back(i);
    if (starts.empty()) return std::string::npos;
    const size_t at = starts[Below(random, uint32_t(starts.size()))];
    size_t end = at;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
    *length = end - at;
    return at;
}

// A text in quotes, or npos.
size_t TextAt(const std::string& text, FuzzRandom& random, size_t* length) {
    std::vector<size_t> quotes;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\'') quotes.push_back(i);
    if (quotes.size() < 2) return std::string::npos;
    // The pick is a pair of neighbouring quotes, so with texts "'a','b'" the pair may be the
    // closing and opening quotes around the comma, giving "','".
    const size_t k = Below(random, uint32_t(quotes.size() - 1));
    *length = quotes[k + 1] - quotes[k] + 1;
    return quotes[k];
}

// ---- Mutations ----------------------------------------------------------------------------

const char* const kTokens[] = {";", "(", ")", "[", "]", "'", ".", ",", "$x = ", "$x", "include 'part.txt';", "#",
                               "//", "distance", "\r\n", "=", "+", "-", "*", "/", "%", "''", "Curve", "Station",
                               "['s1']", "\"", "\\", " ", "\t", "{", "}", "::", ":"};

void InsertToken(std::string& text, FuzzRandom& random) {
    const size_t at = Below(random, uint32_t(text.size() + 1));
    if (OneIn(random, 16)) {
        // One in sixteen inserts a NUL byte instead of a token.
        text.insert(at, 1, '\0');
        return;
    }
    text.insert(at, Pick(random, kTokens));
}

// Quotes: one opened and never closed, one closed twice, a text that holds
// separators and comment marks.
void DamageQuotes(std::string& text, FuzzRandom& random) {
    size_t length = 0;
    const size_t at = TextAt(text, random, &length);
    switch (Below(random, 4)) {
    case 0: text.insert(Below(random, uint32_t(text.size() + 1)), "'"); break;
    case 1:
        // at + length - 1 is the pair's second quote, so the text is left open.
        if (at != std::string::npos) text.erase(at + length - 1, 1);  // its closing quote gone
        break;
    case 2:
        if (at != std::string::npos) text.replace(at, length, Pick(random, kTexts));
        break;
    default:
        // The insert goes just after the opening quote, putting a separator or comment marks
        // inside the text.
        if (at != std::string::npos) text.insert(at + 1, OneIn(random, 2) ? "';'" : "#//'");
        break;
    }
}

// Comments: from a point to the line's end, a line of its own, the file's
// last line without its end, a mark inside a statement or a text.
void AddComment(std::string& text, FuzzRandom& random) {
    const char* mark = OneIn(random, 2) ? "#" : "//";
    switch (Below(random, 4)) {
    case 0: text.insert(Below(random, uint32_t(text.size() + 1)), mark); break;
    // The comment hides a whole statement on a line of its own.
    case 1: text.insert(StatementPlace(text, random), std::string(mark) + " Curve.Begin(300);\r\n"); break;
    case 2: text += std::string("\r\n") + mark + " the end"; break;
    default: {
        const size_t at = StatementPlace(text, random);
        // An open parenthesis and a statement follow the mark, so a parser that ignores the
        // comment meets unbalanced text.
        text.insert(at, std::string(mark) + " (" + Statement(random));
        break;
    }
    }
}

// Includes: the file itself (one in eight), the chain and the loop of files,
// a folder, files of other kinds, names that cannot be read, forms that are
// not an include.
void AddInclude(std::string& text, FuzzRandom& random) {
    static const char* const kSelf[] = {"include 'route.csv';", "INCLUDE 'ROUTE.CSV';", "include 'sub\\..\\route.csv';"};
    static const char* const kOthers[] = {
        "include 'deep1.txt';",    "include 'loop.txt';",         "include 'sub\\part.txt';",
        "include 'part.txt';",     "Include 'PART.TXT';",         "include 'missing.txt';",
        "include '';",             "include 'C:\\nowhere\\x.txt';", "include '..\\..\\x.txt';",
        "include 'stations.txt';", "include 'scenario.txt';",     "include 'part.csv';",
        "include part.txt;",       "include 'part.txt'",          "include('part.txt');",
        "include $x;",             "include 'part' + '.txt';",    "include 'sub';",
        "include 'sub\\';",        "include 'sub/part.txt';",     "include 'deep8.txt'; include 'deep8.txt';"};
    // One in eight includes pick a spelling of the file's own name.
    text.insert(StatementPlace(text, random), std::string(OneIn(random, 8) ? Pick(random, kSelf) : Pick(random, kOthers)) + "\r\n");
}

// Long expressions: parentheses nested deep (sometimes left open), long
// sums, as a distance, a variable or an argument.
void AddLongExpression(std::string& text, FuzzRandom& random, size_t room) {
    static const size_t kDepths[] = {10, 100, 1000, 10000, 200000};
    std::string e;
    if (OneIn(random, 2)) {
        // Each level costs a "(" and a ")", hence room / 2. With room 500, a chosen depth of 10000
        // becomes 250.
        const size_t depth = std::min(room / 2, kDepths[Below(random, 5)]);
        e.assign(depth, '(');
        e += Number(random);
        // One in six leaves every parenthesis open.
        if (!OneIn(random, 6)) e.append(depth, ')');
    } else {
        // Below(random, 8) gives shifts of 0 to 14 bits, so 10, 40, 160 up to 163840 terms. Each "
        // + 1" takes four bytes, hence room / 4.
        const size_t terms = std::min(room / 4, size_t(10) << (2 * Below(random, 8)));
        e = "1";
        for (size_t k = 1; k < terms; ++k) e += OneIn(random, 8) ? " - 1" : " + 1";
    }
    std::string made;
    switch (Below(random, 3)) {
    case 0: made = e + ";"; break;
    case 1: made = "$x = " + e + ";"; break;
    default: made = "Curve.Begin(" + e + ");"; break;
    }
    text.insert(StatementPlace(text, random), made + "\r\n");
}

// A number replaced by one beyond the double's range, not a number, or an
// expression that makes one; or such a distance put in.
void EdgeNumber(std::string& text, FuzzRandom& random) {
    size_t length = 0;
    const size_t at = NumberAt(text, random, &length);
    // A fresh distance statement is inserted when the text has no number, and one time in three
    // otherwise.
    if (at == std::string::npos || OneIn(random, 3)) text.insert(StatementPlace(text, random), std::string(Pick(random, kEdgeNumbers)) + ";\r\n");
    else text.replace(at, length, Pick(random, kEdgeNumbers));
}

// Variables: set, set from themselves, used where a number stood, used
// before they are set.
void UseVariable(std::string& text, FuzzRandom& random) {
    const std::string v = Pick(random, kVariables);
    size_t length = 0;
    switch (Below(random, 3)) {
    case 0: text.insert(StatementPlace(text, random), v + " = " + Argument(random) + ";\r\n"); break;
    // The variable is set from itself, which also uses it before it is set when nothing earlier
    // assigns it.
    case 1: text.insert(StatementPlace(text, random), v + " = " + v + " * 2 + 1;\r\n"); break;
    default: {
        const size_t at = NumberAt(text, random, &length);
        if (at != std::string::npos) text.replace(at, length, v);
        break;
    }
    }
}

// The first line: other versions, encodings, kinds, or none.
void DamageHeader(std::string& text, FuzzRandom& random) {
    static const char* const kHeaders[] = {
        "Simulator Map 2.02",        "Simulator Map 2.00:utf-8",    "Simulator Map 1.00",
        "Simulator Map 9.99",        "Simulator Map 2.02:shift_jis", "Simulator Map 2.02:unknown",
        "Simulator Map 2.02:",       "Simulator Map",               "Map 2.02",
        "Simulator  map 2.02",       "Simulator Scenario 2.00",     "Simulator Station List 2.00",
        "",                          "Simulator Map 2.02 trailing", "Simulator Map 2.02:utf-8:utf-8",
        "\xEF\xBB\xBFSimulator Map 2.02", "Simulator Map 2.02;Curve.Begin(300);", "SIMULATOR MAP 2.02:SHIFT_JIS",
        "Simulator Map 2.02:utf-16", "Simulator Map 2.99999999999999999999"};
    const size_t end = text.find('\n');
    // Everything up to and including the first "\n" is replaced, or the whole text when there is
    // none. The new header always ends in "\r\n".
    text.replace(0, end == std::string::npos ? text.size() : end + 1, std::string(Pick(random, kHeaders)) + "\r\n");
}

// A scenario's lines: the route it names (itself, another scenario, the
// chain, files that cannot be read), its title (long, empty), lines that
// are neither.
void AddScenarioLine(std::string& text, FuzzRandom& random, size_t room) {
    static const char* const kLines[] = {
        "Route = route.csv",  "Route = scenario.txt", "Route = deep1.txt",      "Route = missing.txt", "Route =",
        "Route = C:\\nowhere\\x.txt", "route=part.txt", "Route = part.txt",  "ROUTE = sub\\part.txt",
        "Route = stations.txt", "Title =",            "Title",                  "= x",                 "Title = ;#",
        "Route = part.txt; # comment", "Route = 'part.txt'", "Title = \x89\xd4\x90\x85\x96\xd8"};
    std::string line = Pick(random, kLines);
    // One in eight lines is a title of 'T's, 1 to 65536 long and capped at room.
    if (OneIn(random, 8)) line = "Title = " + std::string(std::min(room, size_t(1) << Below(random, 17)), 'T');
    text.insert(StatementPlace(text, random), line + "\r\n");
}

// A stretch between statement ends repeated, now and then thousands of
// times; many stations.
void RepeatStatements(std::string& text, FuzzRandom& random, size_t room) {
    if (OneIn(random, 3)) {
        // Between 100 and 2999 lines, each a distance greater than or equal to the last, followed
        // by a station Put. The keys cycle over ten names.
        const uint32_t n = 100 + Below(random, 2900);
        std::string made;
        long d = long(Below(random, 10000));
        // The room check runs before each line is added, so the last line may pass room; the final
        // cut in MutateMapText keeps the budget.
        for (uint32_t k = 0; k < n && made.size() < room; ++k) {
            d += long(Below(random, 3000));
            made += std::to_string(d) + ";Station['s" + std::to_string(k % 10) + "'].Put(1, -8, 8);\r\n";
        }
        text.insert(StatementPlace(text, random), made);
        return;
    }
    const size_t from = StatementPlace(text, random), to = StatementPlace(text, random);
    // The two places are drawn independently; when they are equal or reversed, nothing is done.
    if (from >= to) return;
    const std::string stretch = text.substr(from, std::min(to - from, size_t(4096)));
    // Usually 1 to 50 copies; one in eight allows up to 20000, stopped earlier by room. The
    // stretch is at most 4096 bytes.
    const uint32_t times = 1 + Below(random, OneIn(random, 8) ? 20000 : 50);
    std::string more;
    for (uint32_t t = 0; t < times && more.size() + stretch.size() < room; ++t) more += stretch;
    text.insert(from, more);
}

// Statement ends: one taken away, several in a row, a line end inside a
// statement.
void DamageEnds(std::string& text, FuzzRandom& random) {
    std::vector<size_t> ends;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ';') ends.push_back(i);
    if (ends.empty()) return;
    const size_t at = ends[Below(random, uint32_t(ends.size()))];
    switch (Below(random, 3)) {
    case 0: text.erase(at, 1); break;
    case 1: text.insert(at, ";;;"); break;
    // The line end goes two characters before the ";". In "Curve.End();" that is before "(",
    // giving "Curve.End\r\n();".
    default: text.insert(at > 2 ? at - 2 : 0, "\r\n"); break;
    }
}

// A long text: a key, a list's name or a comment of up to 64 KB.
void AddLongText(std::string& text, FuzzRandom& random, size_t room) {
    const std::string unit = OneIn(random, 2) ? "\x89\xd4" : "Wa ";
    std::string long_;
    // The length limit is 200 plus up to 64 KB, capped at room; only whole units are appended, so
    // the text never ends in half a unit.
    for (size_t n = std::min(room, size_t(200 + Below(random, 64u << 10))); long_.size() + unit.size() <= n;) long_ += unit;
    static const char* const kForms[] = {"Station['%s'].Put(1, -8, 8);", "Station.Load('%s');", "# %s",
                                         "Structure['%s'].Put('0', 1, 0, 0, 0, 0, 0, 0, 0);", "include '%s';"};
    std::string form = Pick(random, kForms);
    const size_t p = form.find("%s");
    // Every form holds "%s", so find always succeeds here.
    form.replace(p, 2, long_);
    text.insert(StatementPlace(text, random), form + "\r\n");
}

void FlipCase(std::string& text, FuzzRandom& random) {
    for (char& c : text)
        if (OneIn(random, 3) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
}

}  // namespace

bool IsMapText(const FuzzBytes& input) {
    // The header is lower-cased, so "Simulator Map 2.02" matches " map ". "Map 2.02" and
    // "Simulator Map" do not match, because there is no space on both sides of the word.
    const std::string line = FirstLine(input);
    return line.find(" map ") != std::string::npos || line.find(" scenario ") != std::string::npos;
}

void MutateMapText(FuzzBytes& input, FuzzRandom& random, size_t budget) {
    std::string text(input.begin(), input.end());
    // room is zero once the text is at or over budget, so the growing mutations then add little or
    // nothing.
    const size_t room = budget > text.size() ? budget - text.size() : 0;
    switch (Below(random, 16)) {
    case 0: InsertToken(text, random); break;
    case 1: text.insert(StatementPlace(text, random), Statement(random) + (OneIn(random, 4) ? "" : "\r\n")); break;
    case 2: text.insert(StatementPlace(text, random), DistanceStatement(random) + "\r\n"); break;
    case 3: DamageQuotes(text, random); break;
    case 4: AddComment(text, random); break;
    case 5: AddInclude(text, random); break;
    case 6: AddLongExpression(text, random, room); break;
    case 7: EdgeNumber(text, random); break;
    case 8: UseVariable(text, random); break;
    case 9: DamageHeader(text, random); break;
    case 10: AddScenarioLine(text, random, room); break;
    case 11: RepeatStatements(text, random, room); break;
    case 12: DamageEnds(text, random); break;
    case 13: AddLongText(text, random, room); break;
    case 14: FlipCase(text, random); break;
    default: {  // raw damage to a stretch
        // at may equal the size, making n zero. At most 256 bytes go to MutateBytes, and its
        // result replaces them, so the text may grow or shrink.
        const size_t at = Below(random, uint32_t(text.size() + 1)), n = std::min(text.size() - at, size_t(256));
        FuzzBytes b(text.begin() + at, text.begin() + at + n);
        MutateBytes(b, random, 1u << 16);
        text.replace(at, n, std::string(b.begin(), b.end()));
        break;
    }
    }
    // This cut is what keeps the result within budget; it may split a statement or a multi-byte
    // character.
    if (text.size() > budget) text.resize(budget);
    input.assign(text.begin(), text.end());
}

// The loop file includes itself under two spellings of its name. The file in the sub folder
// includes the part one folder up. The scenario names the part as its route.
std::vector<MapFuzzFile> MapFuzzFiles() {
    const std::string header = "Simulator Map 2.02\r\n";
    std::vector<MapFuzzFile> files = {
        {"part.txt", header + "# a part\r\ndistance + 10;\r\nCurve.Begin(300);\r\ndistance + 50;\r\nCurve.End();\r\n"
                              "Station['s1'].Put(1, -8, 8);\r\n"},
        {"loop.txt", header + "SpeedLimit.Begin(50);\r\ndistance + 1;\r\ninclude 'loop.txt';\r\ninclude 'LOOP.TXT';\r\n"},
        {"sub\\part.txt", header + "include '..\\part.txt';\r\nCurve.Begin(-400);\r\n"},
        {"scenario.txt", "Simulator Scenario 2.00\r\nRoute = part.txt\r\nTitle = Part\r\n"},
    };
    for (size_t k = 1; k <= kDeepChain; ++k)
        files.push_back({"deep" + std::to_string(k) + ".txt",
                         header + "distance + 5;\r\nGradient.Begin(" + std::to_string(k) + ");\r\ninclude 'deep" +
                             std::to_string(k % kDeepChain + 1) + ".txt';\r\n"});
    return files;
}

// The comparison lower-cases each input byte against the lower-case names, so "ROUTE.CSV" matches
// too. A match anywhere counts, even inside a comment or a text.
bool IncludesItself(const FuzzBytes& input) {
    for (const char* name : {kMapRouteName, "loop.txt"}) {
        const size_t n = std::strlen(name);
        if (std::search(input.begin(), input.end(), name, name + n,
                        [](uint8_t a, char b) { return std::tolower(a) == b; }) != input.end())
            return true;
    }
    return false;
}
