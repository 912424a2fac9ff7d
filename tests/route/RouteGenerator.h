// Realistic generated routes: curves, gradients, limits, stations with
// Japanese names, lineside objects, comments, continuation lines, upper-case
// keywords and Track.-prefixed statements, about one statement per line,
// from a fixed seed. The same route is written in the distance layout
// (distance,statement,...) and in the map grammar (with a station list).
#pragma once

#include "route/RouteText.h"

namespace generator {

// What one generated line holds, as the seed chose it: a comment, or a
// statement (now and then two) at a distance.
struct GeneratedLine {
    enum Kind : int32_t { kComment, kCurve, kPitch, kLimit, kSta, kFreeObj };
    enum Second : int32_t { kNone, kLevel, kLimit60 };  // a second statement: gradient 0, or limit 60
    Kind kind = kComment;
    int32_t number = 0;         // the line's number, from 1
    int32_t distance = 0;       // where its statements stand
    bool continuation = false;  // at the distance of the line before (its distance field left empty)
    bool spaced = false;        // a continuation written "  ," rather than ","
    // curve: the radius (0: straight); pitch: the gradient; limit: km/h;
    // sta: the station (its name is StationName(value)); freeobj: the object.
    int32_t value = 0;
    int32_t offset = 0;         // freeobj: its offset in metres
    bool otherSpelling = false; // .CURVE, Track.Pitch, .Limit (or the grammar's other case)
    bool closed = false;        // pitch: its argument closed by ";"
    Second second = kNone;
};

class RouteGenerator {
public:
    explicit RouteGenerator(uint32_t seed) : state_(seed ? seed : 1) {}
    // The next file line (UTF-8, without its line end) and how many
    // statements it holds.
    route::Text NextLine(int32_t* statements);
    // The next line's contents.
    GeneratedLine NextContents();

private:
    uint32_t Next();
    int32_t Below(int32_t n) { return int32_t(Next() % uint32_t(n)); }
    uint32_t state_;
    int32_t distance_ = 0;
    int32_t line_ = 0;
};

// A line in the distance layout (UTF-8, without its line end) and how many
// statements it holds.
route::Text DistanceLine(const GeneratedLine& g, int32_t* statements);
// The same line in the map grammar: its distance when it sets one, then its
// statements, each ending in ";" (UTF-8, lines joined with CR LF, without
// the last line end).
route::Text MapLines(const GeneratedLine& g);

// A station's name (StationName(i) for every i; eight names in turn).
StringValue* StationName(int32_t i);

// A whole route of at least the given number of statements: its lines
// joined with CR LF, converted to Shift_JIS.
route::Text GeneratedFileBytes(uint32_t seed, int32_t statements);
// The same route in the map grammar ("Simulator Map 2.02:shift_jis"),
// its station names in the station list it loads by the name given; its
// lines joined with CR LF, converted to Shift_JIS.
route::Text GeneratedMapBytes(uint32_t seed, int32_t statements, StringValue* stationList);
// That station list ("Simulator Station List 2.00:shift_jis"), in Shift_JIS.
route::Text GeneratedStationListBytes();
// The same route's lines as the analysis gives them to the walk.
route::Text GeneratedRouteData(uint32_t seed, int32_t statements);

// Numbers in [0, 1) in a fixed sequence from a seed.
struct UnitSteps {
    uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

}  // namespace generator
