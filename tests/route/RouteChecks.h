// The groups of checks the route checks module runs.
#pragma once

#include "orvane/exports.h"

void GeometryChecks();
void NormaliseChecks();
// What the route model holds of each statement.
void ModelChecks();
void LayoutChecks();
// The newer map grammar read into the model; its geometry against an
// integrated reference.
void MapGrammarChecks();
void MapGeometryChecks(ObjectHeader* measure);
void EncodingChecks();
void WalkChecks(ObjectHeader* measure);
void ScaleBarChecks();
void NavigationChecks();
// The track point under a point of the map.
void TrackIndexChecks(ObjectHeader* measure);
// The fast analysis and walk against the reference on the sample routes in
// folder (a path ending in a backslash) and on generated routes.
void ReferenceChecks(ObjectHeader* measure, StringValue* folder);
// The map drawn by the group against its members drawn one at a time.
void MapPixelChecks(ObjectHeader* measure, StringValue* folder);
