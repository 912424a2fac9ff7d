/*
 * Draws the marks along the track into a MarkTarget's group, each built from SuperFigureShape
 * lines and StringShape labels placed from a rail's end point and end direction. Positions are in
 * metres, and every size meant in pixels is divided by the target's scale, so marks keep their
 * screen size at any zoom. Label widths come from the target's LabelWidths when it has one and are
 * otherwise measured on its Graphics. DrawFreeObjAt first moves the rail's start to its end, then
 * appends a computed copy before placing the cross.
 */
#include "route/MapMarks.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "route/CurveRail.h"
#include "route/MapShapes.h"
#include "route/RouteLine.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

// Heights are written with two decimals.
ORVANE_LITERAL(kHeightFormat, "0.00");

// Filled by the first call of SuperFigureShapeClass and returned as it stands afterwards.
ClassRecord* gSuperFigureShape;

using namespace orvane::shape;


// v / |v|; 0 for 0 (and NaN), so a label on an axis-parallel line stays centred.
double Sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

// Uses the remembered widths when the target has them; otherwise measures on the target's Graphics
// every time.
double Width(const MarkTarget& t, StringValue* text) {
    return double(t.widths ? t.widths->Width(text) : RuntimeGraphicsStringWidth(t.measure, text));
}

// The width of a text that hardly ever comes again (a height, a distance):
// measured, not remembered, so that it takes no place from the texts that
// do repeat.
double WidthOfOnce(const MarkTarget& t, StringValue* text) {
    return double(RuntimeGraphicsStringWidth(t.measure, text));
}

// One straight line as a SuperFigureShape; when the class cannot be instantiated, nothing is added
// and no error is reported.
void AddLine(const MarkTarget& t, int32_t color, double x1, double y1, double x2, double y2) {
    Object figure = NewShape(SuperFigureShapeClass());
    if (!figure) return;
    SuperFigureShapeConstructor(figure.Get());
    SetInt(figure.Get(), kBorderColorAt, color);
    FigureShapeAddLine(figure.Get(), float(x1), float(y1), float(x2), float(y2));
    AppendToGroup(t.group, figure.Get());
}

// Text size 10 / scale keeps the label 10 pixels high on screen, the size the measure Graphics
// uses. At a scale of 0.1 pixels per metre the text is 100 m high.
void AddLabel(const MarkTarget& t, int32_t color, StringValue* text, double x, double y, bool bold) {
    Object label = NewShape(StringShapeClass());
    if (!label) return;
    ObjectHeader* s = label.Get();
    SetInt(s, kFillColorAt, color);
    doubleSetter(s, kTextSizeAt, 10 / t.scale);
    stringSetter(s, kTextAt, text);
    SetDouble(s, kXAt, x);
    SetDouble(s, kYAt, y);
    SetDouble(s, kRotationAt, 0);
    if (bold) boolSetter(s, kBoldAt, 1);
    AppendToGroup(t.group, s);
}

}  // namespace

// Declared once, as a subclass of FigureShape whose constructor row is
// SuperFigureShapeConstructor; later calls return the cached record.
ClassRecord* SuperFigureShapeClass() {
    if (gSuperFigureShape) return gSuperFigureShape;
    const orvane::MethodRow methods[] = {
        {0, orvane::Routine(&SuperFigureShapeConstructor), ORVANE_TEXT("SuperFigureShape%%")}};
    return orvane::DeclareClass(gSuperFigureShape, {ORVANE_TEXT("SuperFigureShape"), FigureShapeClass(), 0},
                                methods);
}

// Full border, no fill and a near-zero border width, so the figure draws only as its outline.
extern "C" void __cdecl SuperFigureShapeConstructor(ObjectHeader* self) {
    if (!self) return;
    SetPercent(self, kBorderAt, 100);
    SetPercent(self, kFillAt, 0);
    doubleSetter(self, kBorderWidthAt, 0.0001);
}

void ChainRail(ObjectHeader* rail) {
    CurveRailObject* r = AsRail(rail);
    r->startDirection = r->endDirection;
    r->startX = r->endX;
    r->startY = r->endY;
}

// Both the computed rail and its copy arrive with a reference that Adopt takes over; the group
// receives the copy, and the computed rail is released at return.
void AppendRailCopy(ObjectHeader* group, ObjectHeader* rail) {
    Object computed = Object::Adopt(CurveRailGetRail(rail));
    Object copy = Object::Adopt(CurveRailCopy(computed.Get()));
    AppendToGroup(group, copy.Get());
}

// The line runs 26 pixels along -(cos a, sin a), a being the heading turned back a quarter turn,
// so limits stand on the side opposite curve marks. The label is pushed out by half its width in
// the line's x direction. Example: heading pi/2 gives a = 0, dx = -26/s, dy = 0 (Sign 0), so the
// label sits at endX - 26/s - width/2/s, endY + 5/s.
void AddLimitMark(const MarkTarget& t, ObjectHeader* rail, StringValue* text) {
    const CurveRailObject* r = AsRail(rail);
    const double s = t.scale, a = r->endDirection - kPi / 2;
    const double dx = -RuntimeCos(a) * 26 / s, dy = -RuntimeSin(a) * 26 / s;
    AddLine(t, kLimitColor, r->endX, r->endY, r->endX + dx, r->endY + dy);
    AddLabel(t, kLimitColor, text, r->endX + dx + (Width(t, text) / 2 / s) * Sign(dx),
             r->endY + dy + 5 / s + (5 / s) * Sign(dy), true);
}

// A 7-pixel tick on the +(cos a, sin a) side, opposite the speed-limit marks, with a plain label
// beyond it.
void AddCurveMark(const MarkTarget& t, ObjectHeader* rail, StringValue* text) {
    const CurveRailObject* r = AsRail(rail);
    const double s = t.scale, a = r->endDirection - kPi / 2;
    const double dx = RuntimeCos(a) * 7 / s, dy = RuntimeSin(a) * 7 / s;
    AddLine(t, kTrackColor, r->endX, r->endY, r->endX + dx, r->endY + dy);
    AddLabel(t, kTrackColor, text, r->endX + dx + (Width(t, text) / 2 / s) * Sign(dx),
             r->endY + dy + 5 / s + (5 / s) * Sign(dy), false);
}

// The tick goes 7 pixels to the same side as speed limits. The label and the height beneath it (8
// pixels lower) are pushed out by half their widths against dx and shifted 10 pixels in y against
// dy.
void AddGradientMark(const MarkTarget& t, ObjectHeader* rail, StringValue* text, double height) {
    const CurveRailObject* r = AsRail(rail);
    const double s = t.scale, a = r->endDirection - kPi / 2;
    const double dx = RuntimeCos(a) * 7 / s, dy = RuntimeSin(a) * 7 / s;
    AddLine(t, kGradientColor, r->endX, r->endY, r->endX - dx, r->endY - dy);
    AddLabel(t, kGradientColor, text, r->endX - dx - (Width(t, text) / 2 / s) * Sign(dx),
             r->endY - dy + 0 / s - (10 / s) * Sign(dy), false);
    Text u = Text::Adopt(StringFormat(height, ORVANE_STR(kHeightFormat)));
    AddLabel(t, kHeightColor, u.Get(), r->endX - dx - (WidthOfOnce(t, u.Get()) / 2 / s) * Sign(dx),
             r->endY - dy + 8 / s - (10 / s) * Sign(dy), false);
}

// A 10-pixel tick to the speed-limit side ends at (px, py). A 30-pixel line runs from there along
// the heading. The name and the distance go 10 and 20 pixels further down, each shifted right by
// half its width so the text starts near px.
void AddStationMark(const MarkTarget& t, ObjectHeader* rail, StringValue* name, double distance) {
    const CurveRailObject* r = AsRail(rail);
    const double s = t.scale, a = r->endDirection - kPi / 2, theta = r->endDirection;
    const double px = r->endX - RuntimeCos(a) * 10 / s, py = r->endY - RuntimeSin(a) * 10 / s;
    AddLine(t, kStationColor, r->endX, r->endY, px, py);
    AddLine(t, kStationColor, px, py, px + RuntimeCos(theta) * 30 / s, py + RuntimeSin(theta) * 30 / s);
    AddLabel(t, kStationColor, name, px + Width(t, name) / 2 / s, py + 10 / s, false);
    Text v = Text::Adopt(StringStr(distance));
    AddLabel(t, kStationColor, v.Get(), px + WidthOfOnce(t, v.Get()) / 2 / s, py + 20 / s, false);
}

// The rail is chained and copied before the cross, so the cross is placed from the rail's end
// values as they stand after the copy. The offset o is in metres, not pixels; only the cross's
// 2-pixel arms are scaled. It is measured along the heading turned a quarter turn forward, taken
// negatively.
void DrawFreeObjAt(const MarkTarget& t, double o, ObjectHeader* rail) {
    ChainRail(rail);
    AppendRailCopy(t.group, rail);
    const CurveRailObject* r = AsRail(rail);
    const double s = t.scale, b = r->endDirection + kPi / 2;
    const double cx = r->endX - RuntimeCos(b) * o, cy = r->endY - RuntimeSin(b) * o;
    AddLine(t, kCrossColor, cx - 2 / s, cy, cx + 2 / s, cy);
    AddLine(t, kCrossColor, cx, cy - 2 / s, cx, cy + 2 / s);
}

}  // namespace route
