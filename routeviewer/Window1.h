// The viewer's main window: the map canvas above two rows of controls, the
// route it shows and the methods that read, walk and draw it.
#pragma once

#include <stddef.h>

#include "orvane/exports.h"
#include "orvane/classes.h"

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

// Method slots that the module itself calls through the method table.
enum Window1Slot : int32_t {
    kDrawMapSlot = 0,
    kDrawFreeObjSlot = 1,
    kFileOpenMethodSlot = 2,
    kAnalyzeRouteFileSlot = 3,
    kBlackOutSlot = 4,
    kDrawScaleSlot = 5,
    kDrawRouteSlot = 6,
    kReloadRouteSlot = 7,
    kFileOpenActionSlot = 12,
    kFileQuitActionSlot = 13,
    kFileReloadActionSlot = 14,
    kHelpAboutActionSlot = 15,
    kCanvas1MouseUpSlot = 19,
    kCanvas1MouseDragSlot = 20,
    kCanvas1MouseDownSlot = 21,
    kCanvas1PaintSlot = 22,
    kPushButton2ActionSlot = 24,
    kScaleSliderValueChangedSlot = 27,
    kPushButton1ActionSlot = 31,
    kWindow1MethodCount = 51,
};

// Opens the route file (a FolderItem) as File > Open opens the chosen file:
// a route given on the command line.
void OpenRouteFile(ObjectHeader* window, ObjectHeader* file);

}  // namespace viewer
