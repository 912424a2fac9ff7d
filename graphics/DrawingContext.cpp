// Drawing contexts: the current-context rule, state, the shape primitives,
// text and pixel copies.
#include "graphics/DrawingContext.h"

#include <cmath>
#include <new>
#include <utility>

#include "graphics/DrawingContextState.h"
#include "graphics/FontAdvances.h"
#include "graphics/FontCache.h"
#include "graphics/RoundFills.h"
#include "startup/AssertionReport.h"
#include "strings/MemoryPool.h"
#include "strings/string.h"

namespace {

// The one context whose device context is held; it is set and cleared only in
// DrawingContextMakeCurrent and ReleaseCurrent, both of which run under CurrentContextGuard.
DrawingContext* gCurrent = nullptr;
// Thread id of the guard's holder, or 0 when no thread holds it; gGuardDepth counts that thread's
// nested guards.
volatile LONG gGuardOwner = 0;
int32_t gGuardDepth = 0;

// Serialises making contexts current; nests on the owning thread.
class CurrentContextGuard {
public:
    CurrentContextGuard() {
        LONG self = LONG(GetCurrentThreadId());
        // A thread that already holds the guard only deepens the count; any other thread spins,
        // yielding with Sleep(0), until the compare-exchange swaps 0 for its own id.
        if (gGuardOwner != self)
            while (InterlockedCompareExchange(&gGuardOwner, self, 0) != 0) Sleep(0);
        ++gGuardDepth;
    }
    ~CurrentContextGuard() {
        // Only the outermost guard on the owning thread gives ownership back; the depth is touched
        // only by the owner, so a plain decrement does.
        if (--gGuardDepth == 0) InterlockedExchange(&gGuardOwner, 0);
    }
    CurrentContextGuard(const CurrentContextGuard&) = delete;
    CurrentContextGuard& operator=(const CurrentContextGuard&) = delete;
};

// Text needs a surface; without one it is an internal error.
bool TextSurface(DrawingContext* dc) {
    // A context created without a surface, or detached since, has kind kSurfaceNone.
    bool ok = dc && dc->kind != kSurfaceNone;
    RUNTIME_ASSERT(ok && "text on a Graphics without a surface");
    return ok;
}

void ReleaseCurrent() {
    // gCurrent is cleared first, so nothing stays current even when the context holds no device
    // context.
    DrawingContext* dc = gCurrent;
    gCurrent = nullptr;
    if (!dc || !dc->dc) return;
    // savedClip is the clip the device context had when it became current, so the device context
    // gets back its own clip.
    SelectClipRgn(dc->dc, dc->savedClip.Get());  // nil gives the whole surface back
    dc->savedClip.Reset();
    // The context's cached font is deselected here, so it is not left selected in a device context
    // that outlives this context.
    SelectObject(dc->dc, GetStockObject(SYSTEM_FONT));
    // The owners are reset in reverse of the order DrawingContextMakeCurrent took them in; a
    // pane's lent device context is held by none of them and stays with its lender.
    dc->surfaceBitmap.Reset();  // before its device context goes
    dc->memoryDC.Reset();
    dc->windowDC.Reset();
    dc->dc = nullptr;
}

void ApplyClip(DrawingContext* dc) {
    if (!dc->dc) return;
    // Without a clip of its own, the context falls back to the device context's original clip.
    if (!dc->hasClip) {
        SelectClipRgn(dc->dc, dc->savedClip.Get());
        return;
    }
    RECT r = dc->clip;
    // The clip is shifted by the surface's left and top, both 0 here, so a clip of {10, 20, 110,
    // 220} becomes that same region.
    GdiHandle<HRGN> region(CreateRectRgn(r.left + DrawingContextSurfaceLeft(dc), r.top + DrawingContextSurfaceTop(dc),
                                         r.right + DrawingContextSurfaceLeft(dc), r.bottom + DrawingContextSurfaceTop(dc)));
    // Intersecting with the saved clip keeps the context's clip from widening what the device
    // context already allowed.
    if (dc->savedClip.Get()) CombineRgn(region.Get(), region.Get(), dc->savedClip.Get(), RGN_AND);
    // SelectClipRgn uses a copy of the region, so the handle can delete its own region at the end
    // of this scope.
    SelectClipRgn(dc->dc, region.Get());
}

// The client rectangle's left and top are 0, so right and bottom are the size; if the call fails,
// the size stays 0 x 0.
POINT WindowClientSize(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetClientRect(window, &r);
    return POINT{r.right, r.bottom};
}

}  // namespace

RECT DeviceRect(const DrawingContext* dc, int32_t x, int32_t y, int32_t w, int32_t h) {
    // x + w and y + h are summed as 64-bit values so they cannot overflow before clamping; with
    // origin (5, 5), the box (10, 20, 30, 40) becomes {5, 15, 35, 55}.
    return RECT{DeviceX(dc, x), DeviceY(dc, y), DeviceX(dc, int64_t(x) + w), DeviceY(dc, int64_t(y) + h)};
}

int32_t DeviceCoordinate(double value) {
    // Values are clamped before the cast, because converting an out-of-range double to int32_t is
    // undefined; 1e12 gives kDeviceLimit, and -3.7 truncates to -3.
    if (std::isnan(value)) return 0;
    if (value <= double(-kDeviceLimit)) return int32_t(-kDeviceLimit);
    if (value >= double(kDeviceLimit)) return int32_t(kDeviceLimit);
    return int32_t(value);
}

DrawingContext* DrawingContextCreate(PixelMap* map, bool ownsSurface) {
    void* block = PoolAlloc(sizeof(DrawingContext), false);
    // The context lives in a pool block, so DrawingContextDestroy must both run the destructor and
    // free the block with the same size.
    auto* dc = new (block) DrawingContext;
    dc->kind = map ? kSurfacePixelMap : kSurfaceNone;
    dc->map = map;
    dc->ownsSurface = ownsSurface;
    return dc;
}

DrawingContext* DrawingContextCreateOnDevice(HDC device, int32_t width, int32_t height) {
    DrawingContext* dc = DrawingContextCreate(nullptr);
    // A nil device still yields a surface-less context, which the caller destroys as usual.
    if (!device) return dc;
    dc->kind = kSurfacePane;
    dc->deviceDC = device;
    dc->deviceWidth = width;
    // The size is kept because DrawingContextWidth and DrawingContextHeight answer from these
    // fields for a pane.
    dc->deviceHeight = height;
    return dc;
}

DrawingContext* DrawingContextCreateOnWindow(HWND window) {
    DrawingContext* dc = DrawingContextCreate(nullptr);
    if (!window) return dc;
    dc->kind = kSurfaceWindow;
    dc->window = window;
    return dc;
}

void DrawingContextDetachSurface(DrawingContext* dc) {
    if (!dc) return;
    CurrentContextGuard guard;
    // The context stops being current before its map is freed, so the map's bitmap is deselected
    // from the memory device context first.
    if (gCurrent == dc) ReleaseCurrent();
    if (dc->ownsSurface && dc->map) PixelMapFree(dc->map);
    dc->map = nullptr;
    dc->deviceDC = nullptr;
    dc->window = nullptr;
    // With kind set to none, DrawingContextMakeCurrent reaches its last branch and returns nil, so
    // later drawing does nothing.
    dc->kind = kSurfaceNone;
    dc->ownsSurface = false;
}

void DrawingContextDestroy(DrawingContext* dc) {
    if (!dc) return;
    // Detaching gives back the device context and any owned map before the font and name
    // references are dropped.
    DrawingContextDetachSurface(dc);
    FontCacheRelease(dc->font);
    StringRelease(dc->fontName);
    dc->~DrawingContext();
    PoolFree(dc, sizeof(DrawingContext));
}

DrawingContext* DrawingContextCurrent() { return gCurrent; }

void DrawingContextReleaseCurrent() {
    CurrentContextGuard guard;
    ReleaseCurrent();
}

HDC DrawingContextMakeCurrent(DrawingContext* dc) {
    if (!dc) return nullptr;
    CurrentContextGuard guard;
    // Fast path: the context is already current with a live device context, so the font and clip
    // are not selected again.
    if (gCurrent == dc && dc->dc) return dc->dc;
    // Only one context holds a device context at a time, so the previous one gets its clip and
    // font back first.
    ReleaseCurrent();
    HDC hdc = nullptr;
    // A pane whose lent device context is nil falls through to the last branch, which returns nil.
    if (dc->kind == kSurfacePane && dc->deviceDC) {
        hdc = dc->deviceDC;
    } else if (dc->kind == kSurfaceWindow) {
        // For a destroyed window nothing becomes current, because ReleaseCurrent has already
        // cleared gCurrent.
        if (!IsWindow(dc->window)) return nullptr;
        dc->windowDC = WindowDC(dc->window);
        hdc = dc->windowDC.Get();
        if (!hdc) return nullptr;
    } else {
        if (dc->kind != kSurfacePixelMap || !dc->map || !dc->map->bitmap) return nullptr;
        hdc = CreateCompatibleDC(nullptr);
        if (!hdc) return nullptr;
        dc->memoryDC.Reset(hdc);
        // surfaceBitmap keeps the object the pixel map's bitmap replaced, so it can be put back
        // when the context stops being current.
        dc->surfaceBitmap = SelectedObject(hdc, dc->map->bitmap);
    }
    // dc->dc is set before DrawingContextEnsureFont runs, so a font made there is selected into
    // this device context.
    dc->dc = hdc;
    gCurrent = dc;
    GdiHandle<HRGN> saved(CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 1 and copies the clip only when the device context has one; otherwise
    // savedClip stays nil, which means no clip, and the empty region is deleted.
    if (GetClipRgn(hdc, saved.Get()) == 1) dc->savedClip = std::move(saved);
    // Transparent mode stops text from painting a background box behind its glyphs.
    SetBkMode(hdc, TRANSPARENT);
    DrawingContextEnsureFont(dc);
    // DrawingContextEnsureFont skips a font that is still valid, so a fresh device context gets
    // that font selected here.
    if (dc->font) SelectObject(hdc, dc->font);
    // The clip is applied last, after savedClip has been captured, so it is intersected with the
    // device context's own clip.
    ApplyClip(dc);
    return hdc;
}

void DrawingContextEnsureFont(DrawingContext* dc) {
    if (dc->fontValid && dc->font) return;
    HFONT old = dc->font;
    StringHandle system("System");
    // The System handle lives until the cache has been asked, so its text stays valid for the
    // call.
    dc->font = FontCacheAcquire(dc->fontName ? dc->fontName : system.Get(), dc->textSize, dc->style);
    dc->fontValid = true;
    // The metrics belong to the previous font, so they are read again on the next request.
    dc->metricsValid = false;
    if (dc->dc && dc->font) SelectObject(dc->dc, dc->font);
    // The old font is released only after the new one has replaced it in the device context, never
    // while it is still selected.
    FontCacheRelease(old);
}

const TEXTMETRICW* DrawingContextMetrics(DrawingContext* dc) {
    HDC hdc = DrawingContextMakeCurrent(dc);
    DrawingContextEnsureFont(dc);
    // If no device context can be made current, the metrics stay invalid and nil is returned, and
    // callers then answer 0.
    if (!dc->metricsValid && hdc && GetTextMetricsW(hdc, &dc->metrics)) dc->metricsValid = true;
    return dc->metricsValid ? &dc->metrics : nullptr;
}

void DrawingContextSetClip(DrawingContext* dc, const RECT* clip) {
    if (!dc) return;
    dc->hasClip = clip != nullptr;
    // The clip is stored even when the context is not current; DrawingContextMakeCurrent applies
    // it the next time the context becomes current.
    if (clip) dc->clip = *clip;
    if (gCurrent == dc) ApplyClip(dc);
}

DrawingSight DrawingContextSight(DrawingContext* dc) {
    DrawingSight sight{};
    if (!dc) return sight;
    // Window and pane surfaces leave the size at 0 x 0.
    if (dc->kind == kSurfacePixelMap && dc->map) sight.width = dc->map->width, sight.height = dc->map->height;
    sight.originX = dc->originX, sight.originY = dc->originY;
    sight.penWidth = dc->penWidth, sight.penHeight = dc->penHeight;
    return sight;
}

int32_t DrawingContextWidth(DrawingContext* dc) {
    if (!dc) return 0;
    // A window's size is read again on each call, not stored.
    if (dc->kind == kSurfaceWindow) return WindowClientSize(dc->window).x;
    // A detached context has no map and kind none, so it answers 0.
    return dc->map ? dc->map->width : dc->kind == kSurfacePane ? dc->deviceWidth : 0;
}
int32_t DrawingContextHeight(DrawingContext* dc) {
    if (!dc) return 0;
    if (dc->kind == kSurfaceWindow) return WindowClientSize(dc->window).y;
    return dc->map ? dc->map->height : dc->kind == kSurfacePane ? dc->deviceHeight : 0;
}
int32_t DrawingContextSurfaceLeft(DrawingContext* dc) { return 0; }  // pixel maps start at (0, 0)
int32_t DrawingContextSurfaceTop(DrawingContext* dc) { return 0; }

// ---- State ----------------------------------------------------------------------

void DrawingContextSetForeColor(DrawingContext* dc, uint32_t color) {
    // Each 8-bit channel is widened by 257, so 0x80 becomes 0x8080, and ColourValue shifts it back
    // to 0x80; saving and restoring keeps the colour.
    if (dc) dc->fore = ColourFromValue(color);
}
void DrawingContextSetPen(DrawingContext* dc, int32_t width, int32_t height) {
    if (!dc) return;
    dc->penWidth = width;
    dc->penHeight = height;
}
void DrawingContextSetOrigin(DrawingContext* dc, int32_t x, int32_t y) {
    if (!dc) return;
    dc->originX = x;
    dc->originY = y;
}
void DrawingContextSetFont(DrawingContext* dc, StringValue* name, int32_t size, bool bold, bool italic,
                           bool underline) {
    if (!dc) return;
    uint32_t style = (bold ? uint32_t(kStyleBold) : 0u) | (italic ? uint32_t(kStyleItalic) : 0u) | (underline ? uint32_t(kStyleUnderline) : 0u);
    // The names are compared by identity: an equal name in a different string value still takes
    // the new reference and rebuilds the font.
    if (name != dc->fontName) {
        StringRetain(name);
        StringRelease(dc->fontName);
        dc->fontName = name;
        dc->fontValid = false;
    }
    // A size of 0 takes 12; the font is then remade only if the size or style actually changed.
    if (size == 0) size = 12;
    if (size != dc->textSize || style != dc->style) dc->fontValid = false;
    dc->textSize = size;
    dc->style = style;
}

void DrawingContextSaveState(DrawingContext* dc, DrawingState* out) {
    // The saved state holds its own font name reference until DrawingContextRestoreState gives it
    // back.
    if (!dc || !out) return;
    *out = DrawingState{ColourValue(dc->fore), dc->originX, dc->originY, dc->penWidth, dc->penHeight,
                        StringRetain(dc->fontName), dc->textSize, (dc->style & kStyleBold) != 0,
                        (dc->style & kStyleItalic) != 0, (dc->style & kStyleUnderline) != 0};
}

void DrawingContextRestoreState(DrawingContext* dc, DrawingState* saved) {
    if (!saved) return;
    // Restoring goes through the setters, so the font is marked invalid when the name, size or
    // style differ.
    if (dc) {
        DrawingContextSetForeColor(dc, saved->foreColor);
        DrawingContextSetOrigin(dc, saved->originX, saved->originY);
        DrawingContextSetPen(dc, saved->penWidth, saved->penHeight);
        DrawingContextSetFont(dc, saved->fontName, saved->textSize, saved->bold, saved->italic, saved->underline);
    }
    // The saved reference is dropped even without a context, so a saved state never keeps its name
    // alive.
    StringRelease(saved->fontName);
    saved->fontName = nullptr;
}

// ---- Primitives ----------------------------------------------------------------------

void DrawingContextFillPolygon(DrawingContext* dc, const POINT* points, int32_t count) {
    HDC hdc = DrawingContextMakeCurrent(dc);
    // A nil context yields a nil device context, so dc is never dereferenced here when it is nil.
    if (!hdc || !points || count < 1) return;
    COLORREF c = ColourRef(dc->fore);
    GdiHandle<HPEN> pen(CreatePen(PS_SOLID, 1, c));
    GdiHandle<HBRUSH> brush(CreateSolidBrush(c));
    // p and b are declared after the pen and brush, so they restore the old objects before the pen
    // and brush are deleted.
    SelectedObject p(hdc, pen.Get()), b(hdc, brush.Get());
    Polygon(hdc, points, count);
    dc->drawnOn = true;
}

void DrawingContextMoveTo(DrawingContext* dc, int32_t x, int32_t y) {
    if (!dc) return;
    // The pen position is kept in device coordinates, so a later change of origin does not move a
    // line's start.
    dc->penPosition = POINT{DeviceX(dc, x), DeviceY(dc, y)};
}

void DrawingContextLineTo(DrawingContext* dc, int32_t x, int32_t y) {
    if (!dc) return;
    POINT from = dc->penPosition;
    POINT to{DeviceX(dc, x), DeviceY(dc, y)};
    // The position moves even when nothing is drawn, so the next DrawingContextLineTo starts here.
    dc->penPosition = to;
    HDC hdc = DrawingContextMakeCurrent(dc);
    if (!hdc) return;
    // With a pen of 4 x 2, the line is offset by (2, 1) and drawn three pixels wide.
    int32_t sx = dc->penWidth / 2, sy = dc->penHeight / 2;
    GdiHandle<HPEN> pen(CreatePen(PS_SOLID, (dc->penWidth + dc->penHeight) / 2, ColourRef(dc->fore)));
    SelectedObject p(hdc, pen.Get());
    MoveToEx(hdc, from.x + sx, from.y + sy, nullptr);
    LineTo(hdc, to.x + sx, to.y + sy);
    dc->drawnOn = true;
}

void DrawingContextFillEllipse(DrawingContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    HDC hdc = DrawingContextMakeCurrent(dc);
    if (!hdc) return;
    COLORREF c = ColourRef(dc->fore);
    GdiHandle<HPEN> pen(CreatePen(PS_SOLID, 1, c));
    GdiHandle<HBRUSH> brush(CreateSolidBrush(c));
    SelectedObject p(hdc, pen.Get()), b(hdc, brush.Get());
    FillEllipseShape(hdc, RECT{DeviceX(dc, left), DeviceY(dc, top), DeviceX(dc, right), DeviceY(dc, bottom)});
    dc->drawnOn = true;
}

void DrawingContextFrameEllipse(DrawingContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    HDC hdc = DrawingContextMakeCurrent(dc);
    if (!hdc) return;
    GdiHandle<HPEN> pen(CreatePen(PS_SOLID, dc->penWidth, ColourRef(dc->fore)));
    // The null brush leaves the ellipse's inside untouched.
    SelectedObject p(hdc, pen.Get()), b(hdc, GetStockObject(NULL_BRUSH));
    Ellipse(hdc, DeviceX(dc, left), DeviceY(dc, top), DeviceX(dc, right), DeviceY(dc, bottom));
    dc->drawnOn = true;
}

// ---- Text for the renderer --------------------------------------------------------------

void DrawingContextTextAt(DrawingContext* dc, StringValue* text, int32_t x, int32_t y, const RECT* clip) {
    // A surface-less context fails the assertion and returns before any device context is taken.
    if (!TextSurface(dc)) return;
    HDC hdc = DrawingContextMakeCurrent(dc);
    if (!hdc || !text) return;
    DrawingContextEnsureFont(dc);
    WideText w(text);
    COLORREF previous = SetTextColor(hdc, ColourRef(dc->fore));
    // The text colour and alignment are put back afterwards, so other users of the device context
    // see them unchanged; with baseline alignment, y is the baseline.
    UINT align = SetTextAlign(hdc, TA_BASELINE | TA_LEFT);
    int32_t px = DeviceX(dc, x), py = DeviceY(dc, y);
    // The clip rectangle goes to GDI as given, without the origin subtracted.
    if (clip) ExtTextOutW(hdc, px, py, ETO_CLIPPED, clip, w.units, UINT(w.count), nullptr);
    else TextOutW(hdc, px, py, w.units, w.count);
    SetTextAlign(hdc, align);
    SetTextColor(hdc, previous);
    dc->drawnOn = true;
}

int32_t DrawingContextStringWidth(DrawingContext* dc, StringValue* text) {
    if (!TextSurface(dc)) return 0;
    HDC hdc = DrawingContextMakeCurrent(dc);
    if (!hdc || !text) return 0;
    DrawingContextEnsureFont(dc);
    WideText w(text);
    // The font's cached advances answer when they can; otherwise GDI measures the whole run.
    if (FontAdvances* advances = FontCacheAdvances(dc->font)) return advances->Width(hdc, w.units, w.count);
    SIZE size{0, 0};
    GetTextExtentPoint32W(hdc, w.units, w.count, &size);
    return size.cx;
}

int32_t DrawingContextAscent(DrawingContext* dc) {
    if (!TextSurface(dc)) return 0;
    const TEXTMETRICW* m = DrawingContextMetrics(dc);
    return m ? m->tmAscent : 0;
}

int32_t DrawingContextTextHeight(DrawingContext* dc) {
    if (!TextSurface(dc)) return 0;
    const TEXTMETRICW* m = DrawingContextMetrics(dc);
    return m ? m->tmHeight : 0;
}

// ---- Copies -----------------------------------------------------------------------------

void DrawingContextCopyFromDevice(DrawingContext* dc, HDC source, int32_t sx, int32_t sy, int32_t width,
                                  int32_t height, int32_t x, int32_t y) {
    HDC hdc = DrawingContextMakeCurrent(dc);
    if (!hdc || !source || width < 1 || height < 1) return;
    // Only the destination is moved by the origin; sx and sy are used as given in the source.
    BitBlt(hdc, DeviceX(dc, x), DeviceY(dc, y), width, height, source, sx, sy, SRCCOPY);
    dc->drawnOn = true;
}

void DrawingContextCopyPixels(DrawingContext* dc, const PixelMap& src, const PixelMap* mask, int32_t sx, int32_t sy,
                              int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
    HDC hdc = DrawingContextMakeCurrent(dc);
    if (!hdc || !src.bitmap || dw < 1 || dh < 1 || sw < 1 || sh < 1) return;
    dx = DeviceX(dc, dx);
    dy = DeviceY(dc, dy);
    // A bitmap can be selected into only one memory device context at a time; when the source is
    // this context's own map, it is read from hdc itself.
    bool same = dc->map == &src;
    MemoryDC source;
    HDC from = same ? hdc : source.Get();
    SelectedObject selected(same ? nullptr : from, src.bitmap);
    // COLORONCOLOR drops the rows and columns that scaling removes instead of blending them.
    SetStretchBltMode(hdc, COLORONCOLOR);
    if (!mask || !mask->bitmap) {
        StretchBlt(hdc, dx, dy, dw, dh, from, sx, sy, sw, sh, SRCCOPY);
        dc->drawnOn = true;
        return;
    }
    // Through the mask: white is transparent, black opaque, grey in between.
    PixelMap* image = PixelMapCreate(dw, dh, 32);
    // These are three 32-bit maps of the destination's size: the scaled source, the scaled mask
    // and the pixels already under the destination.
    PixelMap* alpha = PixelMapCreate(dw, dh, 32);
    PixelMap* under = PixelMapCreate(dw, dh, 32);
    // If any map has no pixels, nothing is drawn, and all three are still freed below.
    if (image->pixels && alpha->pixels && under->pixels) {
        MemoryDC work;
        {
            // Each bitmap is selected into work only inside its own block, so it is deselected
            // before the next one is selected.
            SelectedObject s(work.Get(), image->bitmap);
            SetStretchBltMode(work.Get(), COLORONCOLOR);
            StretchBlt(work.Get(), 0, 0, dw, dh, from, sx, sy, sw, sh, SRCCOPY);
        }
        {
            MemoryDC maskDC;
            SelectedObject m(maskDC.Get(), mask->bitmap);
            SelectedObject s(work.Get(), alpha->bitmap);
            SetStretchBltMode(work.Get(), COLORONCOLOR);
            // The mask is scaled from the same source box, so it must share the source's
            // coordinates.
            StretchBlt(work.Get(), 0, 0, dw, dh, maskDC.Get(), sx, sy, sw, sh, SRCCOPY);
        }
        {
            SelectedObject s(work.Get(), under->bitmap);
            // The pixels currently on the surface under the destination are read, so they can be
            // blended with the source.
            BitBlt(work.Get(), 0, 0, dw, dh, hdc, dx, dy, SRCCOPY);
        }
        // Flushing lets queued GDI drawing finish before the pixels are read directly.
        GdiFlush();
        for (int64_t i = 0, n = int64_t(dw) * dh; i < n; ++i) {
            uint32_t m = alpha->pixels[i];
            // The alpha is 255 minus the mean of the mask's channels: white gives 0 (transparent),
            // black gives 255, and grey 128 gives 127.
            uint32_t a = 255 - (((m >> 16 & 0xFF) + (m >> 8 & 0xFF) + (m & 0xFF)) / 3);
            uint32_t s = image->pixels[i], d = under->pixels[i], out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                // Each channel is rounded; s = 200, d = 100 and a = 127 give 38327 / 255 = 150.
                // Only the three colour bytes are written, so the top byte of out is 0.
                uint32_t c = ((s >> shift & 0xFF) * a + (d >> shift & 0xFF) * (255 - a) + 127) / 255;
                out |= c << shift;
            }
            under->pixels[i] = out;
        }
        SelectedObject s(work.Get(), under->bitmap);
        BitBlt(hdc, dx, dy, dw, dh, work.Get(), 0, 0, SRCCOPY);
        dc->drawnOn = true;
    }
    PixelMapFree(image);
    PixelMapFree(alpha);
    PixelMapFree(under);
}

// ---- Text conversion -------------------------------------------------------------------

WideText::WideText(StringValue* s) {
    // A nil or empty string leaves units nil and count 0.
    if (!s || s->length <= 0) return;
    const char* bytes = StringText(s);
    if (s->encoding == kEncodingUTF16) {
        // A UTF-16 length is counted in bytes, so 10 bytes make 5 units; this path always takes a
        // pool block, whatever the length.
        count = s->length / 2;
        units = static_cast<wchar_t*>(PoolAlloc((count + 1) * 2, false));
        CopyMemory(units, bytes, count * 2);
        units[count] = 0;
        return;
    }
    if (s->encoding == kEncodingUTF8 || s->encoding == kEncodingASCII) {
        // Seven-bit text is the same units in UTF-8 and in every ANSI code
        // page: widened byte by byte, without asking the converter twice.
        bool sevenBit = true;
        // The scan stops at the first byte with its high bit set.
        for (int32_t i = 0; i < s->length && sevenBit; ++i) sevenBit = (uint8_t(bytes[i]) & 0x80) == 0;
        if (sevenBit) {
            count = s->length;
            // Fewer than 32 units leaves room in the inline buffer for the terminator: 31 units
            // plus 0 fill 32.
            units = count < kInlineUnits ? inlineUnits : static_cast<wchar_t*>(PoolAlloc((count + 1) * 2, false));
            for (int32_t i = 0; i < count; ++i) units[i] = wchar_t(uint8_t(bytes[i]));
            units[count] = 0;
            return;
        }
    }
    UINT page = s->encoding == kEncodingUTF8 ? CP_UTF8 : CP_ACP;
    StringHandle converted;
    // Other known encodings are converted to UTF-8 first; if that gives nothing, their own bytes
    // are read with the ANSI code page. Unknown text goes straight to the ANSI code page.
    if (s->encoding != kEncodingUTF8 && s->encoding != kEncodingASCII && s->encoding != kEncodingUnknown) {
        converted = StringHandle::Adopt(StringConvert(s, kEncodingUTF8));
        if (!converted.IsEmpty()) {
            bytes = converted.Text();
            page = CP_UTF8;
        }
    }
    int32_t n = converted.IsEmpty() ? s->length : converted.Length();
    // The first call only counts the UTF-16 units; the second fills a block of that size.
    count = MultiByteToWideChar(page, 0, bytes, n, nullptr, 0);
    // Text that cannot be converted becomes empty.
    if (count <= 0) {
        count = 0;
        return;
    }
    units = static_cast<wchar_t*>(PoolAlloc((count + 1) * 2, false));
    MultiByteToWideChar(page, 0, bytes, n, units, count);
    units[count] = 0;
}

WideText::~WideText() {
    // Every allocating path takes (count + 1) * 2 bytes, so the same size is freed; the inline
    // buffer belongs to the object itself and is not freed.
    if (units && units != inlineUnits) PoolFree(units, (count + 1) * 2);
}
