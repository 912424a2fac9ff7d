/*
 * Tests for the Graphics and Picture runtime objects. Each test draws through the exported entry
 * points and then reads pixels back through a Graphics. A Canvas pairs a picture with its Graphics
 * and releases both. The fixture registers the two object definitions and records the live object
 * count in SetUp, and TearDown checks that the count is back to that value. So a test that takes a
 * Graphics or Picture outside a Canvas must unlock it itself. Later tests cover clipping,
 * stretching, transparency, text metrics, round fills, huge coordinates and a Graphics that
 * outlives its Picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <limits>
#include <vector>

#include "graphics/DrawingContext.h"
#include "graphics/FontCache.h"
#include "graphics/Graphics.h"
#include "graphics/Picture.h"
#include "graphics/RoundFills.h"
#include "loader/ExportTable.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/RuntimeObjectFoundation.h"
#include "orvane/exports.h"
#include "tests/TestStrings.h"
#include "tests/TestSupport.h"

// Declared here so that TransparentPictureLeavesWhiteOut can write an int field of the picture
// object at kPictureTransparentAt.
extern "C" void __cdecl intSetter(ObjectHeader* o, int32_t offset, int32_t value);

namespace {

// Passed for a width or height that DrawPicture should default; DrawPictureDefaultsAndClipping
// shows that omitted sizes give a 1:1 copy of the source.
constexpr int32_t kOmit = kOmittedSize;

// A 32-bit picture and its Graphics, both released at the end.
struct Canvas {
    // Members are built in declaration order and destroyed in reverse, so graphicsHandle is
    // released before pictureHandle. This ordering keeps the Graphics from being released after
    // the picture it draws on.
    ObjectHandle pictureHandle, graphicsHandle;  // the Graphics goes first
    ObjectHeader* picture;
    ObjectHeader* g;
    // graphicsHandle is built from pictureHandle.Get(), which works only because pictureHandle is
    // declared first and so is already constructed.
    Canvas(int32_t w, int32_t h, int32_t depth = 32)
        : pictureHandle(ObjectHandle::Adopt(newPicture(w, h, depth))),
          graphicsHandle(ObjectHandle::Adopt(pictureGraphicsGetter(pictureHandle.Get(), 0))),
          picture(pictureHandle.Get()),
          g(graphicsHandle.Get()) {}
    // Reads through the Graphics, not the picture's bits; PixelGetAndSet shows that a point
    // outside the canvas reads as 0, the same as black.
    int32_t At(int32_t x, int32_t y) const { return graphicsPixelGetter(g, x, y); }
    // Scans the size the Graphics reports, so a Graphics that reports 0 by 0 counts nothing. The
    // cost is one pixel getter call per pixel.
    int32_t Count(int32_t colour) const {
        int32_t n = 0;
        for (int32_t y = 0; y < graphicsHeightGetter(g, 0); ++y)
            for (int32_t x = 0; x < graphicsWidthGetter(g, 0); ++x) n += At(x, y) == colour;
        return n;
    }
};

class GraphicsTest : public ::testing::Test {
protected:
    // The definitions are registered before the count is taken, so whatever registration creates
    // is not counted against the test.
    void SetUp() override {
        RegisterDefinition(GraphicsDefinition());
        RegisterDefinition(PictureDefinition());
        live_ = RuntimeLiveObjectCount();
    }
    // Any test that leaks a lock, for example a second pictureGraphicsGetter call without
    // RuntimeUnlockObject, fails here rather than in the test body.
    void TearDown() override { EXPECT_EQ(RuntimeLiveObjectCount(), live_); }
    int32_t live_ = 0;
};

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0;

// Each component is clamped to 0..255 before packing. For example, 300 becomes 0xFF and -5 becomes
// 0, which with 128 gives 0xFF0080; INT32_MIN and INT32_MAX clamp to 0x00 and 0xFF.
TEST_F(GraphicsTest, RgbClampsEachComponent) {
    EXPECT_EQ(RuntimeRGB(300, -5, 128), 0xFF0080);
    EXPECT_EQ(RuntimeRGB(1, 2, 3), 0x010203);
    EXPECT_EQ(RuntimeRGB(INT32_MIN, INT32_MAX, 255), 0x00FFFF);
}

// Uses the same ExportFindForLink lookup that the loader uses to resolve import names, so each
// name listed here can be linked against.
TEST_F(GraphicsTest, EntryPointsAreFoundByName) {
    for (const char* name : {"RuntimeRGB", "newPicture", "pictureGraphicsGetter", "graphicsWidthGetter",
                             "graphicsHeightGetter", "graphicsForeColorSetter", "graphicsTextSizeSetter",
                             "RuntimeGraphicsFillRect", "RuntimeGraphicsDrawString", "RuntimeGraphicsStringWidth",
                             "RuntimeGraphicsDrawPicture", "RuntimeGraphicsDrawObjectXY", "graphicsDrawNoteIcon", "graphicsPixelSetter"})
        EXPECT_NE(ExportFindForLink(name), nullptr) << name;
}

// 7 by 5 is 35 pixels, all white. A second getter call returns the cached Graphics but takes a
// lock of its own, which must be released or TearDown fails.
TEST_F(GraphicsTest, NewPictureIsWhiteAndSized) {
    Canvas c(7, 5);
    ASSERT_NE(c.g, nullptr);
    EXPECT_EQ(graphicsWidthGetter(c.g, 0), 7);
    EXPECT_EQ(graphicsHeightGetter(c.g, 0), 5);
    EXPECT_EQ(pictureWidthGetter(c.picture, 0), 7);
    EXPECT_EQ(c.Count(kWhite), 35);
    ObjectHeader* again = pictureGraphicsGetter(c.picture, 0);
    EXPECT_EQ(again, c.g);  // cached
    RuntimeUnlockObject(again);
}

// Depths 1 to 32 all read back white as 0xFFFFFF and black as 0 after a one-pixel fill, so pixel
// values are compared as 24-bit colours whatever the depth.
TEST_F(GraphicsTest, EveryDepthStartsWhite) {
    for (int32_t depth : {1, 2, 4, 8, 16, 24, 32}) {
        Canvas c(9, 3, depth);
        EXPECT_EQ(c.At(0, 0), kWhite) << depth;
        EXPECT_EQ(c.At(8, 2), kWhite) << depth;
        graphicsForeColorSetter(c.g, 0, kBlack);
        RuntimeGraphicsFillRect(c.g, 0, 0, 1, 1);
        EXPECT_EQ(c.At(0, 0), kBlack) << depth;
        EXPECT_EQ(pictureDepthGetter(c.picture, 0), depth);
    }
}

// A zero-length line paints exactly its one point. A horizontal line from x 10 to x 20 paints both
// ends, 11 pixels, and the same pixels whichever way it is drawn.
TEST_F(GraphicsTest, OnePixelLineBothWays) {
    Canvas c(30, 12);
    RuntimeGraphicsDrawLine(c.g, 10, 10, 10, 10);
    EXPECT_EQ(c.Count(kBlack), 1);
    EXPECT_EQ(c.At(10, 10), kBlack);

    Canvas a(30, 12), b(30, 12);
    RuntimeGraphicsDrawLine(a.g, 10, 5, 20, 5);
    RuntimeGraphicsDrawLine(b.g, 20, 5, 10, 5);
    EXPECT_EQ(a.Count(kBlack), 11);  // both end points
    for (int32_t x = 0; x < 30; ++x) EXPECT_EQ(a.At(x, 5), b.At(x, 5)) << x;
}

// FillRect(0, 0, 10, 10) covers x and y 0..9, so 100 pixels; column 10 and row 10 stay white. It
// paints with the fore colour.
TEST_F(GraphicsTest, FillRectLeavesRightAndBottomEdges) {
    Canvas c(12, 12);
    graphicsForeColorSetter(c.g, 0, 0x123456);
    RuntimeGraphicsFillRect(c.g, 0, 0, 10, 10);
    EXPECT_EQ(graphicsForeColorGetter(c.g, 0), 0x123456);
    EXPECT_EQ(c.Count(0x123456), 100);
    EXPECT_EQ(c.At(9, 9), 0x123456);
    EXPECT_EQ(c.At(10, 9), kWhite);
    EXPECT_EQ(c.At(9, 10), kWhite);
}

TEST_F(GraphicsTest, PixelGetAndSet) {
    Canvas c(4, 4);
    graphicsPixelSetter(c.g, 2, 3, 0xA0B0C0);
    EXPECT_EQ(c.At(2, 3), 0xA0B0C0);
    EXPECT_EQ(c.Count(kWhite), 15);
    EXPECT_EQ(c.At(-1, 0), 0);  // outside
}

// DrawRect(2, 2, 5, 5) outlines x and y 2..6, so 25 pixels minus the 9 inside gives 16 black. It
// has no fill, so (4, 4) stays white.
TEST_F(GraphicsTest, RectanglesAndOvals) {
    Canvas c(20, 20);
    RuntimeGraphicsDrawRect(c.g, 2, 2, 5, 5);
    EXPECT_EQ(c.At(2, 2), kBlack);
    EXPECT_EQ(c.At(6, 6), kBlack);
    EXPECT_EQ(c.At(4, 4), kWhite);  // no brush
    EXPECT_EQ(c.Count(kBlack), 16);
    // An 8 by 8 oval at 10,10 fills its centre (14, 14) but leaves the box corner (10, 10) white.
    RuntimeGraphicsFillOval(c.g, 10, 10, 8, 8);
    EXPECT_EQ(c.At(14, 14), kBlack);
    EXPECT_EQ(c.At(10, 10), kWhite);
    RuntimeGraphicsClearRect(c.g, 0, 0, 20, 20);
    EXPECT_EQ(c.Count(kWhite), 400);
}

struct TestArray {
    std::vector<int32_t> values;
};
// Installed as the integer array reader, so the polygon calls read the vector behind the pointer.
// While it is installed, only pointers to a TestArray may be passed as arrays.
bool ReadTestArray(ObjectHeader* array, IntegerArrayView* out) {
    auto* a = reinterpret_cast<TestArray*>(array);
    *out = IntegerArrayView{a->values.data(), int32_t(a->values.size())};
    return true;
}

TEST_F(GraphicsTest, Polygons) {
    SetIntegerArrayReader(ReadTestArray);
    Canvas c(20, 20);
    // Element 0 is not used as a coordinate; x,y pairs start at index 1. This gives the corners
    // (2,2), (12,2), (12,12) and (2,12).
    TestArray square{{0, 2, 2, 12, 2, 12, 12, 2, 12}};
    graphicsFillPolygon(c.g, reinterpret_cast<ObjectHeader*>(&square));
    EXPECT_EQ(c.At(7, 7), kBlack);
    EXPECT_EQ(c.At(12, 12), kBlack);  // the edges are painted too
    EXPECT_EQ(c.At(13, 7), kWhite);

    Canvas d(20, 20);
    TestArray open{{0, 1, 1, 10, 1}};  // two elements less than three: not closed
    graphicsDrawPolygon(d.g, reinterpret_cast<ObjectHeader*>(&open));
    // Only (1,1) and (10,1) are given, so a single segment of 10 pixels is drawn.
    EXPECT_EQ(d.Count(kBlack), 10);
    TestArray odd{{0, 1, 5, 5}};  // odd count: the last y is 0
    graphicsDrawPolygon(d.g, reinterpret_cast<ObjectHeader*>(&odd));
    EXPECT_EQ(d.At(5, 0), kBlack);
    // Cleared so that no later test reads through the reader into vectors that no longer exist.
    SetIntegerArrayReader(nullptr);
}

// The source is 100 by 50 with its left 50 columns red, so a 1:1 copy puts exactly 2500 red pixels
// on the destination.
TEST_F(GraphicsTest, DrawPictureDefaultsAndClipping) {
    Canvas src(100, 50);
    graphicsForeColorSetter(src.g, 0, 0xFF0000);
    RuntimeGraphicsFillRect(src.g, 0, 0, 50, 50);  // left half red

    {
        Canvas dst(300, 60);
        RuntimeGraphicsDrawPicture(dst.g, src.picture, 0, 0, kOmit, kOmit, 0, 0, kOmit, kOmit);
        EXPECT_EQ(dst.Count(0xFF0000), 50 * 50);
    }
    {
        // w1 = 200 and the source sizes omitted: clipped back to a 1:1 copy.
        Canvas dst(300, 60);
        graphicsForeColorSetter(dst.g, 0, 0x00FF00);
        RuntimeGraphicsFillRect(dst.g, 0, 0, 300, 60);
        // The destination width is 200 but the source size is omitted. The copy is still 1:1 and
        // only 100 columns wide, so x 99 is the source's white and x 100 keeps the green.
        RuntimeGraphicsDrawPicture(dst.g, src.picture, 0, 0, 200, kOmit, 0, 0, kOmit, kOmit);
        EXPECT_EQ(dst.Count(0xFF0000), 50 * 50);
        EXPECT_EQ(dst.At(99, 10), kWhite);
        EXPECT_EQ(dst.At(100, 10), 0x00FF00);
    }
    {
        // w1 = 200 and w2 = 100: stretched.
        Canvas dst(300, 60);
        // Giving the source width as 100 scales 100 columns onto 200, so the red half doubles to
        // 100 by 50.
        RuntimeGraphicsDrawPicture(dst.g, src.picture, 0, 0, 200, kOmit, 0, 0, 100, kOmit);
        EXPECT_EQ(dst.Count(0xFF0000), 100 * 50);
    }
    {
        // A negative source left moves the destination.
        Canvas dst(300, 60);
        // A source left of -10 shifts the picture 10 pixels right on the destination, and the red
        // count stays 2500 because nothing is cut off on the right.
        RuntimeGraphicsDrawPicture(dst.g, src.picture, 0, 0, kOmit, kOmit, -10, 0, kOmit, kOmit);
        EXPECT_EQ(dst.At(9, 0), kWhite);
        EXPECT_EQ(dst.At(10, 0), 0xFF0000);
        EXPECT_EQ(dst.Count(0xFF0000), 50 * 50);
        // A null picture and a destination width below 1 both draw nothing; the unchanged red
        // count checks both calls.
        RuntimeGraphicsDrawPicture(dst.g, nullptr, 0, 0, kOmit, kOmit, 0, 0, kOmit, kOmit);
        RuntimeGraphicsDrawPicture(dst.g, src.picture, 0, 0, 0, kOmit, 0, 0, kOmit, kOmit);  // w1 < 1
        EXPECT_EQ(dst.Count(0xFF0000), 50 * 50);
    }
}

// The source's left 5 columns are blue and the rest white. With the transparent flag set, the
// white half is not copied, leaving 50 blue and 50 green.
TEST_F(GraphicsTest, TransparentPictureLeavesWhiteOut) {
    Canvas src(10, 10);
    graphicsForeColorSetter(src.g, 0, 0x0000FF);
    RuntimeGraphicsFillRect(src.g, 0, 0, 5, 10);
    intSetter(src.picture, kPictureTransparentAt, 1);
    Canvas dst(10, 10);
    graphicsForeColorSetter(dst.g, 0, 0x00FF00);
    RuntimeGraphicsFillRect(dst.g, 0, 0, 10, 10);
    RuntimeGraphicsDrawPicture(dst.g, src.picture, 0, 0, kOmit, kOmit, 0, 0, kOmit, kOmit);
    EXPECT_EQ(dst.Count(0x0000FF), 50);
    EXPECT_EQ(dst.Count(0x00FF00), 50);
}

// DrawingContextCurrent ends up as b's context after each pair, yet a's fills still land on a.
// Each call therefore binds its own context rather than drawing into whichever was used last.
TEST_F(GraphicsTest, TwoGraphicsDrawingAlternately) {
    Canvas a(10, 10), b(10, 10);
    graphicsForeColorSetter(a.g, 0, 0xFF0000);
    graphicsForeColorSetter(b.g, 0, 0x0000FF);
    for (int32_t i = 0; i < 5; ++i) {
        RuntimeGraphicsFillRect(a.g, i, i, 1, 1);
        RuntimeGraphicsFillRect(b.g, i, 9 - i, 1, 1);
        EXPECT_EQ(DrawingContextCurrent(), GraphicsDrawingContext(b.g));
    }
    EXPECT_EQ(a.Count(0xFF0000), 5);
    EXPECT_EQ(b.Count(0x0000FF), 5);
    EXPECT_EQ(a.At(3, 3), 0xFF0000);
    EXPECT_EQ(b.At(3, 6), 0x0000FF);
    EXPECT_EQ(a.Count(0x0000FF), 0);
}

// The y passed to DrawString is the baseline. The scan runs top to bottom, so lowest ends as the
// last row with ink and highestRowOfA as the topmost inked row within the width of "A".
TEST_F(GraphicsTest, StringBaselineAndLines) {
    Canvas c(60, 60);
    StringHandle ag = Ascii("Ag");
    RuntimeGraphicsDrawString(c.g, ag.Get(), 5, 13, 0);
    int32_t lowest = -1, highestRowOfA = 100;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 60; ++x)
            if (c.At(x, y) != kWhite) {
                lowest = y;
                if (x < 5 + RuntimeGraphicsStringWidth(c.g, Ascii("A").Get())) highestRowOfA = std::min(highestRowOfA, y);
            }
    ASSERT_GE(lowest, 0);
    EXPECT_GT(lowest, 13);        // the descender of g goes below the baseline
    EXPECT_LE(highestRowOfA, 12);  // A stands on it
    int32_t ascent = RuntimeGraphicsTextAscent(c.g);
    EXPECT_GT(ascent, 0);
    EXPECT_GE(RuntimeGraphicsTextHeight(c.g), ascent);

    // "\r\n" starts a new line, so two lines measure exactly twice one line at a wrap width of
    // 100.
    StringHandle two = Ascii("A\r\nA");
    int32_t one = RuntimeGraphicsStringHeight(c.g, Ascii("A").Get(), 100);
    EXPECT_EQ(RuntimeGraphicsStringHeight(c.g, two.Get(), 100), 2 * one);
    RuntimeGraphicsDrawString(c.g, nullptr, 0, 30, 0);  // nothing
}

// Size 0 measures the same as 12, the default that ContextStateSavedAndRestored also reads back. A
// larger size widens the text.
TEST_F(GraphicsTest, TextSizeAndFontMapping) {
    Canvas c(10, 10);
    StringHandle text = Ascii("WWWW");
    graphicsTextSizeSetter(c.g, 0, 12);
    int32_t at12 = RuntimeGraphicsStringWidth(c.g, text.Get());
    graphicsTextSizeSetter(c.g, 0, 0);
    EXPECT_EQ(RuntimeGraphicsStringWidth(c.g, text.Get()), at12);  // 0 is the default size
    graphicsTextSizeSetter(c.g, 0, 24);
    EXPECT_GT(RuntimeGraphicsStringWidth(c.g, text.Get()), at12);
    EXPECT_EQ(graphicsTextSizeGetter(c.g, 0), 24);
    // The lookup maps names whatever their letter case, as "helvetica" and "OSAKA" show, and
    // returns a name it has no mapping for unchanged.
    EXPECT_STREQ(FontFaceFor("helvetica"), "Arial");
    EXPECT_STREQ(FontFaceFor("OSAKA"), "MS UI Gothic");
    EXPECT_STREQ(FontFaceFor("Geneva"), "MS Sans Serif");
    EXPECT_STREQ(FontFaceFor("Tahoma"), "Tahoma");
    graphicsBoldSetter(c.g, 0, 1);
    EXPECT_EQ(graphicsBoldGetter(c.g, 0), 1);
    // The old-renderer flag reads 1 on a fresh Graphics.
    EXPECT_EQ(graphicsUseOldRendererGetter(c.g, 0), 1);
}

// The check only needs more than 10 non-white pixels and a width above 12, so it holds for any
// font that has glyphs for the text.
TEST_F(GraphicsTest, JapaneseTextDraws) {
    Canvas c(80, 30);
    StringHandle face = Ascii("MS UI Gothic");
    graphicsTextFontSetter(c.g, 0, face.Get());
    StringHandle text = Utf8("\xE8\xB7\xAF\xE7\xB7\x9A");  // two kanji
    RuntimeGraphicsDrawString(c.g, text.Get(), 2, 20, 0);
    EXPECT_GT(c.Count(kWhite) < 80 * 30 ? 80 * 30 - c.Count(kWhite) : 0, 10);
    EXPECT_GT(RuntimeGraphicsStringWidth(c.g, text.Get()), 12);
}

// The platform's inside of a filled ellipse or rounded corner leaves rows
// unset when the corner ellipse is at least twice as tall as wide; only
// those take the polygon inside.
TEST_F(GraphicsTest, OwnInsideOnlyForTallNarrowCorners) {
    // The table shows the rule: own is true when w is at least 3 and h at least 2w. For example,
    // 10 by 20 is true and 10 by 19 false, and 2 by 40, 1 by 50 and 0 by 9 are false despite their
    // height.
    struct Case {
        int32_t w, h;
        bool own;
    } const cases[] = {{3, 27, true}, {10, 20, true}, {62, 2000, true}, {3, 6, true},   {2, 40, false}, {10, 19, false},
                       {27, 3, false}, {8, 8, false},  {1, 50, false},   {0, 9, false}, {400, 60, false}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundFillNeedsOwnInside(c.w, c.h), c.own) << c.w << " x " << c.h;
}

// Filled ovals and rounded rectangles paint inside their box only, every row
// of it as one run (mirrored, but for the platform's line steps), the same
// each time, whatever the platform's memory held.
TEST_F(GraphicsTest, FilledRoundShapesStayInTheirBox) {
    struct Case {
        const char* what;
        int32_t w, h, arcW, arcH;  // arcs 0: an oval
        bool renderer;             // the shape renderer's ellipse instead of FillOval
    } const cases[] = {
        {"narrow oval", 3, 27, 0, 0, false},        {"narrow oval", 2, 9, 0, 0, false},
        {"narrow oval", 5, 40, 0, 0, false},        {"narrow oval", 16, 120, 0, 0, false},
        {"narrow oval", 4, 18, 0, 0, true},         {"narrow oval", 3, 27, 0, 0, true},
        {"tall corners", 30, 200, 4, 40, false},    {"tall corners", 60, 60, 6, 30, false},
        {"round oval", 20, 20, 0, 0, false},        {"wide oval", 90, 7, 0, 0, true},
        {"wide corners", 60, 30, 20, 8, false},
    };
    // The shape's box starts at (7, 5). The canvas is 20 wider and 12 taller, so pixels painted
    // outside the box are visible.
    const int32_t x0 = 7, y0 = 5;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.what << " " << k.w << " x " << k.h << (k.renderer ? " (renderer)" : ""));
        std::vector<int32_t> first;
        // Each pass uses a fresh canvas. Pass 0 checks the geometry, and passes 1 and 2 must match
        // it pixel for pixel, which catches output that depends on leftover memory.
        for (int32_t pass = 0; pass < 3; ++pass) {
            Canvas c(k.w + 20, k.h + 12);
            if (k.renderer) DrawingContextFillEllipse(GraphicsDrawingContext(c.g), x0, y0, x0 + k.w, y0 + k.h);
            else if (k.arcW) RuntimeGraphicsFillRoundRect(c.g, x0, y0, k.w, k.h, k.arcW, k.arcH);
            else RuntimeGraphicsFillOval(c.g, x0, y0, k.w, k.h);
            std::vector<int32_t> pixels;
            for (int32_t y = 0; y < k.h + 12; ++y)
                for (int32_t x = 0; x < k.w + 20; ++x) pixels.push_back(c.At(x, y));
            if (pass == 0) {
                first = pixels;
                int32_t outside = 0;
                for (int32_t y = 0; y < k.h + 12; ++y) {
                    // runs counts the starts of non-white stretches in the row, so a row painted
                    // as one span gives exactly 1.
                    int32_t runs = 0, left = -1, right = -1;
                    for (int32_t x = 0; x < k.w + 20; ++x) {
                        const bool lit = c.At(x, y) != kWhite;
                        const bool inBox = x >= x0 && x < x0 + k.w && y >= y0 && y < y0 + k.h;
                        if (lit && !inBox) ++outside;
                        if (lit && (x == 0 || c.At(x - 1, y) == kWhite)) ++runs;
                        if (lit && left < 0) left = x;
                        if (lit) right = x;
                    }
                    // Rows outside the box only add to outside and are not checked for shape.
                    if (y < y0 || y >= y0 + k.h) continue;
                    // The platform's outline of a narrow ellipse may leave its very tips out.
                    if (runs == 0 && (y == y0 || y == y0 + k.h - 1)) continue;
                    EXPECT_EQ(runs, 1) << "row " << y;
                    // Mirrored but for the platform's line steps.
                    EXPECT_LE(std::abs((left - x0) - (x0 + k.w - 1 - right)), 1) << "row " << y;
                }
                EXPECT_EQ(outside, 0);
            } else {
                EXPECT_TRUE(pixels == first) << "drawing " << pass + 1 << " differs from the first";
            }
        }
    }
}

// The icon drawn at (4, 4) paints something and leaves the top-left pixel white.
TEST_F(GraphicsTest, NoteIconDraws) {
    Canvas c(40, 40);
    graphicsDrawNoteIcon(c.g, 4, 4);
    EXPECT_LT(c.Count(kWhite), 40 * 40);
    EXPECT_EQ(c.At(0, 0), kWhite);
}

// None of these calls may crash or write outside the 10 by 10 canvas. DeviceCoordinate maps NaN to
// 0, clamps infinities to large magnitudes and truncates toward zero, so -2.7 becomes -2.
TEST_F(GraphicsTest, HugeCoordinatesAreHarmless) {
    Canvas c(10, 10);
    RuntimeGraphicsFillRect(c.g, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    RuntimeGraphicsFillRect(c.g, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    RuntimeGraphicsDrawLine(c.g, INT32_MIN, 0, INT32_MAX, 0);
    RuntimeGraphicsDrawPicture(c.g, c.picture, INT32_MAX, INT32_MIN, INT32_MAX, 7, INT32_MIN, INT32_MAX, 3, INT32_MAX);
    EXPECT_EQ(DeviceCoordinate(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_GT(DeviceCoordinate(std::numeric_limits<double>::infinity()), 1000000);
    EXPECT_LT(DeviceCoordinate(-1e300), -1000000);
    EXPECT_EQ(DeviceCoordinate(-2.7), -2);
    // Made outside a Canvas, so both objects are unlocked by hand at the end for TearDown's count.
    ObjectHeader* none = newPicture(0, 0, 32);
    ObjectHeader* g = pictureGraphicsGetter(none, 0);
    RuntimeGraphicsFillRect(g, 0, 0, 5, 5);  // no bits: nothing
    EXPECT_EQ(graphicsWidthGetter(g, 0), 0);
    RuntimeUnlockObject(g);
    RuntimeUnlockObject(none);
}

// Depth 0 makes a picture with no Graphics that still reports its size. Its objects group exists
// only when a Group2D definition is registered.
TEST_F(GraphicsTest, VectorPictureHasNoGraphics) {
    ObjectHeader* v = newPicture(10, 10, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(pictureGraphicsGetter(v, 0), nullptr);
    EXPECT_EQ(pictureWidthGetter(v, 0), 10);
    ObjectHeader* objects = pictureObjectsGetter(v, 0);
    if (FindDefinitionText("Group2D")) EXPECT_NE(objects, nullptr);
    else EXPECT_EQ(objects, nullptr);
    if (objects) RuntimeUnlockObject(objects);
    {
        Canvas c(12, 12);
        // RECT right and bottom are exclusive, so the clip covers x and y 1..4. After the picture
        // draws, the full-canvas fill therefore paints 4 by 4, which is 16 pixels.
        RECT clip{1, 1, 5, 5};
        DrawingContextSetClip(GraphicsDrawingContext(c.g), &clip);
        RuntimeGraphicsDrawPicture(c.g, v, 0, 0, kOmit, kOmit, 0, 0, kOmit, kOmit);  // an empty group
        EXPECT_EQ(c.Count(kWhite), 144);
        RuntimeGraphicsFillRect(c.g, 0, 0, 12, 12);  // the caller's clip is back
        EXPECT_EQ(c.Count(kBlack), 16);
    }
    RuntimeUnlockObject(v);
}

// The picture is unlocked while the Graphics is still held. The Graphics then has no surface: it
// reports width 0, fills nothing, and a string width gives 0 with one assertion report from the
// Graphics unit.
TEST_F(GraphicsTest, GraphicsOutlivingItsPicture) {
    ObjectHeader* p = newPicture(5, 5, 32);
    ObjectHeader* g = pictureGraphicsGetter(p, 0);
    RuntimeUnlockObject(p);
    RuntimeGraphicsFillRect(g, 0, 0, 5, 5);  // no surface: nothing
    EXPECT_EQ(graphicsWidthGetter(g, 0), 0);
    {
        AssertionCapture capture;
        EXPECT_EQ(RuntimeGraphicsStringWidth(g, Ascii("x").Get()), 0);
        ASSERT_EQ(capture.Reports().size(), 1u);
        EXPECT_EQ(capture.Reports()[0].unit, "Graphics");
    }
    RuntimeUnlockObject(g);
}

// RestoreState puts back the fore colour, pen width, text size and bold as they were when saved.
// The triangle afterwards fills in the restored black.
TEST_F(GraphicsTest, ContextStateSavedAndRestored) {
    Canvas c(10, 10);
    DrawingContext* dc = GraphicsDrawingContext(c.g);
    DrawingState saved;
    DrawingContextSaveState(dc, &saved);
    DrawingContextSetForeColor(dc, 0x00FF00);
    DrawingContextSetPen(dc, 3, 3);
    DrawingContextSetFont(dc, Ascii("Arial").Get(), 20, true, false, false);
    DrawingContextRestoreState(dc, &saved);
    EXPECT_EQ(graphicsForeColorGetter(c.g, 0), 0);
    EXPECT_EQ(graphicsPenWidthGetter(c.g, 0), 1);
    EXPECT_EQ(graphicsTextSizeGetter(c.g, 0), 12);
    EXPECT_EQ(graphicsBoldGetter(c.g, 0), 0);
    POINT tri[3] = {{1, 1}, {8, 1}, {1, 8}};
    DrawingContextFillPolygon(dc, tri, 3);
    EXPECT_EQ(c.At(2, 2), kBlack);
    DrawingContextSetForeColor(dc, 0xFF0000);
    // The red line from (0, 9) to (9, 9) is checked at 0 and 8 only.
    DrawingContextMoveTo(dc, 0, 9);
    DrawingContextLineTo(dc, 9, 9);
    EXPECT_EQ(c.At(0, 9), 0xFF0000);
    EXPECT_EQ(c.At(8, 9), 0xFF0000);
}

}  // namespace
