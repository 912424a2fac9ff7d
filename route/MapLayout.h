// The newer map grammar: a file "<name> Map 2.xx[:encoding]" of statements
// ending in ";" (Element.Function(args), Element[key].Function(args),
// Element[key].Sub.Function(args)), distances set by expressions alone,
// variables ($name = expression;), "include 'file';" reading another map in
// place, station lists (Station.Load) naming the stations. A scenario file
// ("<name> Scenario 2.xx") opens the map its "Route =" line names.
//
// What is drawn becomes the model's statements, ordered by distance (stable):
// the own track's curvature and gradient control points (steps, and
// transitions from one point to the next), turns, speed limits, stations
// with their names, structures on the own track. Every other statement is
// read and left alone; what cannot be read is a problem of the model.
#pragma once

#include "route/RouteModel.h"

namespace route {

// Where the reader gets a file's bytes: a full path (folders separated by
// "\") to the file's bytes; false when there is no such file. Names match
// without regard to case, as the file system matches them.
struct MapSource {
    bool (*read)(void* context, StringValue* path, Text* bytes) = nullptr;
    void* context = nullptr;
};

// The model of the map (or scenario) file at path, with every file it
// reads; the files read go in the model's FilesRead.
void ReadMapLayout(StringValue* path, const MapSource& source, RouteModel* model);

// Whether the bytes begin as a map or scenario file does (UTF-8 or ASCII).
bool IsMapFile(const TextView& bytes);

// The files of the file system (FolderItems).
MapSource FileSystemSource();

}  // namespace route
