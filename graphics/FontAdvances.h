// Text widths from the advance widths of characters, kept per font. For a
// font without kerning pairs or overhang, GDI measures a text as the sum of
// its characters' advances, so each character is measured once and texts
// are summed; texts with characters whose width may depend on their
// neighbours (combining marks, surrogates, controls, scripts that are
// shaped) are measured by GDI as before.
#pragma once

#include <windows.h>

#include <cstdint>

class FontAdvances {
public:
    FontAdvances() = default;
    ~FontAdvances();
    FontAdvances(const FontAdvances&) = delete;
    FontAdvances& operator=(const FontAdvances&) = delete;

    // What GetTextExtentPoint32W gives for the units with the font this
    // object belongs to selected into hdc.
    int32_t Width(HDC hdc, const wchar_t* units, int32_t count);
    // How many widths, in all fonts, were summed rather than measured.
    static int32_t SummedCount();

private:
    static constexpr int32_t kPageUnits = 256;
    static constexpr int32_t kUnknown = -1;
    // Texts longer than this are measured by GDI (and their sums stay small).
    static constexpr int32_t kLongest = 4096;

    static int32_t Measured(HDC hdc, const wchar_t* units, int32_t count);
    // The font's advances add up to GDI's widths (checked once).
    bool Summable(HDC hdc);
    // The advance of a character, measured the first time; kUnknown when it is not kept.
    int32_t Advance(HDC hdc, wchar_t c);

    enum class Sums : uint8_t { kUnchecked, kYes, kNo };
    Sums sums_ = Sums::kUnchecked;
    int32_t* pages_[65536 / kPageUnits] = {};
};
