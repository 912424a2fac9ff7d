/*
 * Builds the 216-entry colour cube once for the whole process and selects and realises it in
 * device contexts.
 */
#include "ui/RuntimePalette.h"

#include <vector>

#include "startup/Win32Owners.h"

HPALETTE RuntimePalette() {
    static GdiHandle<HPALETTE> palette = [] {
        constexpr int kLevels = 6, kEntries = kLevels * kLevels * kLevels;
        // LOGPALETTE already holds one PALETTEENTRY, so only kEntries-1 more are added to the
        // block.
        std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (kEntries - 1));
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = kEntries;
        for (int r = 0; r < kLevels; ++r)
            for (int g = 0; g < kLevels; ++g)
                for (int b = 0; b < kLevels; ++b)
                    logical->palPalEntry[r * 36 + g * 6 + b] =
                        PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0};
        return GdiHandle<HPALETTE>(CreatePalette(logical));
    }();
    return palette.Get();
}

UINT SelectRuntimePalette(HDC dc) {
    HPALETTE palette = RuntimePalette();
    if (!dc || !palette || !SelectPalette(dc, palette, FALSE)) return GDI_ERROR;
    return RealizePalette(dc);
}
