// The string entry points called by module code.
#include <windows.h>

#include "orvane/exports.h"
#include "startup/SystemVersion.h"
#include "strings/basicstr.h"
#include "strings/string.h"

namespace {
// The sign of a length difference as -1, 0 or 1.
int32_t Sign(int64_t d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// UnicodeToUpper takes a 16-bit unit, so code points above U+FFFF are compared unfolded.
uint32_t Upper(uint32_t cp) { return cp <= 0xFFFF ? UnicodeToUpper(uint16_t(cp)) : cp; }

// Compares code point by code point, with folding only where the points differ. When the common
// part matches, the shorter text in bytes sorts first, so "ab" comes before "ABC" and "ab" equals
// "AB".
int32_t CompareUtf8(const StringHandle& a, const StringHandle& b) {
    const uint8_t* pa = reinterpret_cast<const uint8_t*>(a.Text());
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(b.Text());
    const uint8_t *ea = pa + a.Length(), *eb = pb + b.Length();
    while (pa < ea && pb < eb) {
        uint32_t x = Utf8Next(pa, ea), y = Utf8Next(pb, eb);
        if (x == y) continue;
        x = Upper(x);
        y = Upper(y);
        if (x != y) return x < y ? -1 : 1;
    }
    return Sign(int64_t(a.Length()) - b.Length());
}

// Code unit i of a text whose units start at an odd address.
uint16_t UnitAt(const StringHandle& s, int32_t i) {
    // Builds the unit from two bytes, low byte first, instead of a 16-bit load from a possibly odd
    // address.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Text()) + 2 * i;
    return uint16_t(p[0] | p[1] << 8);
}

int32_t CompareUtf16(const StringHandle& a, const StringHandle& b) {
    // n is the shorter text's count of 16-bit units, since lengths are in bytes.
    int32_t n = (a.Length() < b.Length() ? a.Length() : b.Length()) / 2;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t x = UnitAt(a, i), y = UnitAt(b, i);
        if (x == y) continue;
        x = UnicodeToUpper(x);
        y = UnicodeToUpper(y);
        if (x != y) return x < y ? -1 : 1;
    }
    return Sign(int64_t(a.Length()) - b.Length());
}

// The text read in the system ANSI code page, as UTF-16.
StringHandle AnsiToUtf16(const StringHandle& s) {
    // The first call only measures the units needed; the second converts into the new record's
    // storage.
    int units = MultiByteToWideChar(CP_ACP, 0, s.Text(), s.Length(), nullptr, 0);
    StringHandle out = StringHandle::Adopt(StringMakeUtf16(nullptr, units));
    // An empty record is returned as is, and CompareLocale then falls back to comparing bytes.
    if (out.IsEmpty()) return out;
    MultiByteToWideChar(CP_ACP, 0, s.Text(), s.Length(),
                        reinterpret_cast<wchar_t*>(out.WritableByte(0)), units);
    return out;
}

// Less and greater decide; equal is equal only for texts of one length.
int32_t LocaleResult(int result, int32_t na, int32_t nb) {
    if (result == CSTR_LESS_THAN) return -1;
    if (result == CSTR_GREATER_THAN) return 1;
    return Sign(int64_t(na) - nb);
}

// Case-insensitive comparison in the user's locale. It uses CompareStringA where IsWindowsNT is
// false, and otherwise compares both texts as UTF-16 through CompareStringW. A failed conversion
// or a result of 0 falls back to CompareBytesText on the original bytes.
int32_t CompareLocale(const StringHandle& a, const StringHandle& b) {
    const uint8_t* ba = reinterpret_cast<const uint8_t*>(a.Text());
    const uint8_t* bb = reinterpret_cast<const uint8_t*>(b.Text());
    if (!IsWindowsNT()) {
        int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.Text(), a.Length(),
                               b.Text(), b.Length());
        if (r == 0) return CompareBytesText(ba, a.Length(), bb, b.Length());
        return LocaleResult(r, a.Length(), b.Length());
    }
    StringHandle wa = AnsiToUtf16(a), wb = AnsiToUtf16(b);
    if (wa.IsEmpty() || wb.IsEmpty()) return CompareBytesText(ba, a.Length(), bb, b.Length());
    int32_t na = wa.Length() / 2, nb = wb.Length() / 2;
    int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE,
                           reinterpret_cast<const wchar_t*>(wa.Utf16()), na,
                           reinterpret_cast<const wchar_t*>(wb.Utf16()), nb);
    if (r == 0) return CompareBytesText(ba, a.Length(), bb, b.Length());
    return LocaleResult(r, na, nb);
}
}  // namespace

extern "C" void RuntimeLockString(StringValue* s) { StringRetain(s); }

extern "C" void RuntimeUnlockString(StringValue* s) { StringRelease(s); }

extern "C" void RuntimeLockUnlockStrings(StringValue* newValue, StringValue* oldValue) {
    // Passing the same string as both leaves its count unchanged; otherwise the new value is
    // retained before the old one is released.
    if (newValue == oldValue) return;
    StringRetain(newValue);
    StringRelease(oldValue);
}

extern "C" StringValue* RuntimeAddString(StringValue* a, StringValue* b) {
    return StringConcat(StringHandle::Borrow(a), StringHandle::Borrow(b)).Release();
}

extern "C" int32_t RuntimeStringCompare(StringValue* a, StringValue* b) {
    // The same pointer, two nulls included, compares equal, and a null sorts before any string.
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    StringHandle x = StringHandle::Borrow(a), y = StringHandle::Borrow(b);
    // The pair's common encoding picks the comparison: UTF-8 and UTF-16 get their own case-folded
    // comparisons, everything else the locale one.
    uint32_t common = StringCommonEncoding(x, y);
    if (common == kEncodingUTF8) return CompareUtf8(x, y);
    if (common == kEncodingUTF16) return CompareUtf16(x, y);
    return CompareLocale(x, y);
}

extern "C" StringValue* StringFromBytes(const void* bytes, int32_t count, uint32_t encoding) {
    // Null bytes or a count of zero or less give null, not an empty string.
    if (!bytes || count <= 0) return nullptr;
    StringValue* s = StringMake(bytes, count);
    // The tag is written straight into the record, whatever byte layout the encoding implies.
    if (s) s->encoding = encoding;
    return s;
}
