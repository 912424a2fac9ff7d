// Route files through the route code: the route fuzz module (the route
// sources the map tool is built from, plus a small entry) is loaded into
// this process once and called with every input written to a file, so the
// watchdog, the crash filter and the memory bound of the fuzzing program
// hold for it. Mutations know the statement form of a route line:
// "distance,statement,statement..." with ".keyword argument;argument", and
// the newer map grammar (MapMutations.h), whose inputs find the files they
// include beside them.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "loader/loaderX86.h"
#include "objects/RuntimeObjectFoundation.h"
#include "startup/Win32Owners.h"
#include "strings/string.h"
#include "tests/TestFiles.h"
#include "tests/fuzz/FuzzMutations.h"
#include "tests/fuzz/MapMutations.h"
#include "tests/fuzz/RouteFuzzCall.h"

namespace {

// The reference analysis and walk are quadratic in a file's statements, so
// only files up to this size, whose analysed text is at most twice as long,
// are compared (about half of the inputs): there the reference adds some
// 8 ms of processor time to an input on average (up to 0.8 s for a line of
// thousands of statements); up to 32 KB it would be 57 ms on average and
// 13 s at worst, more than the rest of the checks. (A file of 4 KB that
// includes itself 33 times is analysed to 160,000 statements: the
// reference would not end.)
constexpr size_t kCompareLimit = 8192;
// Sizes. The route code takes about a millisecond of processor time for
// every 4 KB, and seconds for a file of megabytes (a 2 MB line of station
// labels: 26 s), so most inputs stay below kUsualSize, one in kLargeOneIn
// may grow to kLargeSize (lines of 64 KB and more) and one in kHugeOneIn
// to kMaxRouteSize (a line of 2 MB, a stretch repeated 20,000 times).
// Only inputs up to kUsualSize breed, or the pool fills with large ones
// and so does every input made from it.
constexpr size_t kUsualSize = 32u << 10;
constexpr size_t kLargeSize = 256u << 10;
constexpr uint32_t kLargeOneIn = 32;
constexpr uint32_t kHugeOneIn = 5000;
constexpr size_t kMaxRouteSize = 4u << 20;

// ---- The module ---------------------------------------------------------------------

class RouteModule {
public:
    ~RouteModule() { FreeModuleBlocks(blocks_); }

    // Loads and links the image on first use; the problem stays for later calls.
    const std::string& Load() {
        if (tried_) return problem_;
        tried_ = true;
        // COM stays initialised on this thread, as the runtime's start-up
        // leaves it for the map tool and the viewer: opening the route file
        // looks for a shortcut through COM, which would otherwise set COM up
        // and take it down again (a window made and destroyed) for every input.
        com_.emplace();
#ifdef ORVANE_ROUTE_FUZZ_IMAGE
        KernelHandle file(CreateFileA(WinePath(ORVANE_ROUTE_FUZZ_IMAGE).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        StringHandle error;
        if (!file.IsValid()) {
            problem_ = "the route fuzz module image cannot be opened";
        } else if (!ReadImageBlocks(file.Get(), 0, blocks_, error)) {
            problem_ = "the route fuzz module image cannot be read";
        } else {
            ModuleImage image;
            image.code = blocks_.code;
            image.codeSize = blocks_.codeSize;
            image.data = blocks_.data;
            image.dataSize = blocks_.dataSize;
            if (!LinkImports(image, blocks_.imports, blocks_.importSize, error))
                problem_ = "the route fuzz module does not link";
            else
                FlushInstructionCache(GetCurrentProcess(), blocks_.code, blocks_.codeSize);
        }
#else
        problem_ = "built without the route fuzz module";
#endif
        return problem_;
    }

    // The entry routine is byte 0 of the code block.
    void Call(RouteFuzzCall& call) { reinterpret_cast<int(__cdecl*)(RouteFuzzCall*)>(blocks_.code)(&call); }

private:
    std::optional<ComInitialization> com_;
    ModuleBlocks blocks_;
    bool tried_ = false;
    std::string problem_;
};

// ---- Lines of a route file ------------------------------------------------------------

using Line = std::string;  // bytes, with their line end

std::vector<Line> SplitLines(const FuzzBytes& bytes) {
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            lines.emplace_back(bytes.begin() + start, bytes.begin() + i + 1);
            start = i + 1;
        }
    }
    if (start < bytes.size()) lines.emplace_back(bytes.begin() + start, bytes.end());
    return lines;
}

FuzzBytes JoinLines(const std::vector<Line>& lines) {
    FuzzBytes out;
    for (const Line& l : lines) out.insert(out.end(), l.begin(), l.end());
    return out;
}

// The line without its end, and its end.
size_t BodyLength(const Line& l) {
    size_t n = l.size();
    while (n && (l[n - 1] == '\n' || l[n - 1] == '\r')) --n;
    return n;
}

template <size_t N>
const char* Pick(FuzzRandom& random, const char* const (&table)[N]) {
    return table[Below(random, N)];
}

const char* const kEdgeNumbers[] = {
    "0", "-0", "1e308", "-1e308", "1e309", "NaN", "nan", "-nan", "inf", "-Infinity", "2147483647", "2147483648",
    "-2147483648", "-2147483649", "4294967296", "99999999999999999999999", "1e-320", "0x10", "&H7FFFFFFF", ".5",
    "5.", "-", "+", "e5", "1e", "12abc", "  7  ", "1d3", "", " ", "1.#INF", "\x82\x52\x82\x4f\x82\x4f",  // full-width 300
};
const char* const kKeywords[] = {".curve", ".pitch", ".limit",  ".sta",        ".freeobj",   "Track.Curve",
                                 ".PITCH", ".Limit", "TRACK.STA", ".FreeObj",   ".curveball", ".rail",
                                 ".",      "Track.", ".sta.sta",  ".curve.pitch"};
// Bytes that are not Shift_JIS: lone lead bytes, leads before a byte that
// cannot trail, single bytes no table maps.
const char* const kBadShiftJis[] = {"\x81", "\x9f", "\xe0", "\xfc", "\x80", "\xa0", "\xfd", "\xff",
                                    "\x81\x7f", "\x81\r", "\x81,", "\x82;", "\xef\xfc", "\x85\x40"};
const char* const kNames[] = {"\x89\xd4\x90\x85\x96\xd8",  // 花水木
                              "\x8a\x43\x95\x6c\x8c\xf6\x89\x80", "A", ""};

std::string Number(FuzzRandom& random) {
    if (OneIn(random, 2)) return Pick(random, kEdgeNumbers);
    char text[32];
    const int32_t v = OneIn(random, 2) ? int32_t(Below(random, 2000)) - 1000 : int32_t(InterestingNumber(random, 1000));
    std::snprintf(text, sizeof text, OneIn(random, 4) ? "%d.25" : "%d", v);
    return text;
}

// A statement as a route line holds it, sometimes without its argument.
std::string Statement(FuzzRandom& random) {
    std::string s = Pick(random, kKeywords);
    switch (Below(random, 4)) {
    case 0: return s;  // no argument at all
    case 1: return s + " ";
    default: break;
    }
    s += ' ';
    if (s.find("sta") != std::string::npos && OneIn(random, 2)) return s + Pick(random, kNames) + ";";
    const uint32_t n = 1 + Below(random, 6);
    for (uint32_t i = 0; i < n; ++i) s += (i ? ";" : "") + Number(random);
    if (OneIn(random, 3)) s += ";";
    return s;
}

// Where a keyword starts in the body of a line, or npos.
size_t KeywordAt(const Line& l, FuzzRandom& random) {
    std::vector<size_t> dots;
    for (size_t i = 0, n = BodyLength(l); i < n; ++i)
        if (l[i] == '.') dots.push_back(i);
    return dots.empty() ? std::string::npos : dots[Below(random, uint32_t(dots.size()))];
}

// The distance of a line whose first field is a plain number, or fallback.
long DistanceOf(const Line& l, long fallback) {
    char* end = nullptr;
    const long d = std::strtol(l.c_str(), &end, 10);
    return end != l.c_str() && end && *end == ',' ? d : fallback;
}

// A line with one of the problems the survey lists, put behind line i: a
// distance lower than that line's, a statement whose first argument is
// blank, or a radius, gradient or object offset that is not a number.
void AddProblemLine(std::vector<Line>& lines, uint32_t i, FuzzRandom& random) {
    static const char* const kNoArgument[] = {".curve", ".curve ;300", ".Pitch ;", ".limit ", ".sta ;",
                                              "Track.Sta", ".limit ;;;", ".pitch \t;5"};
    static const char* const kNotANumber[] = {".curve abc;0", ".curve 3OO", ".pitch --3", ".pitch 1.2.3",
                                              ".curve \x82\x52\x82\x4f\x82\x4f", ".freeobj 0;1;zz", ".freeobj 0;1;1e",
                                              ".curve 12abc;0", ".pitch 0x10", ".curve &H10", ".freeobj 0;0;-"};
    const long d = DistanceOf(lines[i], 1000);
    std::string made;
    switch (Below(random, 3)) {
    case 0: made = std::to_string(d - 1 - long(Below(random, 5000))) + ",.curve 400;0"; break;  // out of order
    case 1: made = std::to_string(d) + "," + Pick(random, kNoArgument); break;
    default: made = std::to_string(d + 25) + "," + Pick(random, kNotANumber); break;
    }
    lines.insert(lines.begin() + i + 1, made + "\r\n");
}

// Many stations: lines of their own at rising distances, or all on one
// line; names each their own or all the same.
void AddStations(std::vector<Line>& lines, uint32_t i, FuzzRandom& random, size_t room) {
    const uint32_t n = 100 + Below(random, 2900);
    const bool oneLine = OneIn(random, 4), sameName = OneIn(random, 3);
    long d = DistanceOf(lines[i], 0);
    std::string made = oneLine ? std::to_string(d) : "";
    for (uint32_t k = 0; k < n && made.size() < room; ++k) {
        const std::string name = std::string(kNames[k % 3]) + (sameName ? "" : std::to_string(k));
        if (oneLine) {
            made += ",.sta " + name + ";";
        } else {
            d += long(Below(random, 3000));
            made += std::to_string(d) + ",.sta " + name + ";\r\n";
        }
    }
    lines.insert(lines.begin() + i + 1, oneLine ? made + "\r\n" : made);
}

// A label far longer than the canvas: a station name, or a speed limit,
// curve or gradient argument (the marks show those as their text).
void AddLongLabel(std::vector<Line>& lines, uint32_t i, FuzzRandom& random, size_t room) {
    static const char* const kUnits[] = {"\x89\xd4", "W", "\x81\x40", "a b ", "\x82\x60"};  // 花, full-width space, Ａ
    static const char* const kStatements[] = {".sta ", ".limit ", ".curve 300;", ".pitch ", ".sta 1;"};
    const std::string unit = Pick(random, kUnits);
    const size_t length = std::min(room, size_t(200 + Below(random, 64u << 10)));
    std::string label;
    while (label.size() + unit.size() <= length) label += unit;
    lines.insert(lines.begin() + i + 1,
                 std::to_string(DistanceOf(lines[i], 0) + 10) + "," + Pick(random, kStatements) + label + "\r\n");
}

// $Include lines (the simulator's layout, so With Track comes first now and
// then): part.csv beside the route (kPart), with offsets and weights, in
// other folders, names that cannot be read; one in eight the route file
// itself (route.csv), which multiplies what is read (such inputs do not
// breed: see Breeds).
const char kPart[] = "0,.sta Part;\r\n50,.curve 300;0\r\n";
void AddInclude(std::vector<Line>& lines, uint32_t i, FuzzRandom& random) {
    static const char* const kSelf[] = {"$Include(route.csv)", "$Include(route.csv:1000)",
                                        "$Include( ROUTE.CSV ; 2 ; part.csv ; 1)"};
    static const char* const kOthers[] = {
        "$Include(part.csv)",   "$Include(part.csv:1000)",     "$Include(.\\part.csv:-50)", "$Include(part.csv:nan)",
        "$Include(..\\part.csv)", "$Include(part.csv",         "$Include(C:\\nowhere\\x.csv)", "$Include(part.csv:1e308)",
        "$Include()",           "$include(part.csv),$Include(PART.CSV)", "$Include(part.csv ; 1 ; missing.csv ; 9)"};
    const char* made = OneIn(random, 8) ? Pick(random, kSelf) : Pick(random, kOthers);
    lines.insert(lines.begin() + i, std::string(made) + "\r\n");
    if (OneIn(random, 2)) lines.insert(lines.begin(), "With Track\r\n");
}

// One mutation of the lines; the file grows to at most budget bytes.
void MutateLines(std::vector<Line>& lines, FuzzRandom& random, size_t budget) {
    if (lines.empty()) lines.push_back("0,.curve 300;0\r\n");
    size_t total = 0;
    for (const Line& line : lines) total += line.size();
    const size_t room = budget > total ? budget - total : 0;
    const uint32_t count = uint32_t(lines.size());
    const uint32_t i = Below(random, count);
    Line& l = lines[i];
    const size_t body = BodyLength(l);
    switch (Below(random, 20)) {
    case 0: {  // an edge number as the distance
        const size_t comma = l.find(',');
        l = Number(random) + (comma == std::string::npos || comma > body ? "," + l : l.substr(comma));
        break;
    }
    case 1: {  // an edge number as an argument
        const size_t k = KeywordAt(l, random);
        if (k == std::string::npos) break;
        size_t a = l.find(' ', k);
        if (a == std::string::npos || a > body) a = body;
        else ++a;
        size_t e = a;
        while (e < body && l[e] != ';' && l[e] != ',') ++e;
        l.replace(a, e - a, (a == body ? " " : "") + Number(random));
        break;
    }
    case 2:  // distances out of order
        std::swap(l, lines[Below(random, count)]);
        if (OneIn(random, 2)) std::reverse(lines.begin() + i, lines.begin() + std::min(count, i + 1 + Below(random, 40)));
        break;
    case 3: {  // a statement left without its argument
        const size_t k = KeywordAt(l, random);
        if (k == std::string::npos) break;
        size_t e = k + 1;
        while (e < body && l[e] != ' ' && l[e] != ';' && l[e] != ',') ++e;
        l = l.substr(0, e) + (OneIn(random, 2) ? "" : OneIn(random, 2) ? " ;;" : " ") + l.substr(body);
        break;
    }
    case 4: {  // bytes that are not Shift_JIS
        const std::string bad = Pick(random, kBadShiftJis);
        if (OneIn(random, 4)) l = l.substr(0, body) + bad;  // a lead byte against the line end or the file's end
        else l.insert(Below(random, uint32_t(body + 1)), bad);
        break;
    }
    case 5: {  // a very long line
        std::string piece = OneIn(random, 2) ? "," + Statement(random) : std::string(1, "a;, .\x81"[Below(random, 6)]);
        const size_t longest = budget > kLargeSize && OneIn(random, 2) ? (2u << 20)
                               : budget > kUsualSize                  ? (64u << 10) + Below(random, 64u << 10)
                                                                      : 1 + Below(random, uint32_t(kUsualSize));
        const size_t target = std::min(room, longest);
        std::string run;
        run.reserve(target + piece.size());
        while (run.size() < target) run += piece;
        l.insert(body, run);
        break;
    }
    case 6: {  // a new statement line, a continuation line or several statements on one line
        std::string made = OneIn(random, 3) ? "" : Number(random);
        if (!OneIn(random, 6)) made += ",";
        for (uint32_t n = 1 + (OneIn(random, 3) ? Below(random, 4) : 0); n > 0; --n)
            made += Statement(random) + (n > 1 ? "," : "");
        lines.insert(lines.begin() + Below(random, count + 1), made + (OneIn(random, 8) ? "\n" : "\r\n"));
        break;
    }
    case 7:  // upper and lower case, Track. prefixes
        for (size_t k = 0; k < body; ++k)
            if (OneIn(random, 3) && ((l[k] >= 'a' && l[k] <= 'z') || (l[k] >= 'A' && l[k] <= 'Z'))) l[k] ^= 0x20;
        if (OneIn(random, 2)) {
            const size_t k = KeywordAt(l, random);
            if (k != std::string::npos) l.insert(k, OneIn(random, 2) ? "Track" : "TRACK");
        }
        break;
    case 8:  // line ends: LF alone, CR alone, none, NUL bytes
        switch (Below(random, 4)) {
        case 0: l = l.substr(0, body) + "\n"; break;
        case 1: l = l.substr(0, body) + "\r"; break;
        case 2: l = l.substr(0, body); break;
        default: l.insert(Below(random, uint32_t(body + 1)), 1, '\0'); break;
        }
        break;
    case 9: {  // a stretch of lines repeated (many statements)
        const uint32_t n = std::min(count - i, 1 + Below(random, 20));
        const std::vector<Line> stretch(lines.begin() + i, lines.begin() + i + n);
        size_t bytes = 0;
        for (const Line& s : stretch) bytes += s.size();
        const uint32_t times = 1 + Below(random, OneIn(random, 8) ? 20000 : 50);
        std::vector<Line> more;
        for (uint32_t t = 0; t < times && (t + 1) * bytes < std::min(room, kMaxRouteSize / 2); ++t)
            more.insert(more.end(), stretch.begin(), stretch.end());
        lines.insert(lines.begin() + i, more.begin(), more.end());
        break;
    }
    case 10:  // lines removed
        lines.erase(lines.begin() + i, lines.begin() + std::min(count, i + 1 + Below(random, 8)));
        break;
    case 11:  // comments
        if (OneIn(random, 2)) l.insert(0, ";");
        else l.insert(Below(random, uint32_t(body + 1)), OneIn(random, 2) ? ";" : "//");
        break;
    case 12: {  // a statement put on the end of a line
        const std::string s = Statement(random);
        l.insert(body, (OneIn(random, 4) ? "" : ",") + s);
        break;
    }
    case 13: {  // the simulator's own layout: With lines, positions alone, statements on their own lines
        static const char* const kPieces[] = {"With Track\r\n", "With Structure\r\n", "With\r\n", "8400.\r\n",
                                              "$Include(missing.csv:100)\r\n", "$Include(\r\n", ".Sta A$Chr(44)B;\r\n",
                                              "$Chr(999),$Chr(\r\n", ".Curve(600;0)\r\n", "  ; .sta gone\r\n"};
        if (OneIn(random, 2)) lines.insert(lines.begin() + i, Pick(random, kPieces));
        else l = l.substr(l.find(',') == std::string::npos || l.find(',') > body ? 0 : l.find(',') + 1);
        break;
    }
    case 14: {  // RW: a [Railway] section and commands with parentheses of every kind
        static const char* const kPieces[] = {"[Railway]\r\n", "[railway ]\r\n", "[Other]\r\n",
                                              "100 @Curve(600, 0) @Station(A (B), 1) ; c\r\n", "@Pitch(((\r\n",
                                              "200 @Sta() @Limit(80,\r\n", "@FreeObj(0, 1, -2)\r\n", "@)(\r\n"};
        lines.insert(lines.begin() + i, Pick(random, kPieces));
        break;
    }
    case 15: AddProblemLine(lines, i, random); break;
    case 16: AddStations(lines, i, random, room); break;
    case 17: AddLongLabel(lines, i, random, room); break;
    case 18: AddInclude(lines, i, random); break;
    default: {  // raw damage to one line
        FuzzBytes b(l.begin(), l.end());
        MutateBytes(b, random, 1u << 16);
        l.assign(b.begin(), b.end());
        break;
    }
    }
}

// UTF-8 text in Shift_JIS (characters it has no code for become its default).
std::string ShiftJisOfUtf8(const std::string& utf8) {
    if (utf8.empty()) return utf8;
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(size_t(std::max(0, MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], int(wide.size())))));
    std::string out(wide.size() * 2, '\0');
    out.resize(size_t(std::max(0, WideCharToMultiByte(932, 0, wide.data(), int(wide.size()), &out[0], int(out.size()),
                                                      nullptr, nullptr))));
    return out;
}

// A sample of the grammar as a seed: in Shift_JIS, as its first line then
// declares (the seeds stay Shift_JIS, as the mutations expect of them).
FuzzBytes ShiftJisSeed(const FuzzBytes& utf8) {
    std::string text = ShiftJisOfUtf8(std::string(utf8.begin(), utf8.end()));
    const size_t declared = text.find(":utf-8");
    if (declared != std::string::npos && declared < text.find('\n')) text.replace(declared, 6, ":shift_jis");
    return FuzzBytes(text.begin(), text.end());
}

#ifdef ORVANE_ROUTE_SAMPLES
// The sample map of the grammar and what it reads, copied beside the input:
// a seed made of the sample reads its parts and lists.
const char* const kMapSampleFiles[] = {"hoshimizaka.txt",          "hoshimizaka_west.txt",
                                       "hoshimizaka_stations.txt", "hoshimizaka_structures.txt",
                                       "hoshimizaka_parts\\east.txt", "hoshimizaka_parts\\coast.txt"};
#endif

uint32_t Hash(const FuzzBytes& bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

// ---- The target ---------------------------------------------------------------------

class RouteTarget : public FuzzTarget {
public:
    ~RouteTarget() override {
        if (path_.empty()) return;
        DeleteFileA(path_.c_str());
        for (auto f = written_.rbegin(); f != written_.rend(); ++f)
            if (!DeleteFileA(f->c_str())) RemoveDirectoryA(f->c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    const char* Name() const override { return "route"; }
    size_t MaxInputSize() const override { return kMaxRouteSize; }
    int ReplayRounds() const override { return 25; }

    std::vector<FuzzBytes> Seeds() override {
        std::vector<FuzzBytes> seeds;
#ifdef ORVANE_ROUTE_SAMPLES
        for (const char* name : {"hanamizuki.csv", "kogane.csv", "minatomachi.csv"}) {
            FuzzBytes sample;
            if (ReadFileBytes(WinePath(std::string(ORVANE_ROUTE_SAMPLES) + "/" + name), sample))
                seeds.push_back(sample);
        }
#endif
        if (!module_.Load().empty()) return seeds;
        // Generated routes: a small one the reference still walks, and a long one.
        for (const auto& g : {std::make_pair(1u, 120), std::make_pair(2u, 3000)}) {
            const FuzzBytes bytes = Generated(kRouteFuzzGenerate, g.first, g.second);
            if (!bytes.empty()) seeds.push_back(bytes);
        }
        // The map grammar: the sample map and its scenario (their parts and
        // lists beside the input), small and long generated maps.
#ifdef ORVANE_ROUTE_SAMPLES
        for (const char* name : {"hoshimizaka.txt", "hoshimizaka_scenario.txt"}) {
            FuzzBytes sample;
            if (ReadFileBytes(WinePath(std::string(ORVANE_ROUTE_SAMPLES) + "/" + name), sample))
                seeds.push_back(ShiftJisSeed(sample));
        }
#endif
        for (const auto& g : {std::make_pair(3u, 120), std::make_pair(4u, 3000)}) {
            const FuzzBytes bytes = Generated(kRouteFuzzGenerateMap, g.first, g.second);
            if (!bytes.empty()) seeds.push_back(bytes);
        }
        return seeds;
    }

    // What the module's generator gives (its station list: seed and statements unused).
    FuzzBytes Generated(RouteFuzzOperation operation, uint32_t seed, int32_t statements) {
        RouteFuzzCall call{};
        call.operation = operation;
        call.seed = seed;
        call.statements = statements;
        module_.Call(call);
        StringHandle bytes = StringHandle::Adopt(call.result);
        if (!bytes.Get() || bytes.Get()->length <= 0) return FuzzBytes();
        return FuzzBytes(bytes.Get()->text + 1, bytes.Get()->text + 1 + bytes.Get()->length);
    }

    void Mutate(FuzzBytes& input, FuzzRandom& random) override {
        const size_t budget = std::max(input.size(), OneIn(random, kHugeOneIn)    ? kMaxRouteSize
                                                     : OneIn(random, kLargeOneIn) ? kLargeSize
                                                                                  : kUsualSize);
        const uint32_t n = 1 + Below(random, OneIn(random, 4) ? 8 : 3);
        if (OneIn(random, 10)) {
            for (uint32_t k = 0; k < n; ++k) MutateBytes(input, random, budget);
        } else if (IsMapText(input)) {
            // The grammar's own damage, and now and then a line's.
            for (uint32_t k = 0; k < n; ++k) {
                if (OneIn(random, 6)) {
                    std::vector<Line> lines = SplitLines(input);
                    MutateLines(lines, random, budget);
                    input = JoinLines(lines);
                } else {
                    MutateMapText(input, random, budget);
                }
            }
        } else {
            std::vector<Line> lines = SplitLines(input);
            for (uint32_t k = 0; k < n; ++k) MutateLines(lines, random, budget);
            input = JoinLines(lines);
        }
        if (OneIn(random, 12)) Reencode(input, random);
        if (input.size() > kMaxRouteSize) input.resize(kMaxRouteSize);
    }

    // Small inputs that do not include themselves (nor the map that
    // includes itself): every further self include multiplies what such an
    // input reads, up to the bound of 4 MB that takes seconds.
    bool Breeds(const FuzzBytes& input) const override { return input.size() <= kUsualSize && !IncludesItself(input); }

    // The whole file in another encoding, or with its mark damaged: byte
    // order marks, UTF-16 of either order (of odd length too), text that
    // is valid UTF-8 or nearly.
    static void Reencode(FuzzBytes& input, FuzzRandom& random) {
        switch (Below(random, 8)) {
        case 0: input.insert(input.begin(), {0xEF, 0xBB, 0xBF}); break;
        case 1:
        case 2: {  // each byte as a UTF-16 unit (the text is not converted: odd units on purpose)
            const bool big = Below(random, 2);
            FuzzBytes wide = big ? FuzzBytes{0xFE, 0xFF} : FuzzBytes{0xFF, 0xFE};
            for (uint8_t b : input) {
                wide.push_back(big ? 0 : b);
                wide.push_back(big ? b : 0);
            }
            if (OneIn(random, 2) && !wide.empty()) wide.pop_back();  // cut in the middle of a unit
            input.swap(wide);
            break;
        }
        case 3: input.insert(input.begin() + Below(random, uint32_t(input.size() + 1)), {0xE8, 0x8A, 0xB1}); break;  // 花 in UTF-8
        case 4: input.insert(input.begin() + Below(random, uint32_t(input.size() + 1)), {0xC0, 0xAF, 0xED, 0xA0, 0x80}); break;
        case 5: AsUtf16(input, random); break;
        case 6: AsUtf8(input, random); break;
        default: {  // marks that contradict each other or the text
            static const FuzzBytes kMarks[] = {{0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}, {0xFF, 0xFE, 0xEF, 0xBB, 0xBF},
                                               {0xEF, 0xBB}, {0xFF}, {0xFE, 0xFF, 0x00}, {0xFF, 0xFE, 0x00, 0xD8}};
            const FuzzBytes& mark = kMarks[Below(random, 6)];
            input.insert(input.begin(), mark.begin(), mark.end());
            break;
        }
        }
    }

    // The text converted from Shift_JIS to UTF-16 as an editor saves it,
    // with or without its mark, in either order, sometimes cut in the
    // middle of a unit or with a lone surrogate.
    static void AsUtf16(FuzzBytes& input, FuzzRandom& random) {
        std::wstring wide = Wide(input);
        if (OneIn(random, 4)) wide.insert(Below(random, uint32_t(wide.size() + 1)), 1, wchar_t(0xD800 + Below(random, 0x800)));
        const bool big = OneIn(random, 3);
        FuzzBytes out;
        if (!OneIn(random, 4)) out = big ? FuzzBytes{0xFE, 0xFF} : FuzzBytes{0xFF, 0xFE};
        for (wchar_t c : wide) {
            out.push_back(uint8_t(big ? c >> 8 : c));
            out.push_back(uint8_t(big ? c : c >> 8));
        }
        if (OneIn(random, 3) && !out.empty()) out.pop_back();  // odd length
        input.swap(out);
    }

    // The text converted to UTF-8, with or without its mark, then damaged
    // now and then: a sequence cut at the end, an overlong form, a lone
    // continuation byte, a surrogate, a code beyond U+10FFFF.
    static void AsUtf8(FuzzBytes& input, FuzzRandom& random) {
        const std::wstring wide = Wide(input);
        std::string narrow(wide.size() * 3 + 1, '\0');
        const int n = wide.empty() ? 0
                                   : WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &narrow[0],
                                                         int(narrow.size()), nullptr, nullptr);
        FuzzBytes out;
        if (OneIn(random, 2)) out = {0xEF, 0xBB, 0xBF};
        out.insert(out.end(), narrow.begin(), narrow.begin() + std::max(n, 0));
        static const FuzzBytes kBad[] = {{0xE8, 0x8A}, {0xC0, 0xAF}, {0x80}, {0xED, 0xA0, 0x80}, {0xF4, 0x90, 0x80, 0x80}};
        if (OneIn(random, 2)) {
            const FuzzBytes& bad = kBad[Below(random, 5)];
            const size_t at = OneIn(random, 2) ? out.size() : Below(random, uint32_t(out.size() + 1));
            out.insert(out.begin() + at, bad.begin(), bad.end());
        }
        input.swap(out);
    }

    // Shift_JIS bytes as UTF-16 (bytes that are not Shift_JIS become the
    // default character).
    static std::wstring Wide(const FuzzBytes& input) {
        if (input.empty()) return std::wstring();
        std::wstring wide(input.size(), L'\0');
        const int n = MultiByteToWideChar(932, 0, reinterpret_cast<const char*>(input.data()), int(input.size()),
                                          &wide[0], int(wide.size()));
        wide.resize(std::max(n, 0));
        return wide;
    }

    FuzzOutcome Run(const FuzzBytes& input) override {
        const std::string& problem = module_.Load();
        if (!problem.empty()) return {false, problem};
        if (path_.empty()) {
            // A folder of this process's own, where the route file always
            // has the name the $Include mutations give.
            char temp[MAX_PATH];
            GetTempPathA(MAX_PATH, temp);
            folder_ = std::string(temp) + "orvane-route-fuzz-" + std::to_string(GetCurrentProcessId());
            CreateDirectoryA(folder_.c_str(), nullptr);
            path_ = folder_ + "\\" + kMapRouteName;
            if (!WriteBeside("part.csv", kPart)) return {false, "the included file was not written"};
            // What the grammar's inputs include and load.
            std::vector<MapFuzzFile> files = MapFuzzFiles();
            const FuzzBytes list = Generated(kRouteFuzzStationList, 0, 0);
            files.push_back({"stations.txt", std::string(list.begin(), list.end())});
#ifdef ORVANE_ROUTE_SAMPLES
            for (const char* name : kMapSampleFiles) {
                FuzzBytes sample;
                std::string unixName = name;
                std::replace(unixName.begin(), unixName.end(), '\\', '/');
                if (!ReadFileBytes(WinePath(std::string(ORVANE_ROUTE_SAMPLES) + "/" + unixName), sample))
                    return {false, std::string("the sample was not read: ") + name};
                files.push_back({name, std::string(sample.begin(), sample.end())});
            }
#endif
            for (const MapFuzzFile& f : files)
                if (!WriteBeside(f.name, f.bytes)) return {false, "the included file was not written: " + f.name};
        }
        {
            KernelHandle file(CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD written = 0;
            if (!file.IsValid() ||
                (!input.empty() && (!WriteFile(file.Get(), input.data(), DWORD(input.size()), &written, nullptr) ||
                                    written != input.size())))
                return {false, "the route file was not written"};
        }
        StringHandle path(path_.c_str());
        RouteFuzzCall call{};
        call.operation = kRouteFuzzRun;
        call.path = path.Get();
        call.settings = Hash(input);  // the same settings every time the input is run
        call.compareLimit = input.size() <= kCompareLimit ? int32_t(2 * kCompareLimit) : 0;
        // One input in sixteen is saved again while it is read, as an editor
        // saves a file the viewer follows: what is read then is some mix of
        // the two, so it is not compared with the reference's own reading.
        const bool racing = call.settings % 16 == 5;
        if (racing) call.compareLimit = 0;
        std::thread saving;
        if (racing)
            saving = std::thread([this, &input] {
                KernelHandle again(CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                if (!again.IsValid()) return;
                const size_t half = input.size() / 2;
                DWORD written = 0;
                SetFilePointer(again.Get(), LONG(half), nullptr, FILE_BEGIN);
                SetEndOfFile(again.Get());
                static const char kTail[] = "\r\n9999,.sta saved;,.curve 5";
                WriteFile(again.Get(), kTail, DWORD(sizeof kTail - 1), &written, nullptr);
            });
        const int32_t liveBefore = RuntimeLiveObjectCount();
        module_.Call(call);
        if (saving.joinable()) saving.join();
        StringHandle fault = StringHandle::Adopt(call.result);
        FuzzOutcome out;
        // Read as a route: it drew, or its statements all lie before the
        // start distance (and drawing nothing is right).
        out.accepted = call.shapes > 0 || call.pastEnd != 0;
        if (fault.Get()) out.fault.assign(reinterpret_cast<const char*>(fault.Get()->text + 1), fault.Get()->length);
        const int32_t leaked = RuntimeLiveObjectCount() - liveBefore;
        if (out.fault.empty() && leaked != 0) out.fault = std::to_string(leaked) + " objects left alive";
        return out;
    }

private:
    // A file of the input's folder (its folders made first), deleted with the folder.
    bool WriteBeside(const std::string& name, const std::string& bytes) {
        for (size_t slash = name.find('\\'); slash != std::string::npos; slash = name.find('\\', slash + 1)) {
            const std::string sub = folder_ + "\\" + name.substr(0, slash);
            if (CreateDirectoryA(sub.c_str(), nullptr)) written_.push_back(sub);
        }
        const std::string path = folder_ + "\\" + name;
        KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return false;
        written_.push_back(path);
        DWORD written = 0;
        return bytes.empty() || (WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size());
    }

    RouteModule module_;
    std::string folder_, path_;
    std::vector<std::string> written_;  // files and folders beside the input, in the order made
};

RouteTarget gRoute;
FuzzTargetRegistration gRegistration(gRoute);

}  // namespace
