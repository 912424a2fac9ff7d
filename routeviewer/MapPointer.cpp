#include "routeviewer/MapPointer.h"

#include <new>

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "orvane/literal.h"
#include "orvane/text.h"
#include "routeviewer/MapCanvas.h"
#include "routeviewer/RouteWalk.h"
#include "routeviewer/TrackIndex.h"

namespace viewer {

using orvane::Object;
using orvane::Text;

namespace {

ORVANE_LITERAL(kTagOnCurve, "距離 {} m\r\n半径 {} m\r\n勾配 {} ‰");
ORVANE_LITERAL(kTagOnStraight, "距離 {} m\r\n直線\r\n勾配 {} ‰");

// The one main window's map: its index and scale, the walk that made it,
// and the tag shown. In working memory from the window's opening to its
// closing (a module has no destructors of static objects).
struct MapPointer {
    route::TrackIndex index;
    double scale = 0;        // pixels per metre; 0 while there is no map
    route::WalkMemo walked;  // what the walk that made the map was given
    Object group;            // the group it made
    Text shown;              // the canvas's help tag, empty while none shows
};
MapPointer* gPointer = nullptr;

MapPointer* Pointer() {
    if (!gPointer) {
        void* memory = RuntimeNewMemory(sizeof(MapPointer));
        if (memory) gPointer = new (memory) MapPointer;
    }
    return gPointer;
}

// The canvas's help tag, set only when it changes (an empty text takes it away).
void ShowTag(MapPointer* p, ObjectHeader* canvas, Text text) {
    if (orvane::TextView(text).SameAs(orvane::TextView(p->shown))) return;
    p->shown = static_cast<Text&&>(text);
    orvane::WriteProperty<StringValue*>(canvas, orvane::classes::kControlHelpTag, p->shown.Get());
}

// The canvas's pointer routine: the point in the canvas's coordinates.
extern "C" void __cdecl Canvas1Pointer(ObjectHeader* canvas, int32_t inside, int32_t x, int32_t y) {
    MapPointer* p = gPointer;
    if (!p) return;
    route::TrackPoint point;
    const double s = p->scale;
    const SuperCanvasFields& c = AsBufferCanvas(canvas)->super;
    const bool onTrack = inside && s > 0 &&
                         p->index.Nearest((x - c.scrollX) / s, (y - c.scrollY) / s, kPointerReach / s, &point);
    ShowTag(p, canvas, onTrack ? PointerTagText(point) : Text());
}

}  // namespace

Text PointerTagText(const route::TrackPoint& point) {
    orvane::TextBuilder b;
    const double metres = RuntimeFloor(point.distance + 0.5);
    if (point.radius == 0)
        b.Format(ORVANE_STR(kTagOnStraight), metres, point.gradient);
    else
        b.Format(ORVANE_STR(kTagOnCurve), metres, point.radius, point.gradient);
    return b.Finish();
}

void StartMapPointer(ObjectHeader* canvas) {
    if (canvas && Pointer()) RuntimeControlPointerHandler(canvas, orvane::Routine(&Canvas1Pointer));
}

void StopMapPointer() {
    if (!gPointer) return;
    gPointer->~MapPointer();
    RuntimeDisposeMemory(gPointer);
    gPointer = nullptr;
}

void ShowMap(ObjectHeader* group, route::TrackIndex* index, double scale, route::WalkMemo walked) {
    if (!gPointer) return;
    gPointer->index.Swap(*index);
    gPointer->scale = scale;
    gPointer->walked = static_cast<route::WalkMemo&&>(walked);
    gPointer->group = Object::Borrow(group);
}

bool ShowsMapOf(ObjectHeader* group, StringValue* routeData, const route::WalkInputs& in) {
    return gPointer && group && gPointer->group.Get() == group && gPointer->walked.Same(routeData, in);
}

void ForgetMap() {
    if (!gPointer) return;
    gPointer->index.Clear();
    gPointer->scale = 0;
    gPointer->walked = route::WalkMemo();
    gPointer->group = Object();
}

}  // namespace viewer
