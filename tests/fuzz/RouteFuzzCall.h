// The call between the fuzzing program and the route fuzz module: the
// program loads the module image into its own process and calls the entry
// routine (byte 0 of the code block) with one of these per input, so the
// route code runs exactly as the map tool runs it, under the program's
// watchdog, crash filter and memory bound.
#pragma once

#include <stdint.h>

#include "orvane/abi.h"

enum RouteFuzzOperation : uint32_t {
    kRouteFuzzRun = 1,          // analyse, survey, walk and render the route file at path
    kRouteFuzzGenerate = 2,     // a generated route's file bytes into result
    kRouteFuzzGenerateMap = 3,  // the same route in the map grammar, loading the station list "stations.txt"
    kRouteFuzzStationList = 4,  // that station list's bytes
};

struct RouteFuzzCall {
    uint32_t operation;
    // Run: the route file, and the settings (bits picked by the program:
    // the switches, the scale, the start texts, the canvas size, scrolling).
    StringValue* path;
    uint32_t settings;
    // Run: the fast path is compared with the reference when the file and
    // its analysed text are at most this many bytes long (the reference is
    // quadratic; an $Include or a line of many statements makes the text
    // far longer than the file); 0: never.
    int32_t compareLimit;
    // Generate: the generator's seed and the statements wanted.
    uint32_t seed;
    int32_t statements;
    // Out. Run: the fault found, nil when sound; Generate: the bytes. One
    // reference each, the caller's.
    StringValue* result;
    int32_t shapes;      // Run: members of the route group
    int32_t pastEnd;     // Run: 1 when statements were read but the start distance lies past the last
};
static_assert(sizeof(RouteFuzzCall) == 36, "RouteFuzzCall is shared with module code");
static_assert(offsetof(RouteFuzzCall, result) == 24, "RouteFuzzCall is shared with module code");
