/*
 * Makes the black off-screen picture, renders the route group into it at a scroll offset, and
 * copies it onto the canvas. The path and the scale bar are then drawn over it in the track
 * colour.
 */
#include "route/MapView.h"

#include "orvane/literal.h"
#include "route/MapShapes.h"
#include "route/RouteText.h"
#include "route/RouteWalk.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {
ORVANE_ASCII_LITERAL(kMetres, "m");
constexpr int32_t kOmitted = -10000;  // a size left out: the whole picture
constexpr int32_t kMeasureTextSize = 10;

using namespace orvane::shape;
}  // namespace

// An empty Object when the picture cannot be made. The fill uses the Graphics' own width and
// height, not the sizes asked for.
Object BlackOut(int32_t width, int32_t height) {
    Object picture = Object::Adopt(newPicture(width, height, 32));
    if (!picture) return picture;
    Object g = Object::Adopt(pictureGraphicsGetter(picture.Get(), 0));
    graphicsForeColorSetter(g.Get(), 0, Rgb(0, 0, 0));
    RuntimeGraphicsFillRect(g.Get(), 0, 0, graphicsWidthGetter(g.Get(), 0), graphicsHeightGetter(g.Get(), 0));
    return picture;
}

void UseLabelFont(ObjectHeader* graphics) {
    graphicsTextSizeSetter(graphics, 0, kMeasureTextSize);
}

void RenderRoute(ObjectHeader* picture, ObjectHeader* group, int32_t scrollX, int32_t scrollY) {
    Object g = Object::Adopt(pictureGraphicsGetter(picture, 0));
    RuntimeGraphicsDrawObjectXY(g.Get(), group, scrollX, scrollY);
}

// The picture goes first so the path and scale bar stay on top; the path's baseline sits at (5,
// 13).
void DrawMap(ObjectHeader* canvasGraphics, ObjectHeader* picture, StringValue* path, int32_t scaleValue,
             int32_t canvasWidth, int32_t canvasHeight) {
    RuntimeGraphicsDrawPicture(canvasGraphics, picture, 0, 0, kOmitted, kOmitted, 0, 0, kOmitted,
                               kOmitted);
    graphicsForeColorSetter(canvasGraphics, 0, kTrackColor);
    if (path) RuntimeGraphicsDrawString(canvasGraphics, path, 5, 13, 0);
    DrawScale(canvasGraphics, scaleValue, canvasWidth, canvasHeight);
}

// 100 / s is the metres that 100 pixels span, rounded up to hundreds. Slider -100: s = 0.1, giving
// 1000 m (100 px). Slider -150: s is about 0.0316, so 100 / s is about 3162 and the bar is 3200 m
// (about 101 px).
int32_t ScaleBarMetres(int32_t scaleValue) {
    const double s = ScaleOfSlider(scaleValue);
    return int32_t(RuntimeCeil(100 / s / 100) * 100);
}

// The bar's origin is the canvas's corner inset by 5 pixels; it runs left for bar * s pixels, with
// 3-pixel ticks rising at both ends. SaturatedInteger keeps the label's centre x within int32
// range, and the label sits 10 pixels above the bar.
void DrawScale(ObjectHeader* canvasGraphics, int32_t scaleValue, int32_t canvasWidth, int32_t canvasHeight) {
    const int32_t bar = ScaleBarMetres(scaleValue);
    const double s = ScaleOfSlider(scaleValue);
    Object figure = NewShape(FigureShapeClass());
    Object label = NewShape(StringShapeClass());
    if (!figure || !label) return;
    SetInt(figure.Get(), kBorderColorAt, kTrackColor);
    doubleSetter(figure.Get(), kBorderWidthAt, 1.0);
    SetPercent(figure.Get(), kBorderAt, 100);
    SetPercent(figure.Get(), kFillAt, 0);
    const float left = float(-bar * s);
    FigureShapeAddLine(figure.Get(), 0, -3, 0, 0);
    FigureShapeAddLine(figure.Get(), 0, 0, left, 0);
    FigureShapeAddLine(figure.Get(), left, 0, left, -3);
    SetInt(label.Get(), kFillColorAt, kTrackColor);
    Text number = Text::Adopt(StringStr(double(bar)));
    Text text = Join(number.Get(), ORVANE_STR(kMetres));
    stringSetter(label.Get(), kTextAt, text.Get());
    RuntimeGraphicsDrawObjectXY(canvasGraphics, figure.Get(), canvasWidth - 5, canvasHeight - 5);
    const int32_t x = SaturatedInteger(double(canvasWidth - 5) - bar * s / 2);
    RuntimeGraphicsDrawObjectXY(canvasGraphics, label.Get(), x, canvasHeight - 5 - 10);
}

}  // namespace route
