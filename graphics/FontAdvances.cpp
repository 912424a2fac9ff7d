#include "graphics/FontAdvances.h"

#include "strings/MemoryPool.h"

namespace {

// Characters that take their own advance whatever stands beside them: the
// spacing characters of the Latin, Greek and Cyrillic alphabets, punctuation
// and symbols, and of Japanese and Chinese text. Everything else (combining
// marks, the kana voicing marks that combine, surrogates, controls, format
// and zero-width characters, scripts that are shaped) is left to GDI.
bool Spacing(wchar_t c) {
    struct Range {
        wchar_t first, last;
    };
    static const Range kRanges[] = {
        {0x0020, 0x007E}, {0x00A0, 0x00AC}, {0x00AE, 0x02FF}, {0x0370, 0x0377}, {0x037A, 0x037F},
        {0x0384, 0x03FF}, {0x0400, 0x0482}, {0x048A, 0x052F}, {0x2010, 0x2027}, {0x2030, 0x205E},
        {0x2070, 0x209F}, {0x20A0, 0x20CF}, {0x2100, 0x27BF}, {0x2E80, 0x2FDF}, {0x3000, 0x3029},
        {0x3030, 0x3098}, {0x309B, 0x30FF}, {0x31F0, 0x31FF}, {0x3200, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xF900, 0xFAFF}, {0xFF01, 0xFFEF},
    };
    for (const Range& r : kRanges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

int32_t gSummed = 0;

}  // namespace

int32_t FontAdvances::SummedCount() { return gSummed; }

FontAdvances::~FontAdvances() {
    for (int32_t*& page : pages_) {
        if (page) PoolFree(page, kPageUnits * int32_t(sizeof(int32_t)));
        page = nullptr;
    }
}

int32_t FontAdvances::Measured(HDC hdc, const wchar_t* units, int32_t count) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(hdc, units, count, &size);
    return size.cx;
}

bool FontAdvances::Summable(HDC hdc) {
    if (sums_ != Sums::kUnchecked) return sums_ == Sums::kYes;
    sums_ = Sums::kNo;
    TEXTMETRICW metrics;
    if (!GetTextMetricsW(hdc, &metrics) || metrics.tmOverhang != 0) return false;
    if (GetKerningPairsW(hdc, 0, nullptr) != 0) return false;
    // Pairs that kerning or rounding of fractional advances would change.
    static const wchar_t kProbe[] = L"AVAWToLTYa.f1i,r\x99C5\x8DEF\x7DDA\x30C8\x30F3\xFF11";
    int32_t sum = 0;
    for (const wchar_t* p = kProbe; *p; ++p) sum += Measured(hdc, p, 1);
    if (sum != Measured(hdc, kProbe, int32_t(sizeof kProbe / sizeof kProbe[0] - 1))) return false;
    sums_ = Sums::kYes;
    return true;
}

int32_t FontAdvances::Advance(HDC hdc, wchar_t c) {
    if (!Spacing(c)) return kUnknown;
    int32_t*& page = pages_[c / kPageUnits];
    if (!page) {
        page = static_cast<int32_t*>(PoolAlloc(kPageUnits * int32_t(sizeof(int32_t)), true));
        if (!page) return kUnknown;
        for (int32_t i = 0; i < kPageUnits; ++i) page[i] = kUnknown;
    }
    int32_t& advance = page[c % kPageUnits];
    if (advance == kUnknown) {
        int32_t w = Measured(hdc, &c, 1);
        // A character that measures nothing may be missing from the font, or drawn from another.
        if (w > 0 && w < 65536) advance = w;
    }
    return advance;
}

int32_t FontAdvances::Width(HDC hdc, const wchar_t* units, int32_t count) {
    if (count <= 0) return Measured(hdc, units, count);
    if (count > kLongest || !Summable(hdc)) return Measured(hdc, units, count);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t advance = Advance(hdc, units[i]);
        if (advance == kUnknown) return Measured(hdc, units, count);
        sum += advance;
    }
    ++gSummed;
    return sum;
}
