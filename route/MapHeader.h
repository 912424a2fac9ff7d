// The first line of a file of the newer grammar: "<name> <kind> <version>"
// with an optional ":<encoding>" right behind the version, where <name> is
// the simulator's (any word is taken), <kind> is "Map", "Scenario" or
// "Station List" (any case) and the version 2.00 or later.
#pragma once

#include "route/RouteText.h"

namespace route {

enum class MapFileKind : int32_t { kNone, kMap, kScenario, kStationList };
enum class DeclaredEncoding : int32_t { kNone, kUtf8, kShiftJis, kOther };

struct MapHeader {
    MapFileKind kind = MapFileKind::kNone;
    DeclaredEncoding encoding = DeclaredEncoding::kNone;
};

// What the line (the file's first, a byte order mark left out) declares.
MapHeader ReadMapHeader(const TextView& line);

}  // namespace route
