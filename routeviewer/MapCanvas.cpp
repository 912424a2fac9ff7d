/*
 * Registers the two map canvas classes with the runtime, each built once and cached. SuperCanvas
 * sits on the runtime's Canvas, with its drag and scroll properties placed after the canvas's own
 * fields. BufferCanvas sits on SuperCanvas and adds the picture buffer, a constructor that makes
 * it and a finalizer that lets it go.
 */
#include "routeviewer/MapCanvas.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"

namespace viewer {

namespace {

ClassRecord* gSuperCanvas;
ClassRecord* gBufferCanvas;

// Releases the canvas's reference to its picture when the object is finalized and clears the
// field.
void __cdecl BufferCanvasFinalize(ObjectHeader* self) {
    BufferCanvasObject* c = AsBufferCanvas(self);
    RuntimeUnlockObject(c->pictureBuffer);
    c->pictureBuffer = nullptr;
}

}  // namespace

ClassRecord* SuperCanvasClass() {
    if (gSuperCanvas) return gSuperCanvas;
    const orvane::PropertyRow properties[] = {
        {ORVANE_TEXT("DragStartX%i%"), kCanvasSize + offsetof(SuperCanvasFields, dragStartX)},
        {ORVANE_TEXT("DragStartY%i%"), kCanvasSize + offsetof(SuperCanvasFields, dragStartY)},
        {ORVANE_TEXT("RightClick%b%"), kCanvasSize + offsetof(SuperCanvasFields, rightClick)},
        {ORVANE_TEXT("ScrollX%i%"), kCanvasSize + offsetof(SuperCanvasFields, scrollX)},
        {ORVANE_TEXT("ScrollY%i%"), kCanvasSize + offsetof(SuperCanvasFields, scrollY)},
    };
    return orvane::DeclareClass(gSuperCanvas,
                                {ORVANE_TEXT("SuperCanvas"), RuntimeLookupClass(ORVANE_TEXT("Canvas")), kSuperCanvasSize},
                                {}, {}, properties);
}

ClassRecord* BufferCanvasClass() {
    if (gBufferCanvas) return gBufferCanvas;
    const orvane::MethodRow methods[] = {{0, orvane::Routine(&BufferCanvasConstructor), ORVANE_TEXT("BufferCanvas%%")}};
    const orvane::PropertyRow properties[] = {
        {ORVANE_TEXT("PictureBuffer%o<Picture>%"), offsetof(BufferCanvasObject, pictureBuffer)}};
    return orvane::DeclareClass(gBufferCanvas,
                                {ORVANE_TEXT("BufferCanvas"), SuperCanvasClass(), kBufferCanvasSize, 0,
                                 &BufferCanvasFinalize},
                                methods, {}, properties);
}

// The base constructor, then a picture of the canvas's own size (white, as
// new pictures are, until the first rebuild blacks it out).
extern "C" void __cdecl BufferCanvasConstructor(ObjectHeader* self) {
    // The base constructor runs first; the picture is then sized from the control's width and
    // height, at 32 bits.
    RectControlDefaultConstructor(self);
    ObjectHeader* picture = newPicture(ctlPosGetter(self, kCtlWidth), ctlPosGetter(self, kCtlHeight), 32);
    BufferCanvasObject* c = AsBufferCanvas(self);
    // Any picture already held is released before the new one takes its place.
    RuntimeUnlockObject(c->pictureBuffer);
    c->pictureBuffer = picture;
}

}  // namespace viewer
