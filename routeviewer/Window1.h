// The viewer's main window: the map canvas above two rows of controls, the
// route it shows and the methods that read, walk and draw it.
#pragma once

#include <stddef.h>

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "orvane/exports.h"
#include "orvane/owners.h"

namespace viewer {

using namespace orvane::classes;

#pragma pack(push, 4)
struct Window1Object {
    uint8_t window[kWindowSize];
    ObjectHeader* currentRouteFile;    // FolderItem of the open route, or nil
    int32_t startPositionX;            // pixel position of the route's start before scrolling
    int32_t startPositionY;
    ObjectHeader* currentObjectGroup;  // the walk's Group2D
    StringValue* currentRouteData;     // the normalised route text
};
#pragma pack(pop)
static_assert(offsetof(Window1Object, currentRouteFile) == 144, "Window1's first own field");
static_assert(offsetof(Window1Object, currentRouteData) == 160, "Window1.CurrentRouteData");
constexpr int32_t kWindow1Size = 164;
static_assert(sizeof(Window1Object) == kWindow1Size, "Window1 size");

inline Window1Object* AsWindow1(ObjectHeader* o) { return reinterpret_cast<Window1Object*>(o); }

ClassRecord* Window1Class();

// Window1's own method slots, behind Window's (Window1Methods.inc).
enum Window1Slot : int32_t {
#define WINDOW1_METHOD(name, signature, routine) k##name##Slot,
#define WINDOW1_CONTROL(control, base) k##control##GetterSlot,
#define WINDOW1_FORWARD(control, Event, index, shape) k##control##_##Event##Slot,
#define VIEWER_GETTER(item, cls) k##item##GetterSlot,
#include "routeviewer/Window1Methods.inc"
#undef WINDOW1_METHOD
#undef WINDOW1_CONTROL
#undef WINDOW1_FORWARD
#undef VIEWER_GETTER
    kWindow1MethodCount,
};
static_assert(kWindow1MethodCount == 51, "Window1 has 51 methods of its own");

// Window's method count: where Window1's own slots begin.
int32_t Window1MethodBase();

// Calls the window's method in Window1's own slot k with (window, arguments...).
template <class R, class... Arguments>
inline R CallWindow1(ObjectHeader* window, Window1Slot k, Arguments... arguments) {
    return orvane::CallMethod<R>(window, Window1MethodBase() + k, arguments...);
}

// Opens the route file (a FolderItem) as File > Open opens the chosen file:
// a route given on the command line.
void OpenRouteFile(ObjectHeader* window, ObjectHeader* file);

// The route read again from its file and drawn with the view as it is (the
// start distance, angle, scale, start point and scroll kept); false, with
// nothing changed and nothing said, when the file cannot be read.
bool FollowRoute(ObjectHeader* window);

// The start distance set to the text (metres) and the map drawn from there,
// as the redraw button draws it.
void StartAt(ObjectHeader* window, StringValue* distance);

// A new picture of what the canvas shows (the map, the file's path, the
// scale bar); nil once the canvas is gone.
orvane::Object CanvasPicture(ObjectHeader* window);
// File > 画像として保存...: the canvas's picture as a PNG file the user
// names; a file that cannot be written is reported and left out.
void SaveCanvasPicture(ObjectHeader* window);

// View > 全体を表示 (Ctrl+0): the largest scale at which the whole drawn
// track keeps a margin from every edge of the canvas, the track centred, the
// scroll offsets cleared, and the map rebuilt.
void FitWholeRoute(ObjectHeader* window);

// View > 駅へ移動: the start distance set to the station at that place of
// the route (0-based) and the map rebuilt.
void JumpToStationAt(ObjectHeader* window, int32_t index);

}  // namespace viewer
