// Damage that knows the newer map grammar ("<name> Map 2.xx" on the first
// line; statements "Element[key].Function(args);" at distances set by
// expressions; variables, comments, texts in quotes, includes) and its
// scenario files ("<name> Scenario 2.xx", "Route = map" lines): tokens out
// of place, texts and comments left open, includes of the file itself and of
// chains and loops of files, long expressions, numbers beyond the double's
// range and not numbers at all, statements of every element.
#pragma once

#include <string>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"

// Whether the bytes are a file of the grammar: the first line (after a
// byte order mark) names a map or a scenario.
bool IsMapText(const FuzzBytes& input);

// One mutation of a grammar file, which grows to at most budget bytes. The
// file is the route the target writes (kMapRouteName), beside the files of
// MapFuzzFiles.
void MutateMapText(FuzzBytes& input, FuzzRandom& random, size_t budget);

// The name the input is written as: an include of it includes itself.
extern const char kMapRouteName[];

// The files an input's includes and lists may name, beside it: a part map,
// a chain of maps whose last includes the first, a map that includes itself
// twice, a map in a folder that includes the part above it, a scenario
// naming the part, a station list. Names relative to the input's folder
// ("\" separating folders).
struct MapFuzzFile {
    std::string name;
    std::string bytes;
};
std::vector<MapFuzzFile> MapFuzzFiles();

// Names in inputs that multiply what an input reads with each copy (the
// file itself, the map that includes itself): inputs holding them do not
// breed.
bool IncludesItself(const FuzzBytes& input);
