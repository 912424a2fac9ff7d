// The map canvas classes: SuperCanvas keeps the state of a drag and the
// offset at which the route is drawn; BufferCanvas adds the off-screen
// picture the route is rendered into.
#pragma once

#include <stddef.h>

#include "orvane/exports.h"
#include "orvane/classes.h"

namespace viewer {

using namespace orvane::classes;

#pragma pack(push, 4)
struct SuperCanvasFields {
    int32_t dragStartX, dragStartY;  // last mouse position of the drag
    uint8_t rightClick;              // the press is a right-button press
    uint8_t pad[3];
    int32_t scrollX, scrollY;  // where the route group is drawn into the picture
};
struct BufferCanvasObject {
    uint8_t canvas[kCanvasSize];
    SuperCanvasFields super;
    ObjectHeader* pictureBuffer;  // the rendered map
};
#pragma pack(pop)
static_assert(offsetof(BufferCanvasObject, super) == kCanvasSize, "SuperCanvas fields behind the canvas");
static_assert(offsetof(BufferCanvasObject, super.scrollY) == 136, "SuperCanvas.ScrollY");
static_assert(offsetof(BufferCanvasObject, pictureBuffer) == 140, "BufferCanvas.PictureBuffer");
constexpr int32_t kSuperCanvasSize = 140;
constexpr int32_t kBufferCanvasSize = 144;
static_assert(sizeof(BufferCanvasObject) == kBufferCanvasSize, "BufferCanvas size");

inline BufferCanvasObject* AsBufferCanvas(ObjectHeader* o) { return reinterpret_cast<BufferCanvasObject*>(o); }

ClassRecord* SuperCanvasClass();
ClassRecord* BufferCanvasClass();

extern "C" void __cdecl BufferCanvasConstructor(ObjectHeader* self);

}  // namespace viewer
