/*
 * Keeps each main window's map pointer state and shows the distance, radius and gradient under the
 * pointer as the canvas's help tag. ShowMap and ForgetMap set or clear the shown map's index,
 * scale, walk and group. The canvas's pointer routine, installed by StartMapPointer, maps the
 * pointer into route metres and asks the index for the nearest track point. It then sets the tag
 * through ShowTag, which writes only when the text differs.
 */
#include "routeviewer/MapPointer.h"

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "orvane/literal.h"
#include "orvane/text.h"
#include "route/RouteNumbers.h"
#include "routeviewer/MapCanvas.h"
#include "routeviewer/Window1State.h"

namespace viewer {

using orvane::Object;
using orvane::Text;

namespace {

ORVANE_LITERAL(kTagOnCurve, "距離 {} m\r\n半径 {} m\r\n勾配 {} ‰");
ORVANE_LITERAL(kTagOnStraight, "距離 {} m\r\n直線\r\n勾配 {} ‰");

// The canvas's help tag, set only when it changes (an empty text takes it away).
void ShowTag(MapPointer* p, ObjectHeader* canvas, Text text) {
    if (orvane::TextView(text).SameAs(orvane::TextView(p->shown))) return;
    p->shown = static_cast<Text&&>(text);
    orvane::WriteProperty<StringValue*>(canvas, orvane::classes::kControlHelpTag, p->shown.Get());
}

// The canvas's pointer routine: the point in the canvas's coordinates.
extern "C" void __cdecl Canvas1Pointer(ObjectHeader* canvas, int32_t inside, int32_t x, int32_t y) {
    Object window = Object::Adopt(controlWindowGetter(canvas, 0));
    Window1State* state = window ? StateOf(window.Get()) : nullptr;
    if (!state) return;
    MapPointer* p = &state->pointer;
    route::TrackPoint point;
    const double s = p->scale;
    const SuperCanvasFields& c = AsBufferCanvas(canvas)->super;
    // Canvas pixels become metres by removing the scroll offset and dividing by the scale, and the
    // reach is divided the same way: at scale 0.5 with scrollX 10, x = 110 is 200 m and the reach
    // is 12 m. A scale of 0, with no map, finds nothing and clears the tag.
    const bool onTrack = inside && s > 0 &&
                         p->index.Nearest((x - c.scrollX) / s, (y - c.scrollY) / s, kPointerReach / s, &point);
    ShowTag(p, canvas, onTrack ? PointerTagText(point) : Text());
}

}  // namespace

Text PointerTagText(const route::TrackPoint& point) {
    orvane::TextBuilder b;
    const int32_t metres = route::NearestInteger(point.distance);
    // Radius 0 picks the straight form, which takes only distance and gradient; the distance is
    // rounded to whole metres.
    if (point.radius == 0)
        b.Format(ORVANE_STR(kTagOnStraight), metres, point.gradient);
    else
        b.Format(ORVANE_STR(kTagOnCurve), metres, point.radius, point.gradient);
    return b.Finish();
}

void StartMapPointer(ObjectHeader* canvas) {
    if (canvas) RuntimeControlPointerHandler(canvas, orvane::Routine(&Canvas1Pointer));
}

void ShowMap(ObjectHeader* window, ObjectHeader* group, route::TrackIndex* index, double scale, route::WalkMemo walked) {
    Window1State* state = StateOf(window);
    if (!state) return;
    MapPointer& p = state->pointer;
    // Swap exchanges the indexes, so the caller's index gets what the window held before.
    p.index.Swap(*index);
    p.scale = scale;
    p.walked = static_cast<route::WalkMemo&&>(walked);
    p.group = Object::Borrow(group);
}

bool ShowsMapOf(ObjectHeader* window, ObjectHeader* group, StringValue* routeData, const route::WalkInputs& in) {
    Window1State* state = StateOf(window);
    // True only for the same group object and for a walk given the same route data and inputs.
    return state && group && state->pointer.group.Get() == group && state->pointer.walked.Same(routeData, in);
}

void ForgetMap(ObjectHeader* window) {
    Window1State* state = StateOf(window);
    if (!state) return;
    MapPointer& p = state->pointer;
    // A scale of 0 makes the pointer routine find nothing until the next map.
    p.index.Clear();
    p.scale = 0;
    p.walked = route::WalkMemo();
    p.group = Object();
}

}  // namespace viewer
