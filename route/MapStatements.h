// The statements of the newer map grammar as its reader hands them on: in
// the order of the files, each at the distance in force where it was read,
// with what it means for the map. MapControlPoints orders them by distance
// and makes the model's statements of them.
#pragma once

#include "route/RouteModel.h"

namespace route {

enum class MapOp : uint8_t {
    kOther,               // read and left alone
    kCurveFunction,       // Curve.SetFunction(0 half-sine | 1 linear)
    kCurveTransition,     // Curve.BeginTransition()
    kCurveBegin,          // Curve.Begin(radius), BeginCircular
    kCurveChange,         // Curve.Change(radius)
    kCurveEnd,            // Curve.End()
    kCurveInterpolate,    // Curve.Interpolate([radius])
    kLegacyCurve,         // Legacy.Curve(radius, cant): a step
    kLegacyTurn,          // Legacy.Turn(slope)
    kGradientTransition,  // Gradient.BeginTransition()
    kGradientBegin,       // Gradient.Begin(per mille), BeginConst
    kGradientEnd,         // Gradient.End()
    kGradientInterpolate, // Gradient.Interpolate([per mille])
    kLegacyPitch,         // Legacy.Pitch(per mille): a step
    kLimitBegin,          // SpeedLimit.Begin(km/h)
    kLimitEnd,            // SpeedLimit.End()
    kStation,             // Station[key].Put(...)
    kStructure,           // Structure[key].Put/Put0/PutBetween on the own track
};

struct MapStatement {
    double position = 0;  // the distance in force where it was read
    double value = 0;     // radius, slope, gradient, speed, offset (to the right), function
    int32_t text = 0, length = 0;  // its text among the reader's statement texts
    // The distance and the value as written, among the texts, when each is
    // a number written out (length 0 when it is worked out).
    int32_t distanceText = 0, distanceLength = 0;
    int32_t valueText = 0, valueLength = 0;
    int32_t line = 0;     // from 1, in its file
    int32_t key = -1;     // a station's name among the names
    uint16_t file = 0;    // 0: the route file, k: the k-th file named
    MapOp op = MapOp::kOther;
    bool given = false;   // the value was given
};

// The statements, ordered by distance (stable), into the builder: the
// control points of the curve and the gradient resolved into steps and
// transitions, the marks with their labels. texts holds the statements'
// texts, names the stations' names.
void AddMapStatements(orvane::Array<MapStatement>* statements, const TextView& texts, const orvane::TextList& names,
                      RouteModelBuilder* out);

}  // namespace route
