/*
 * Registers the CurveRail class, a subclass of the arc shape, whose state is a start point, start
 * direction, length and radius stored in `CurveRailObject` fields exposed as double properties.
 * `CurveRailCalculateVertex` turns those fields into the arc shape's center, bounds, start angle
 * and sweep, and writes back the end point and end direction. The class is built on first use and
 * cached in `gCurveRail`. `NewCurveRail` creates an instance and runs the constructor, `GetRail`
 * recomputes before returning a locked self, and `Copy` duplicates both the rail inputs and the
 * derived shape values.
 */
#include "route/CurveRail.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "route/MapShapes.h"
#include "route/RouteText.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

// Filled by `DeclareClass` through the reference passed to it; stays nil until that succeeds.
ClassRecord* gCurveRail;

constexpr double kConstructedRadius = 9999999.0;

using namespace orvane::shape;

}  // namespace

ClassRecord* CurveRailClass() {
    // Callers must allow for nil, as `NewCurveRail` does, when registration has failed.
    if (gCurveRail) return gCurveRail;
    const orvane::MethodRow methods[] = {
        {0, orvane::Routine(&CurveRailGetRail), ORVANE_TEXT("GetRail%o<CurveRail>%")},
        {1, orvane::Routine(&CurveRailCalculateVertex), ORVANE_TEXT("CalculateVertex%%")},
        {2, orvane::Routine(&CurveRailConstructor), ORVANE_TEXT("CurveRail%%")},
        {3, orvane::Routine(&CurveRailCopy), ORVANE_TEXT("Copy%o<CurveRail>%")},
    };
    const orvane::PropertyRow properties[] = {
        {ORVANE_TEXT("StartX%d%"), offsetof(CurveRailObject, startX)},
        {ORVANE_TEXT("StartY%d%"), offsetof(CurveRailObject, startY)},
        {ORVANE_TEXT("Length%d%"), offsetof(CurveRailObject, length)},
        {ORVANE_TEXT("EndX%d%"), offsetof(CurveRailObject, endX)},
        {ORVANE_TEXT("EndY%d%"), offsetof(CurveRailObject, endY)},
        {ORVANE_TEXT("Radius%d%"), offsetof(CurveRailObject, radius)},
        {ORVANE_TEXT("StartDirection%d%"), offsetof(CurveRailObject, startDirection)},
        {ORVANE_TEXT("EndDirection%d%"), offsetof(CurveRailObject, endDirection)},
    };
    return orvane::DeclareClass(gCurveRail, {ORVANE_TEXT("CurveRail"), ArcShapeClass(), kCurveRailSize},
                                methods, {}, properties);
}

Object NewCurveRail() {
    ClassRecord* c = CurveRailClass();
    Object rail = Object::Adopt(c ? RuntimeNewObject(c) : nullptr);
    if (rail) CurveRailConstructor(rail.Get());
    return rail;
}

extern "C" ObjectHeader* __cdecl CurveRailGetRail(ObjectHeader* self) {
    CurveRailCalculateVertex(self);
    RuntimeLockObject(self);
    return self;
}

extern "C" void __cdecl CurveRailCalculateVertex(ObjectHeader* self) {
    if (!self) return;
    CurveRailObject* r = AsRail(self);
    // A zero radius is replaced with `kStraightRadius`, so the length/radius division below never
    // divides by zero.
    if (r->radius == 0) r->radius = kStraightRadius;
    const double radius = r->radius;
    // The center lies one radius from the start point, at right angles to the start direction.
    // With start (0,0), direction 0 and radius 100: a = -π/2, X = 0 and Y = 100.
    const double a = r->startDirection - kPi / 2;
    SetDouble(self, kXAt, r->startX - radius * RuntimeCos(a));
    SetDouble(self, kYAt, r->startY - radius * RuntimeSin(a));
    ArcStartAngleSetter(self, 0, a);
    // The sweep in radians is length over radius; for example, length 157.08 on radius 100 gives
    // about 1.5708, a quarter turn.
    r->arcAngle = r->length / radius;
    // The bounds are the full circle's square, twice the radius on each side.
    r->width = radius * 2;
    r->height = radius * 2;
    r->endDirection = r->startDirection + r->arcAngle;
    // X, Y and the reduced start angle as the shape holds them.
    r->endX = r->x + radius * RuntimeCos(r->arcAngle + r->startAngle);
    r->endY = r->y + radius * RuntimeSin(r->arcAngle + r->startAngle);
    // The drawing style is reset on every calculation, overriding any border, fill or scale set
    // earlier.
    SetPercent(self, kBorderAt, 100);
    SetPercent(self, kFillAt, 0);
    SetInt(self, kBorderColorAt, kTrackColor);
    SetInt(self, kFillColorAt, 0);
    SetDouble(self, kScaleAt, 1.0);
}

// Only the radius is set; every other field keeps its initial value until the caller fills it in.
extern "C" void __cdecl CurveRailConstructor(ObjectHeader* self) {
    if (self) AsRail(self)->radius = kConstructedRadius;
}

// Rail fields are copied directly. Position, colors, percentages and the start angle go through
// their setters so the shape's own handling applies. Returns nil if self is nil or creation fails.
extern "C" ObjectHeader* __cdecl CurveRailCopy(ObjectHeader* self) {
    if (!self) return nullptr;
    Object copy = NewCurveRail();
    if (!copy) return nullptr;
    const CurveRailObject* from = AsRail(self);
    CurveRailObject* to = AsRail(copy.Get());
    to->endDirection = from->endDirection;
    to->endX = from->endX;
    to->endY = from->endY;
    to->length = from->length;
    to->radius = from->radius;
    to->startDirection = from->startDirection;
    to->startX = from->startX;
    to->startY = from->startY;
    SetDouble(copy.Get(), kXAt, from->x);
    SetDouble(copy.Get(), kYAt, from->y);
    SetInt(copy.Get(), kBorderColorAt, int32_t(from->borderColor));
    to->borderWidth = from->borderWidth;
    SetPercent(copy.Get(), kBorderAt, doublePercentGetter(self, kBorderAt));
    to->width = from->width;
    to->height = from->height;
    to->arcAngle = from->arcAngle;
    ArcStartAngleSetter(copy.Get(), 0, from->startAngle);
    SetPercent(copy.Get(), kFillAt, doublePercentGetter(self, kFillAt));
    SetInt(copy.Get(), kFillColorAt, int32_t(from->fillColor));
    // The reference is released from the local handle to the caller.
    return copy.Release();
}

}  // namespace route
