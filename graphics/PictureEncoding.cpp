/*
 * Turns a picture's pixel map into PNG bytes by loading gdiplus.dll for each call, wrapping the
 * map's HBITMAP as a GDI+ image, saving that image into a COM stream held in memory, and copying
 * the stream into a std::string. Gdiplus holds the library, the entry points and the startup
 * token. GdiplusImage disposes the image through Gdiplus's function pointer, so it is declared
 * after Gdiplus in EncodePicturePng and goes first. RuntimePictureWritePng hands the resulting
 * bytes to an output file.
 */
#include "graphics/PictureEncoding.h"

#include <windows.h>
#include <objidl.h>

#include "graphics/Picture.h"
#include "graphics/PixelMap.h"
#include "orvane/exports.h"
#include "startup/Win32Owners.h"

namespace {

// The flat GDI+ interface, as gdiplus.dll exports it.
struct GdiplusStartupInput {
    UINT32 version = 1;
    void* debugCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};
using StartupFn = int(WINAPI*)(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
using ShutdownFn = void(WINAPI*)(ULONG_PTR token);
using FromHBitmapFn = int(WINAPI*)(HBITMAP bitmap, HPALETTE palette, void** image);
using SaveToStreamFn = int(WINAPI*)(void* image, IStream* stream, const CLSID* encoder, const void* parameters);
using DisposeFn = int(WINAPI*)(void* image);

const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// GDI+ started for one encoding, shut down and unloaded after it.
class Gdiplus {
public:
    Gdiplus() : library_(LoadLibraryA("gdiplus.dll")) {
        if (!library_) return;
        startup_ = reinterpret_cast<StartupFn>(GetProcAddress(library_.Get(), "GdiplusStartup"));
        shutdown_ = reinterpret_cast<ShutdownFn>(GetProcAddress(library_.Get(), "GdiplusShutdown"));
        fromHBitmap = reinterpret_cast<FromHBitmapFn>(GetProcAddress(library_.Get(), "GdipCreateBitmapFromHBITMAP"));
        saveToStream = reinterpret_cast<SaveToStreamFn>(GetProcAddress(library_.Get(), "GdipSaveImageToStream"));
        dispose = reinterpret_cast<DisposeFn>(GetProcAddress(library_.Get(), "GdipDisposeImage"));
        GdiplusStartupInput input;
        // started_ is true only when all five entry points resolved and GdiplusStartup returned 0,
        // so the destructor calls shutdown only after a successful start.
        started_ = startup_ && shutdown_ && fromHBitmap && saveToStream && dispose && startup_(&token_, &input, nullptr) == 0;
    }
    ~Gdiplus() {
        if (started_) shutdown_(token_);
    }
    Gdiplus(const Gdiplus&) = delete;
    Gdiplus& operator=(const Gdiplus&) = delete;
    bool Started() const { return started_; }

    FromHBitmapFn fromHBitmap = nullptr;
    SaveToStreamFn saveToStream = nullptr;
    DisposeFn dispose = nullptr;

private:
    ModuleHandle library_;
    StartupFn startup_ = nullptr;
    ShutdownFn shutdown_ = nullptr;
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

// A GDI+ image, disposed when it goes.
class GdiplusImage {
public:
    // Keeps a reference to gdiplus for its dispose pointer, so it must not outlive that object.
    GdiplusImage(const Gdiplus& gdiplus, void* image) : gdiplus_(gdiplus), image_(image) {}
    ~GdiplusImage() {
        if (image_) gdiplus_.dispose(image_);
    }
    GdiplusImage(const GdiplusImage&) = delete;
    GdiplusImage& operator=(const GdiplusImage&) = delete;
    void* Get() const { return image_; }

private:
    const Gdiplus& gdiplus_;
    void* image_;
};

PixelMap* MapOf(ObjectHeader* picture) {
    // The PixelMap pointer is read from byte offset kPictureMapAt inside the picture object; a nil
    // picture gives nil.
    return picture ? *reinterpret_cast<PixelMap**>(reinterpret_cast<uint8_t*>(picture) + kPictureMapAt) : nullptr;
}

}  // namespace

bool EncodePicturePng(ObjectHeader* picture, std::string* png) {
    png->clear();
    PixelMap* map = MapOf(picture);
    if (!map || !map->bitmap) return false;
    // Drawing still queued in GDI is flushed into the bitmap's bits before GDI+ reads them.
    GdiFlush();
    Gdiplus gdiplus;
    if (!gdiplus.Started()) return false;
    void* raw = nullptr;
    if (gdiplus.fromHBitmap(map->bitmap, nullptr, &raw) != 0) return false;
    GdiplusImage image(gdiplus, raw);
    ComPtr<IStream> stream;
    // With a nil handle and TRUE, the stream allocates its own growable memory and frees it when
    // released.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(stream.Out())))) return false;
    if (gdiplus.saveToStream(image.Get(), stream.Get(), &kPngEncoder, nullptr) != 0) return false;
    STATSTG stat = {};
    // The cap keeps the size within the ULONG count passed to Read and the int32_t length that
    // RuntimePictureWritePng passes on.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 0x7FFFFFFF) return false;
    LARGE_INTEGER start = {};
    // Saving leaves the stream's position at its end, so it is rewound before reading.
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return false;
    png->resize(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    // A failed or short read clears the string, so a caller never gets partial bytes.
    if (!png->empty() && (FAILED(stream->Read(&(*png)[0], ULONG(png->size()), &read)) || read != png->size())) {
        png->clear();
        return false;
    }
    return !png->empty();
}

extern "C" int32_t __cdecl RuntimePictureWritePng(ObjectHeader* picture, void* outputFile) {
    if (!outputFile) return 0;
    std::string png;
    if (!EncodePicturePng(picture, &png)) return 0;
    // The int32_t cast cannot overflow because EncodePicturePng rejects anything over 0x7FFFFFFF
    // bytes.
    return RuntimeOutputFileWrite(outputFile, png.data(), int32_t(png.size())) != 0 ? 1 : 0;
}
