#include "routeviewer/MapCanvas.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"

namespace viewer {

namespace {

ORVANE_ASCII_LITERAL(kCanvasName, "Canvas");
ORVANE_LITERAL(kSuperCanvasName, "SuperCanvas");
ORVANE_LITERAL(kBufferCanvasName, "BufferCanvas");
ORVANE_LITERAL(kDragStartX, "DragStartX%i%");
ORVANE_LITERAL(kDragStartY, "DragStartY%i%");
ORVANE_LITERAL(kRightClick, "RightClick%b%");
ORVANE_LITERAL(kScrollX, "ScrollX%i%");
ORVANE_LITERAL(kScrollY, "ScrollY%i%");
ORVANE_LITERAL(kPictureBuffer, "PictureBuffer%o<Picture>%");
ORVANE_LITERAL(kConstructorSignature, "BufferCanvas%%");

ClassRecord* gSuperCanvas;
ClassRecord* gBufferCanvas;

void __cdecl BufferCanvasFinalize(ObjectHeader* self) {
    BufferCanvasObject* c = AsBufferCanvas(self);
    RuntimeUnlockObject(c->pictureBuffer);
    c->pictureBuffer = nullptr;
}

}  // namespace

ClassRecord* SuperCanvasClass() {
    if (gSuperCanvas) return gSuperCanvas;
    ClassRecord* base = RuntimeLookupClass(ORVANE_STR(kCanvasName));
    const int32_t p = base->propertyCount;
    ClassRecord* c = orvane::NewClass(gSuperCanvas, base,
                                      {base->methodCount, base->interfaceCount, base->eventCount,
                                       base->staticMethodCount, p + 5},
                                      ORVANE_STR(kSuperCanvasName), kSuperCanvasSize, nullptr, nullptr);
    StringValue* const names[5] = {ORVANE_STR(kDragStartX), ORVANE_STR(kDragStartY), ORVANE_STR(kRightClick),
                                   ORVANE_STR(kScrollX), ORVANE_STR(kScrollY)};
    const int32_t at[5] = {kCanvasSize, kCanvasSize + 4, kCanvasSize + 8, kCanvasSize + 12, kCanvasSize + 16};
    for (int32_t i = 0; i < 5; ++i) orvane::SetProperty(c, p + i, names[i], at[i], orvane::Generic(), orvane::Generic());
    return c;
}

ClassRecord* BufferCanvasClass() {
    if (gBufferCanvas) return gBufferCanvas;
    ClassRecord* base = SuperCanvasClass();
    const int32_t m = base->methodCount, p = base->propertyCount;
    ClassRecord* c = orvane::NewClass(gBufferCanvas, base,
                                      {m + 1, base->interfaceCount, base->eventCount, base->staticMethodCount, p + 1},
                                      ORVANE_STR(kBufferCanvasName), kBufferCanvasSize, nullptr, &BufferCanvasFinalize);
    orvane::SetMethod(c, m, reinterpret_cast<void*>(&BufferCanvasConstructor), ORVANE_STR(kConstructorSignature));
    orvane::SetProperty(c, p, ORVANE_STR(kPictureBuffer), offsetof(BufferCanvasObject, pictureBuffer),
                        orvane::Generic(), orvane::Generic());
    return c;
}

// The base constructor, then a picture of the canvas's own size (white, as
// new pictures are, until the first rebuild blacks it out).
extern "C" void __cdecl BufferCanvasConstructor(ObjectHeader* self) {
    RectControlDefaultConstructor(self);
    ObjectHeader* picture = newPicture(ctlPosGetter(self, kCtlWidth), ctlPosGetter(self, kCtlHeight), 32);
    BufferCanvasObject* c = AsBufferCanvas(self);
    RuntimeUnlockObject(c->pictureBuffer);
    c->pictureBuffer = picture;
}

}  // namespace viewer
