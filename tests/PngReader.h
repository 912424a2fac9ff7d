// PNG files read in tests with the platform's own decoder (GDI+, loaded by
// name): width, height and 0xRRGGBB pixels, top row first.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// An entry point of a library loaded by name, as its type.
template <class Function>
Function Entry(HMODULE library, const char* name) {
    // Casting through void* turns the FARPROC into the wanted pointer type; a name the library
    // does not export gives null.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// True only when GDI+ started, the file opened and every pixel was read; on failure width, height
// and pixels may already be partly written.
inline bool ReadPng(const std::wstring& path, int* width, int* height, std::vector<uint32_t>* pixels) {
    struct StartupInput {
        // Version 1 of the GDI+ startup input; the remaining fields ask for no debug callback and
        // the default thread and codecs.
        UINT32 version = 1;
        void* callback = nullptr;
        BOOL noThread = FALSE, noCodecs = FALSE;
    };
    HMODULE gdiplus = LoadLibraryA("gdiplus.dll");
    if (!gdiplus) return false;
    auto startup = Entry<int(WINAPI*)(ULONG_PTR*, const StartupInput*, void*)>(gdiplus, "GdiplusStartup");
    auto shutdown = Entry<void(WINAPI*)(ULONG_PTR)>(gdiplus, "GdiplusShutdown");
    auto fromFile =
        Entry<int(WINAPI*)(const WCHAR*, void**)>(gdiplus, "GdipCreateBitmapFromFile");
    auto imageWidth = Entry<int(WINAPI*)(void*, UINT*)>(gdiplus, "GdipGetImageWidth");
    auto imageHeight = Entry<int(WINAPI*)(void*, UINT*)>(gdiplus, "GdipGetImageHeight");
    auto pixel = Entry<int(WINAPI*)(void*, INT, INT, DWORD*)>(gdiplus, "GdipBitmapGetPixel");
    auto dispose = Entry<int(WINAPI*)(void*)>(gdiplus, "GdipDisposeImage");
    ULONG_PTR token = 0;
    StartupInput input;
    // GDI+ calls return status 0 on success, and the && chain stops at the first failure.
    bool ok = startup && shutdown && fromFile && imageWidth && imageHeight && pixel && dispose &&
              startup(&token, &input, nullptr) == 0;
    void* image = nullptr;
    UINT w = 0, h = 0;
    ok = ok && fromFile(path.c_str(), &image) == 0 && imageWidth(image, &w) == 0 && imageHeight(image, &h) == 0;
    if (ok) {
        *width = int(w);
        *height = int(h);
        pixels->assign(size_t(w) * h, 0);
        for (UINT y = 0; ok && y < h; ++y)
            for (UINT x = 0; ok && x < w; ++x) {
                DWORD argb = 0;
                // A failed pixel ends both loops, leaving the rest of the vector at zero.
                ok = pixel(image, INT(x), INT(y), &argb) == 0;
                (*pixels)[size_t(y) * w + x] = argb & 0xFFFFFF;
            }
    }
    // Cleanup runs on every path; token is nonzero only after a successful startup.
    if (image) dispose(image);
    if (token) shutdown(token);
    FreeLibrary(gdiplus);
    return ok;
}
