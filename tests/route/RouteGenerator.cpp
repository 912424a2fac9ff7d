/*
 * Generates pseudo-random route lines from a seed and writes each one in two textual forms.
 * RouteGenerator steps a linear congruential sequence, and NextContents uses it to fill a
 * GeneratedLine with a comment or a statement kind, a distance, a spelling and an optional second
 * statement. DistanceLine renders that line as comma-separated distance text, and MapLines renders
 * it as map-grammar statements. Each whole-route builder starts a fresh generator from the seed
 * and draws lines until the statement count is reached. It then either converts the result to
 * Shift_JIS or feeds it to a RouteNormaliser, so one seed gives one line sequence in every form.
 */
#include "route/LinesLayout.h"
#include "tests/route/RouteGenerator.h"

#include "route/RouteReading.h"

#include "tests/route/RouteCheck.h"

namespace generator {

namespace {

route::Text Num(double v) { return route::Text::Adopt(StringStr(v)); }

route::Text Cat(StringValue* a, StringValue* b) { return route::Join(a, b); }
route::Text Cat(const route::Text& a, StringValue* b) { return route::Join(a.Get(), b); }

// The key of StationName(i) in the generated station list.
StringValue* StationKey(int32_t i) {
    // Keys cycle on i % 8 just as StationName does, so key i and name i stay paired in the station
    // list and in the map's Station[...] references.
    switch (i % 8) {
    case 0: return L("s0");
    case 1: return L("s1");
    case 2: return L("s2");
    case 3: return L("s3");
    case 4: return L("s4");
    case 5: return L("s5");
    case 6: return L("s6");
    default: return L("s7");
    }
}

// The file, map and station-list builders all end here, so all their bytes share one encoding.
route::Text ShiftJis(const route::Text& utf8) {
    route::Object sjis = route::Object::Adopt(getTextEncoding(0x0A01, 0, 0));
    return route::Text::Adopt(StringConvertEncoding(utf8.Get(), sjis.Get()));
}

}  // namespace

// A sta value goes up to 63 and reuses these eight names, so value 9 names the same station as
// value 1.
StringValue* StationName(int32_t i) {
    switch (i % 8) {
    case 0: return L("花水木");
    case 1: return L("桜台");
    case 2: return L("若葉町");
    case 3: return L("湯ノ沢");
    case 4: return L("黄金");
    case 5: return L("市役所前");
    case 6: return L("港南");
    default: return L("北山公園");
    }
}

// A 32-bit linear congruential step that wraps on overflow. Dropping the low 8 bits, whose period
// is short in such generators, leaves 24-bit results.
uint32_t RouteGenerator::Next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 8;
}

// The numbers are drawn in the order the generated routes have always drawn
// them, so that a seed gives the route it gave.
GeneratedLine RouteGenerator::NextContents() {
    GeneratedLine g;
    g.number = ++line_;
    // Percentage buckets: 0 to 3 make a comment (4%), 4 to 29 a continuation (26%), and 30 to 99 a
    // line with its own distance (70%).
    const int32_t kind = Below(100);
    if (kind < 4) return g;  // a comment
    // A continuation keeps distance_ and draws only its spacing. Any other line advances distance_
    // by 5 to 64, so distances strictly increase between non-continuation lines.
    g.continuation = kind < 30;
    if (g.continuation) g.spaced = Below(2) == 0;
    else distance_ += 5 + Below(60);
    g.distance = distance_;
    // The statement kind comes from a second percentage: curve 30, pitch 20, limit 15, sta 10 and
    // freeobj 25.
    const int32_t what = Below(100);
    if (what < 30) {
        g.kind = GeneratedLine::kCurve;
        // A quarter of curves keep value 0; the rest get a signed radius from 150 to 1999.
        if (Below(4) != 0) {
            const int32_t side = Below(2) ? 1 : -1;
            g.value = side * (150 + Below(1850));
        }
        g.otherSpelling = Below(10) == 0;
    } else if (what < 50) {
        g.kind = GeneratedLine::kPitch;
        // Below(41) - 20 gives a gradient from -20 to 20.
        g.value = Below(41) - 20;
        g.otherSpelling = Below(5) == 0;
        g.closed = Below(2) != 0;
    } else if (what < 65) {
        g.kind = GeneratedLine::kLimit;
        // Gives 25, 30, and so on up to 120.
        g.value = 25 + 5 * Below(20);
        g.otherSpelling = Below(6) == 0;
    } else if (what < 75) {
        g.kind = GeneratedLine::kSta;
        g.value = Below(64);
    } else {
        g.kind = GeneratedLine::kFreeObj;
        g.value = Below(30);
        g.offset = Below(41) - 20;
    }
    // Only lines with their own distance draw here, one in eight on average. Continuations skip
    // the Below(8) draw altogether, and that changes every later number in the sequence.
    if (!g.continuation && Below(8) == 0) g.second = Below(2) ? GeneratedLine::kLevel : GeneratedLine::kLimit60;
    return g;
}

route::Text RouteGenerator::NextLine(int32_t* statements) { return DistanceLine(NextContents(), statements); }

// Reset first, so a comment line reports zero statements.
route::Text DistanceLine(const GeneratedLine& g, int32_t* statements) {
    *statements = 0;
    if (g.kind == GeneratedLine::kComment) return Cat(L("; 区間 "), Num(g.number).Get());
    // A line with its own distance, say 120, gets the head "120,"; a continuation leaves the
    // distance field empty, as "," or "  ,".
    route::Text head = g.continuation ? route::Text::Borrow(g.spaced ? L("  ,") : L(",")) : Cat(Num(g.distance), L(","));
    route::Text body;
    switch (g.kind) {
    case GeneratedLine::kCurve: {
        // A value of -600 gives ".curve -600;0".
        route::Text a = Cat(g.otherSpelling ? L(".CURVE ") : L(".curve "), Num(g.value).Get());
        body = Cat(a, L(";0"));
        break;
    }
    case GeneratedLine::kPitch: {
        route::Text a = Cat(g.otherSpelling ? L("Track.Pitch ") : L(".pitch "), Num(g.value).Get());
        // An unclosed pitch has no trailing ";", so a value of 5 gives ".pitch 5".
        body = g.closed ? Cat(a, L(";")) : a;
        break;
    }
    case GeneratedLine::kLimit: {
        route::Text a = Cat(g.otherSpelling ? L(".Limit ") : L(".limit "), Num(g.value).Get());
        body = Cat(a, L(";"));
        break;
    }
    case GeneratedLine::kSta: {
        route::Text a = Cat(L(".sta "), StationName(g.value));
        body = Cat(a, L(";"));
        break;
    }
    default: {
        // Value 7 with offset -3 gives ".freeobj 0;7;-3;0;".
        route::Text a = Cat(L(".freeobj 0;"), Num(g.value).Get());
        route::Text b = Cat(a, L(";"));
        route::Text c = Cat(b, Num(g.offset).Get());
        body = Cat(c, L(";0;"));
        break;
    }
    }
    *statements = 1;
    route::Text lineText = Cat(head, body.Get());
    if (g.second == GeneratedLine::kNone) return lineText;
    *statements = 2;
    // The level statement comes after an empty field (",,") while the limit follows one comma, so
    // "120,.limit 45;" becomes "120,.limit 45;,.limit 60;".
    return Cat(lineText, g.second == GeneratedLine::kLevel ? L(",,.pitch 0") : L(",.limit 60;"));
}

route::Text MapLines(const GeneratedLine& g) {
    if (g.kind == GeneratedLine::kComment) return Cat(L("# 区間 "), Num(g.number).Get());
    orvane::TextBuilder out;
    // Only a line with its own distance writes a "distance;" line; a continuation's statements
    // stand at the previous distance.
    if (!g.continuation) out.Format(L("{};\r\n"), g.distance);
    switch (g.kind) {
    case GeneratedLine::kCurve:
        // A radius of 0 ends the curve instead of beginning one.
        if (g.value == 0) out.Add(route::TextView(g.otherSpelling ? L("CURVE.END();") : L("Curve.End();")));
        else out.Format(g.otherSpelling ? L("CURVE.BEGIN({});") : L("Curve.Begin({});"), g.value);
        break;
    case GeneratedLine::kPitch:
        out.Format(g.otherSpelling ? L("gradient.begin({});") : L("Gradient.Begin({});"), g.value);
        break;
    case GeneratedLine::kLimit:
        out.Format(g.otherSpelling ? L("SPEEDLIMIT.Begin({});") : L("SpeedLimit.Begin({});"), g.value);
        break;
    case GeneratedLine::kSta:
        // Sta value v uses key StationKey(v), with 1 for odd v and -1 for even v, so value 3 gives
        // Station['s3'].Put(1, -8, 8);.
        out.Format(L("Station['{}'].Put({}, -8, 8);"), StationKey(g.value), g.value % 2 ? 1 : -1);
        break;
    default:
        out.Format(L("Structure['o{}'].Put('0', {}, 0, 0, 0, 0, 0, 0, 0);"), g.value, g.offset);
        break;
    }
    // A second statement goes on the same output line, after a space.
    if (g.second == GeneratedLine::kLevel) out.Add(route::TextView(L(" Gradient.Begin(0);")));
    if (g.second == GeneratedLine::kLimit60) out.Add(route::TextView(L(" SpeedLimit.Begin(60);")));
    return out.Finish();
}

route::Text GeneratedFileBytes(uint32_t seed, int32_t statements) {
    RouteGenerator g(seed);
    orvane::TextBuilder joiner;
    // Stops once at least the requested number has been made, so the total can overshoot by one
    // when the last line holds two statements.
    for (int32_t made = 0; made < statements;) {
        int32_t n = 0;
        route::Text line = g.NextLine(&n);
        made += n;
        joiner.Add(line.Get());
        joiner.Add(L("\r\n"));
    }
    return ShiftJis(joiner.Finish());
}

route::Text GeneratedMapBytes(uint32_t seed, int32_t statements, StringValue* stationList) {
    RouteGenerator g(seed);
    orvane::TextBuilder joiner;
    joiner.Format(L("Simulator Map 2.02:shift_jis\r\n# 生成された路線\r\nStation.Load('{}');\r\n"), stationList);
    for (int32_t made = 0; made < statements;) {
        const GeneratedLine line = g.NextContents();
        // Comments count as zero statements here, matching what DistanceLine reports through its
        // out-parameter.
        made += line.kind == GeneratedLine::kComment ? 0 : line.second == GeneratedLine::kNone ? 1 : 2;
        route::Text lines = MapLines(line);
        joiner.Add(lines.Get());
        joiner.Add(L("\r\n"));
    }
    return ShiftJis(joiner.Finish());
}

route::Text GeneratedStationListBytes() {
    orvane::TextBuilder list;
    list.Add(route::TextView(L("Simulator Station List 2.00:shift_jis\r\n")));
    // Writes one "key, name" line for each of the eight stations, in key order 0 to 7.
    for (int32_t i = 0; i < 8; ++i) list.Format(L("{}, {}\r\n"), StationKey(i), StationName(i));
    return ShiftJis(list.Finish());
}

route::Text GeneratedRouteData(uint32_t seed, int32_t statements) {
    RouteGenerator g(seed);
    route::RouteNormaliser normaliser;
    for (int32_t made = 0; made < statements;) {
        int32_t n = 0;
        route::Text line = g.NextLine(&n);
        normaliser.AddLine(line.Get());
        // Comment lines count as one here, unlike in the file and map builders, so for the same
        // count this route can stop earlier in the sequence.
        made += n > 0 ? n : 1;
    }
    return normaliser.Finish();
}

}  // namespace generator
