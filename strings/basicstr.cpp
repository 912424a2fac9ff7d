// The built-in string functions: length, pieces, searches, fields, trimming,
// case and byte replacement, over the per-encoding character tables.
#include "strings/basicstr.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>

#include "orvane/exports.h"
#include "startup/SystemVersion.h"

namespace {
const uint8_t* BytesOf(const StringHandle& h) { return reinterpret_cast<const uint8_t*>(h.Text()); }


// ---- Character tables ----------------------------------------------------------

std::mutex gTablesLock;  // guards the map only; the current block is unlocked by design
// Built on first use under gTablesLock and keyed by code page. Each code page's tables are built
// once and never freed, so pointers into them, such as the lead table CharWalker keeps, stay valid
// for the process.
std::map<uint32_t, CharacterTables*>* gTables = nullptr;
// Set by every successful SelectCharacterTables call. CurrentCharacterTables therefore returns
// whatever was selected last, so code that reads the tables selects them for its encoding first
// and reads them afterwards.
const CharacterTables* gCurrent = nullptr;

// These code pages get no lead-byte scan in BuildTables. EncodingIsUsable accepts them without
// asking the platform.
bool IsUnicodeCodePage(uint32_t cp) { return cp == 65001 || cp == 1200 || cp == 65000; }
// These two code pages are handled here rather than by the platform. 900000 is given EUC-JP lead
// bytes in BuildTables, and 900001 gets no tables at all in SelectCharacterTables.
bool IsPseudoCodePage(uint32_t cp) { return cp == 900000 || cp == 900001; }

// EUC-JP has no platform code page: its two-byte characters start with a
// byte 0xA1-0xFE, its half-width katakana with 0x8E.
void SetEucJpLeadBytes(CharacterTables& t) {
    t.lead[0x8E] = 1;
    for (int b = 0xA1; b <= 0xFE; ++b) t.lead[b] = 1;
    // Setting doubleByte makes BuildTables return before the case and space tables are filled.
    t.doubleByte = 1;
}

// Starts from zeroed tables. For a double-byte code page, upper, lower and cls stay all zero, so
// searching and trimming for such text go through platform calls instead of these tables.
CharacterTables* BuildTables(uint32_t cp) {
    CharacterTables* t = new CharacterTables;
    std::memset(t, 0, sizeof *t);
    if (cp == 900000)
        SetEucJpLeadBytes(*t);
    else if (!IsUnicodeCodePage(cp))
        for (int b = 0; b < 256; ++b)
            if (IsDBCSLeadByteEx(cp, BYTE(b))) t->lead[b] = 1, t->doubleByte = 1;
    if (t->doubleByte) return t;
    // Identity arrays are run through the platform's single-byte case conversion. cp is not passed
    // to these calls.
    char up[256], low[256];
    for (int b = 0; b < 256; ++b) up[b] = low[b] = char(b);
    CharUpperBuffA(up, 256);
    CharLowerBuffA(low, 256);
    // In UTF-8 a byte from 0x80 up is part of a sequence, never a letter or a
    // space of its own (0xA0 would otherwise trim the tail of U+00E0).
    int limit = cp == 65001 ? 0x80 : 256;
    // Puts bytes from limit upward back to themselves. This only does anything for UTF-8, because
    // every other page has limit 256.
    for (int b = limit; b < 256; ++b) up[b] = low[b] = char(b);
    for (int b = 0; b < 256; ++b) {
        t->upper[b] = uint8_t(up[b]);
        t->lower[b] = uint8_t(low[b]);
        if (b >= limit) continue;
        char c = char(b);
        WORD type = 0;
        // Bit 1 of cls marks a space or blank byte, and TrimBytes tests exactly that bit. Bytes
        // from limit upward keep cls 0.
        if (GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &c, 1, &type) &&
            (type & (C1_SPACE | C1_BLANK)))
            t->cls[b] = 1;
    }
    return t;
}

// ---- Searches ------------------------------------------------------------------

// The bad-character skip table: process-wide, like the current tables.
int32_t gSkip[256];

// Reads 16-bit unit i little-endian. For example, bytes 0x41 0x00 give 0x0041.
uint16_t Unit(const uint8_t* p, int32_t i) { return uint16_t(p[2 * i] | p[2 * i + 1] << 8); }

int32_t CharBytes(const CharacterTables& t, const uint8_t* p, const uint8_t* end) {
    // A lead byte with no byte after it before end counts as a single-byte character, so the walk
    // never reads past end.
    return t.lead[*p] && p + 1 < end ? 2 : 1;
}

// Uppercases one byte with the platform call. kDbcs uses it because double-byte tables have no
// upper map.
uint8_t PlatformUpper(uint8_t b) {
    char c = char(b);
    CharUpperBuffA(&c, 1);
    return uint8_t(c);
}

// kExact compares bytes through InStrBytes. kUpperTable compares bytes through the current upper
// table. kUtf16Upper compares 16-bit units, and kDbcs compares whole characters.
enum class Match { kExact, kUpperTable, kUtf16Upper, kDbcs };

// First match of f at or after from, or -1. Offsets are bytes, 16-bit units
// for kUtf16Upper; for kDbcs from must be a character boundary.
int32_t Find(const uint8_t* s, int32_t n, const uint8_t* f, int32_t m, int32_t from, Match mode) {
    // An empty pattern matches at from in every mode.
    if (m <= 0) return from;
    switch (mode) {
    case Match::kExact:
        // InStrBytes is 1-based and returns 0 for no match, so the conversion maps it to this
        // function's 0-based result and -1. For example, a match at byte 3 comes back as 4 and
        // leaves as 3.
        return InStrBytes(from + 1, s, n, f, m) - 1;
    case Match::kUpperTable: {
        // This uses the tables selected last. Callers get this mode from CaseInsensitiveMode,
        // which has just selected the tables for the text's encoding.
        const uint8_t* up = CurrentCharacterTables().upper;
        uint8_t first = up[f[0]];
        // Stopping at n - m keeps i + j below n for every j < m.
        for (int32_t i = from; i <= n - m; ++i) {
            if (up[s[i]] != first) continue;
            int32_t j = 1;
            while (j < m && up[s[i + j]] == up[f[j]]) ++j;
            if (j == m) return i;
        }
        return -1;
    }
    case Match::kUtf16Upper: {
        // Lengths are turned into unit counts, and an odd trailing byte is ignored. from and the
        // result are in units here.
        int32_t nu = n / 2, mu = m / 2;
        // A pattern of a single byte has no whole unit, so it matches at from.
        if (mu == 0) return from;
        for (int32_t i = from; i <= nu - mu; ++i) {
            int32_t j = 0;
            while (j < mu && UnicodeToUpper(Unit(s, i + j)) == UnicodeToUpper(Unit(f, j))) ++j;
            if (j == mu) return i;
        }
        return -1;
    }
    case Match::kDbcs: {
        const CharacterTables& t = CurrentCharacterTables();
        const uint8_t *end = s + n, *fend = f + m;
        // p advances by whole characters, so it stays on character boundaries as long as from
        // started on one.
        for (const uint8_t* p = s + from; p < end; p += CharBytes(t, p, end)) {
            const uint8_t *a = p, *b = f;
            while (a < end && b < fend) {
                int32_t la = CharBytes(t, a, end), lb = CharBytes(t, b, fend);
                // A single byte never matches half of a double-byte character.
                if (la != lb) break;
                // Double-byte characters must match exactly. Single bytes are compared after
                // platform uppercasing.
                if (la == 2 ? (a[0] != b[0] || a[1] != b[1]) : PlatformUpper(*a) != PlatformUpper(*b))
                    break;
                a += la;
                b += lb;
            }
            // This is a match only if all of f was consumed. If s ran out first, b stops short of
            // fend and the scan moves on.
            if (b == fend) return int32_t(p - s);
        }
        return -1;
    }
    }
    // Reached only for a value outside the enum.
    return -1;
}

// d in s's encoding: UTF-8 and ASCII meet without conversion, UTF-16 through
// the handle, anything else through the converters (unchanged when they refuse).
StringHandle ConvertTo(const StringHandle& d, uint32_t target) {
    uint32_t e = d.Encoding();
    if (d.IsEmpty() || e == target) return d;
    StringHandle out;
    // ASCII bytes are valid UTF-8, so both are widened by reading the bytes as UTF-8.
    if (target == kEncodingUTF16 && (e == kEncodingASCII || e == kEncodingUTF8)) {
        StringHandle u = d;
        u.SetEncoding(kEncodingUTF8);
        out = u.ToUtf16();
    } else if (target == kEncodingUTF8 && e == kEncodingASCII) {
        return d;  // the same bytes; EncodingAfter gives the tag they now carry
    } else if (target == kEncodingUTF8 && e == kEncodingUTF16) {
        out = d.ToUtf8();
    } else {
        // Every other pair goes through the installed string converter. Adopt takes over the
        // reference it returns.
        out = StringHandle::Adopt(StringConvert(d.Get(), target));
    }
    // An empty or failed conversion hands back d unchanged. Callers check EncodingAfter to learn
    // whether the encodings now agree.
    return out.IsEmpty() ? d : out;
}

// The search mode for s's encoding (selects its tables).
Match CaseInsensitiveMode(uint32_t encoding) {
    // For other encodings, SelectCharacterTables makes that encoding's tables current as a side
    // effect. When it returns false for an unusable encoding, the tables selected earlier stay
    // current.
    if (encoding == kEncodingUTF16) return Match::kUtf16Upper;
    return SelectCharacterTables(encoding) ? Match::kDbcs : Match::kUpperTable;
}

// The encoding of ConvertTo(d, target)'s bytes: ASCII text brought to UTF-8
// is the same record, read as UTF-8 (retagging it would copy a shared one).
uint32_t EncodingAfter(const StringHandle& converted, uint32_t target) {
    const uint32_t e = converted.Encoding();
    // For example, ASCII text converted for UTF-8 text reports UTF-8, so the caller does not try
    // to reconcile two encodings that already share bytes.
    return e == kEncodingASCII && target == kEncodingUTF8 ? kEncodingUTF8 : e;
}

bool HasLetters(const StringHandle& d, uint32_t encoding) {
    const uint8_t *p = BytesOf(d), *end = p + d.Length();
    if (encoding == kEncodingUTF8) {
        while (p < end) {
            // Utf8Next advances p, so the loop ends once every code point has been read. Code
            // points above 0xFFFF never count as letters.
            uint32_t cp = Utf8Next(p, end);
            if (cp <= 0xFFFF && (UnicodeToUpper(uint16_t(cp)) != cp || UnicodeToLower(uint16_t(cp)) != cp))
                return true;
        }
        return false;
    }
    // Byte text counts as having letters when any byte's upper and lower entries differ. This uses
    // the tables the caller selected last.
    const CharacterTables& t = CurrentCharacterTables();
    for (; p < end; ++p)
        if (t.upper[*p] != t.lower[*p]) return true;
    return false;
}

// ---- Trimming ------------------------------------------------------------------

bool IsDbcsSpace(const uint8_t* p, int32_t n) {
    // n comes from CharBytes and is 1 or 2, so two entries hold the platform's output. Only the
    // first character's type is tested.
    WORD types[2] = {0, 0};
    if (!GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, reinterpret_cast<const char*>(p), n, types))
        return false;
    return (types[0] & C1_SPACE) != 0;
}

StringHandle TrimBytes(const StringHandle& s, bool left, bool right) {
    if (s.IsEmpty()) return s;
    if (s.Encoding() == kEncodingUTF16) {
        // UTF-16 is trimmed through a UTF-8 copy and widened back, so its spaces are judged by the
        // UTF-8 rules below.
        StringHandle t = TrimBytes(s.ToUtf8(), left, right);
        return t.ToUtf16();
    }
    const uint8_t *p = BytesOf(s), *end = p + s.Length();
    int32_t start = 0, stop = s.Length();
    // True only for double-byte encodings. Their space test is done character by character through
    // the platform.
    if (SelectCharacterTables(s.Encoding())) {
        const CharacterTables& t = CurrentCharacterTables();
        // Characters are found walking forward; the end of the last non-space one is kept.
        bool leading = left;
        // start moves past each leading space, and lastEnd marks the end of the last non-space
        // character. For example, " ab " with one-byte characters gives start 1 and lastEnd 3, so
        // the result is "ab".
        int32_t lastEnd = 0;
        for (const uint8_t* q = p; q < end;) {
            int32_t k = CharBytes(t, q, end);
            bool space = IsDbcsSpace(q, k);
            if (leading && space) {
                start = int32_t(q + k - p);
            } else {
                leading = false;
                if (!space) lastEnd = int32_t(q + k - p);
            }
            q += k;
        }
        // When every character is a space, lastEnd stays 0 and stop falls to start, giving an
        // empty result. Without right, stop stays the full length.
        if (right) stop = lastEnd > start ? lastEnd : start;
    } else {
        // Single-byte and UTF-8 text use the cls bit. In UTF-8 only bytes below 0x80 can be
        // spaces.
        const uint8_t* cls = CurrentCharacterTables().cls;
        if (left)
            while (start < stop && (cls[p[start]] & 1)) ++start;
        if (right)
            while (stop > start && (cls[p[stop - 1]] & 1)) --stop;
    }
    // start and stop are byte offsets with start <= stop.
    return s.Sub(start, stop - start);
}

// A fresh record of n bytes tagged encoding, writable through WritableByte.
StringHandle NewText(int32_t n, uint32_t encoding) {
    // UTF-16 records are sized in units, so n bytes become n / 2 units.
    if (encoding == kEncodingUTF16) return StringHandle::Adopt(StringMakeUtf16(nullptr, n / 2));
    StringHandle h = StringHandle::Adopt(StringMake(nullptr, n));
    h.SetEncoding(encoding);
    return h;
}

StringHandle LowerOrUpper(const StringHandle& s, bool lower) {
    if (s.IsEmpty()) return s;
    const uint8_t *p = BytesOf(s), *end = p + s.Length();
    // UTF-8 is remapped per code point. A mapped code point may encode in a different number of
    // bytes, so a first pass computes the size.
    if (s.Encoding() == kEncodingUTF8) {
        auto map = [lower](uint32_t cp) {
            // The case mappings take 16-bit values, so code points above 0xFFFF pass through
            // unchanged.
            if (cp > 0xFFFF) return cp;
            return uint32_t(lower ? UnicodeToLower(uint16_t(cp)) : UnicodeToUpper(uint16_t(cp)));
        };
        int32_t size = 0;
        bool changed = false;
        for (const uint8_t* q = p; q < end;) {
            uint32_t cp = Utf8Next(q, end), mapped = map(cp);
            changed |= mapped != cp;
            size += Utf8Put(mapped, nullptr);
        }
        // When nothing changed, s itself is returned and no record is made.
        if (!changed && size == s.Length()) return s;
        StringHandle out = NewText(size, kEncodingUTF8);
        if (out.IsEmpty()) return out;
        uint8_t* w = out.WritableByte(0);
        for (const uint8_t* q = p; q < end;) w += Utf8Put(map(Utf8Next(q, end)), w);
        return out;
    }
    // Other encodings are copied and then converted in place. The UTF-16 branch works per unit,
    // and the rest use the platform's byte conversion.
    StringHandle out = NewText(s.Length(), s.Encoding());
    if (out.IsEmpty()) return out;
    uint8_t* w = out.WritableByte(0);
    std::memcpy(w, p, size_t(s.Length()));
    if (s.Encoding() == kEncodingUTF16) {
        for (int32_t i = 0; i < s.Length() / 2; ++i) {
            uint16_t u = Unit(w, i);
            u = lower ? UnicodeToLower(u) : UnicodeToUpper(u);
            w[2 * i] = uint8_t(u);
            w[2 * i + 1] = uint8_t(u >> 8);
        }
    } else if (lower) {
        CharLowerBuffA(reinterpret_cast<char*>(w), DWORD(s.Length()));
    } else {
        CharUpperBuffA(reinterpret_cast<char*>(w), DWORD(s.Length()));
    }
    // If nothing changed, the copy is discarded and s is returned.
    if (std::memcmp(w, p, size_t(s.Length())) == 0) return s;
    return out;
}
}  // namespace

// ---- Encodings and tables ------------------------------------------------------

uint32_t EncodingCodePage(uint32_t encoding) {
    // UTF-8 is recognised before the base is taken.
    if (encoding == kEncodingUTF8) return 65001;
    uint32_t base = EncodingBase(encoding);
    // Bases 0 to 7 map to 10000 + base. For example, base 3 gives 10003.
    if (base <= 7) return 10000 + base;
    switch (base) {
    case 35: return 10081;
    case 37: return 10079;
    case 0x0100:
    case 0x0101:
    case 0x0103: {
        // The Unicode bases take their page from the format: 2 gives 65001, 0 gives 1200 and 1
        // gives 65000. Any other format gives 0, which EncodingIsUsable rejects.
        uint32_t f = EncodingFormat(encoding);
        return f == 2 ? 65001 : f == 0 ? 1200 : f == 1 ? 65000 : 0;
    }
    case 0x0206: return 708;
    case 0x0400: return 437;
    case 0x0405: return 737;
    case 0x0406: return 775;
    case 0x0420: return 932;
    case 0x0421: return 936;
    case 0x0422: return 949;
    case 0x0423: return 950;
    case 0x0500: return 1252;
    case 0x0510: return 1361;
    case 0x0600: return 1252;
    case 0x0631: return 936;
    case 0x0820: return 900001;
    case 0x0920: return 900000;
    case 0x0A01: return 932;
    case 0x0C01:
    case 0x0C02: return 37;
    case 0xFFFF: return 1252;
    default: break;
    }
    static const uint16_t kDos[] = {850, 851, 852, 855, 857, 860, 861, 862,
                                    863, 864, 865, 866, 869, 874};
    // This range has one kDos entry per base, 14 in all. For example, 0x0412 gives 852.
    if (base >= 0x0410 && base <= 0x041D) return kDos[base - 0x0410];
    static const uint16_t kWindows[] = {1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258};
    // This range has 8 bases for the 8 kWindows entries. For example, 0x0503 gives 1253.
    if (base >= 0x0501 && base <= 0x0508) return kWindows[base - 0x0501];
    // 0 means there is no code page, so the encoding is unusable.
    return 0;
}

bool EncodingIsUsable(uint32_t encoding) {
    uint32_t cp = EncodingCodePage(encoding);
    if (cp == 0) return false;
    // The Unicode and pseudo pages are handled in this file. Every other page must be one the
    // platform accepts.
    return IsUnicodeCodePage(cp) || IsPseudoCodePage(cp) || IsValidCodePage(cp);
}

uint32_t SystemEncoding() {
    // Computed once per process from the user's default language ID. Four IDs give 0x0423, one
    // gives 0x0A01 and all others give 0x0500. Through EncodingCodePage these are 950, 932 and
    // 1252.
    static const uint32_t encoding = [] {
        LANGID lang = GetUserDefaultLangID();
        if (lang == 1028 || lang == 2052 || lang == 3076 || lang == 4100) return 0x0423u;
        if (lang == 1041) return 0x0A01u;
        return 0x0500u;
    }();
    return encoding;
}

bool SelectCharacterTables(uint32_t encoding) {
    // Unknown text is treated as the system encoding.
    if (encoding == kEncodingUnknown) encoding = SystemEncoding();
    uint32_t cp = EncodingCodePage(encoding);
    // ISO-2022-JP shifts between byte sets by escapes: no per-byte table fits it.
    if (!EncodingIsUsable(encoding) || cp == 900001) return false;
    std::lock_guard<std::mutex> lock(gTablesLock);
    if (!gTables) gTables = new std::map<uint32_t, CharacterTables*>;
    // A reference to the map slot, so the first lookup of a code page inserts a null entry that is
    // filled just below.
    CharacterTables*& t = (*gTables)[cp];
    if (!t) t = BuildTables(cp);
    gCurrent = t;
    // The return value tells callers whether to walk the text by characters or by bytes.
    return t->doubleByte != 0;
}

const CharacterTables& CurrentCharacterTables() {
    // If nothing has been selected yet, the system encoding's tables are selected.
    if (!gCurrent) SelectCharacterTables(SystemEncoding());
    return *gCurrent;
}

// ---- Byte search and UTF-8 -----------------------------------------------------

int32_t InStrBytes(int32_t start, const uint8_t* s, int32_t n, const uint8_t* f, int32_t m) {
    // start and the result are 1-based, and 0 means no match. Empty text gives 0, and an empty
    // pattern gives start back.
    if (n <= 0) return 0;
    if (m <= 0) return start;
    // A start of 1 or less searches from the first byte.
    int32_t i = start > 1 ? start - 1 : 0;
    if (i >= n) return 0;
    // rest < 0 means the pattern no longer fits after i.
    int32_t rest = n - i - m;
    if (rest < 0) return 0;
    if (m > 4 && rest > 80) {
        // Rebuilt on every call. Bytes not in the pattern skip m, and pattern bytes skip their
        // distance from its last byte. A later occurrence overwrites an earlier one, so for
        // "abcab" a gets 1, b gets 0, c gets 2 and all others get 5.
        for (int32_t& skip : gSkip) skip = m;
        for (int32_t j = 0; j < m; ++j) gSkip[f[j]] = m - 1 - j;
        const uint8_t* text = s + i;
        int32_t len = n - i;
        // t is the text index under pattern index k; a mismatch moves t by the
        // larger of the bad-character skip and what aligns past the mismatch.
        int32_t t = m - 1, k = m - 1;
        // The pattern is compared from its last byte backwards while t and k step down together.
        while (t < len) {
            if (text[t] == f[k]) {
                if (k == 0) {
                    // At k == 0, t is the match's first index within text, and adding i + 1 makes
                    // it a 1-based position in s.
                    int32_t pos = i + t + 1;
                    return pos < n ? pos : 0;
                }
                --t;
                --k;
                continue;
            }
            // Moving t by m - k puts it on the last byte of the window one place right, so the
            // search always advances. For example, with window start 10, m 5 and a mismatch at k
            // 2, t is 12 and moves to at least 15.
            int32_t skip = gSkip[text[t]], aligned = m - k;
            t += skip > aligned ? skip : aligned;
            k = m - 1;
        }
        return 0;
    }
    // Short patterns or short text are scanned directly: first a test on the first byte, then a
    // memcmp of the rest.
    for (int32_t q = i; q <= n - m; ++q) {
        if (s[q] != f[0]) continue;
        if (std::memcmp(s + q + 1, f + 1, size_t(m - 1)) == 0) return q + 1;
    }
    return 0;
}

// Requires p < end. Bytes are decoded without validation, and any other byte from 0x80 up is read
// as a four-byte lead. A sequence cut short at end is filled with zero bits. For example, E2 82 AC
// gives 2, then 0x82, then 0x20AC.
uint32_t Utf8Next(const uint8_t*& p, const uint8_t* end) {
    uint8_t lead = *p++;
    if (lead < 0x80) return lead;
    int extra;
    uint32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else {
        extra = 3;
        cp = lead & 0x07u;
    }
    for (; extra > 0; --extra) cp = (cp << 6) | (p < end ? *p++ & 0x3Fu : 0u);
    return cp;
}

// With a null out it only returns the byte count, which sizing passes rely on. For example, 0x20AC
// needs 3 bytes, E2 82 AC.
int32_t Utf8Put(uint32_t cp, uint8_t* out) {
    if (cp < 0x80) {
        if (out) out[0] = uint8_t(cp);
        return 1;
    }
    if (cp < 0x800) {
        if (out) out[0] = uint8_t(0xC0 | cp >> 6), out[1] = uint8_t(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        if (out)
            out[0] = uint8_t(0xE0 | cp >> 12), out[1] = uint8_t(0x80 | (cp >> 6 & 0x3F)),
            out[2] = uint8_t(0x80 | (cp & 0x3F));
        return 3;
    }
    if (out)
        out[0] = uint8_t(0xF0 | (cp >> 18 & 0x07)), out[1] = uint8_t(0x80 | (cp >> 12 & 0x3F)),
        out[2] = uint8_t(0x80 | (cp >> 6 & 0x3F)), out[3] = uint8_t(0x80 | (cp & 0x3F));
    return 4;
}

// ---- Entry points --------------------------------------------------------------

extern "C" int32_t StringLen(StringValue* s) { return StringLength(s); }

// start is 1-based. A start before 1 shortens the count by the difference: start 0 with count 3
// becomes i 0 and n 2. The 64-bit values keep extreme arguments from overflowing.
extern "C" StringValue* StringMid3(StringValue* s, int32_t start, int32_t count) {
    StringHandle h = StringHandle::Borrow(s);
    int64_t i = int64_t(start) - 1, n = count;
    if (i < 0) {
        n += i;
        i = 0;
    }
    // A start past the end or nothing left to take gives no string. Otherwise the count is clipped
    // to the bytes remaining.
    if (i >= h.Length() || n <= 0) return nullptr;
    if (n > h.Length() - i) n = h.Length() - i;
    return h.Sub(int32_t(i), int32_t(n)).Release();
}

extern "C" StringValue* StringLeft(StringValue* s, int32_t n) {
    return StringHandle::Borrow(s).Left(n).Release();
}

extern "C" StringValue* StringRight(StringValue* s, int32_t n) {
    return StringHandle::Borrow(s).Right(n).Release();
}

extern "C" StringValue* StringMid2(StringValue* s, int32_t start) {
    // Converts the 1-based start. Any start of 1 or less returns the whole string.
    return StringHandle::Borrow(s).From(start > 1 ? start - 1 : 0).Release();
}

// The record's bytes begin at text[1]. A null string gives 0.
extern "C" int32_t StringAsc(StringValue* s) { return s ? s->text[1] : 0; }

extern "C" StringValue* StringChr(int32_t n) {
    // Only the low byte of n is stored. The record is tagged ASCII only when n itself is 0 to 127,
    // so 321 gives byte 0x41 left with StringMake's tag.
    uint8_t b = uint8_t(n);
    StringValue* s = StringMake(&b, 1);
    if (s && n >= 0 && n < 128) s->encoding = kEncodingASCII;
    return s;
}

extern "C" StringValue* StringDBCSChr(int32_t n) {
    if (n < 256) return StringChr(n);
    // The high byte goes first, so 0x8140 gives bytes 81 40. The record keeps StringMake's tag.
    uint8_t b[2] = {uint8_t(n >> 8), uint8_t(n)};
    return StringMake(b, 2);
}

extern "C" int32_t StringInStrB(int32_t start, StringValue* s, StringValue* find) {
    // A null text has no match. A null find behaves like an empty pattern and returns start.
    if (!s) return 0;
    if (!find) return start;
    StringHandle hs = StringHandle::Borrow(s), hf = StringHandle::Borrow(find);
    return InStrBytes(start, BytesOf(hs), hs.Length(), BytesOf(hf), hf.Length());
}

extern "C" int32_t StringCountFields(StringValue* s, StringValue* delimiter) {
    if (!s) return 0;
    if (!delimiter) return 1;
    StringHandle hs = StringHandle::Borrow(s);
    // The delimiter is brought to s's encoding. If it still differs afterwards,
    // StringCommonEncoding is called on both handles before the search.
    StringHandle hd = ConvertTo(StringHandle::Borrow(delimiter), hs.Encoding());
    if (EncodingAfter(hd, hs.Encoding()) != hs.Encoding()) StringCommonEncoding(hs, hd);
    Match mode = CaseInsensitiveMode(hs.Encoding());
    // d is the delimiter length in search offsets, which are units for UTF-16. An empty delimiter
    // means one field.
    int32_t d = mode == Match::kUtf16Upper ? hd.Length() / 2 : hd.Length();
    if (d <= 0) return 1;
    const uint8_t *p = BytesOf(hs), *f = BytesOf(hd);
    int32_t count = 1;
    // Searches resume after each delimiter, so matches never overlap. There is one more field than
    // there are matches: "a,b,,c" with "," gives 4.
    for (int32_t at = Find(p, hs.Length(), f, hd.Length(), 0, mode); at >= 0;
         at = Find(p, hs.Length(), f, hd.Length(), at + d, mode))
        ++count;
    return count;
}

extern "C" StringValue* StringNthField(StringValue* s, StringValue* delimiter, int32_t n) {
    // n is 1-based. A null string or delimiter, or n below 1, gives no field.
    if (!s || !delimiter || n <= 0) return nullptr;
    StringHandle hs = StringHandle::Borrow(s);
    StringHandle hd = ConvertTo(StringHandle::Borrow(delimiter), hs.Encoding());
    const uint32_t de = EncodingAfter(hd, hs.Encoding());
    if (de != hs.Encoding()) StringCommonEncoding(hs, hd);
    Match mode = CaseInsensitiveMode(hs.Encoding());
    // A delimiter with no letters matches the same with or without case, so the exact byte search
    // is used. HasLetters reads the tables CaseInsensitiveMode just selected.
    if (mode == Match::kUpperTable && !HasLetters(hd, de == hs.Encoding() ? hs.Encoding() : hd.Encoding()))
        mode = Match::kExact;
    // Offsets in 16-bit units for UTF-16 text, bytes otherwise.
    int32_t unit = mode == Match::kUtf16Upper ? 2 : 1;
    int32_t d = hd.Length() / unit, length = hs.Length() / unit;
    if (d <= 0) return nullptr;
    const uint8_t *p = BytesOf(hs), *f = BytesOf(hd);
    // end defaults to the text's length, so the last field runs to the end.
    int32_t field = 1, fieldStart = 0, end = length;
    int32_t at = Find(p, hs.Length(), f, hd.Length(), 0, mode);
    // For "a,b,c" and n 2: the first match at 1 ends field 1, field 2 starts at 2, and the next
    // match at 3 ends it, giving "b".
    while (at >= 0) {
        if (field == n) {
            end = at;
            break;
        }
        ++field;
        fieldStart = at + d;
        at = Find(p, hs.Length(), f, hd.Length(), fieldStart, mode);
    }
    // When the text has fewer than n fields, no string is returned.
    if (field != n) return nullptr;
    return hs.Sub(fieldStart * unit, (end - fieldStart) * unit).Release();
}

extern "C" StringValue* runLTrim(StringValue* s) {
    return TrimBytes(StringHandle::Borrow(s), true, false).Release();
}

extern "C" StringValue* runRTrim(StringValue* s) {
    return TrimBytes(StringHandle::Borrow(s), false, true).Release();
}

extern "C" StringValue* runTrim(StringValue* s) {
    return TrimBytes(StringHandle::Borrow(s), true, true).Release();
}

extern "C" StringValue* StringLCase(StringValue* s) {
    return LowerOrUpper(StringHandle::Borrow(s), true).Release();
}

extern "C" StringValue* StringUCase(StringValue* s) {
    return LowerOrUpper(StringHandle::Borrow(s), false).Release();
}

namespace {
// s with the match at byte p..p+m-1 replaced by r, tagged with s's encoding.
StringHandle Splice(const StringHandle& s, int32_t p, int32_t m, const StringHandle& r) {
    // A result with no bytes, such as a whole-string match replaced by nothing, gives an empty
    // handle.
    int32_t n = s.Length() - m + r.Length();
    if (n <= 0) return StringHandle();
    StringHandle out = NewText(n, s.Encoding());
    if (out.IsEmpty()) return out;
    uint8_t* w = out.WritableByte(0);
    // The three copies write the prefix before the match, then the replacement, then the tail
    // after the match.
    std::memcpy(w, BytesOf(s), size_t(p));
    std::memcpy(w + p, BytesOf(r), size_t(r.Length()));
    std::memcpy(w + p + r.Length(), BytesOf(s) + p + m, size_t(s.Length() - p - m));
    return out;
}
}  // namespace

extern "C" StringValue* StringReplaceB(StringValue* s, StringValue* find, StringValue* replacement) {
    StringHandle hs = StringHandle::Borrow(s);
    // A null string or find returns s unchanged.
    if (!s || !find) return hs.Release();
    StringHandle hf = StringHandle::Borrow(find), hr = StringHandle::Borrow(replacement);
    // The 1-based result becomes a 0-based byte offset, and no match becomes -1.
    int32_t p = InStrBytes(1, BytesOf(hs), hs.Length(), BytesOf(hf), hf.Length()) - 1;
    if (p < 0) return hs.Release();
    return Splice(hs, p, hf.Length(), hr).Release();
}

extern "C" StringValue* StringReplaceAllB(StringValue* s, StringValue* find, StringValue* replacement) {
    StringHandle hs = StringHandle::Borrow(s);
    if (!s || !find) return hs.Release();
    StringHandle hf = StringHandle::Borrow(find), hr = StringHandle::Borrow(replacement);
    const uint8_t *p = BytesOf(hs), *f = BytesOf(hf), *r = BytesOf(hr);
    int32_t n = hs.Length(), m = hf.Length();
    // One pass to size the result, one to fill it.
    int64_t size = 0;
    int32_t matches = 0;
    // The next search starts at at + m, written as the 1-based at + m + 1, so matches never
    // overlap: "aaaa" with "aa" matches at 0 and 2.
    for (int32_t at = InStrBytes(1, p, n, f, m) - 1; at >= 0; at = InStrBytes(at + m + 1, p, n, f, m) - 1)
        ++matches;
    if (matches == 0) return hs.Release();
    // Computed in 64 bits. For example, n 10 with 3 matches, m 2 and a replacement of 5 gives 19.
    // An empty result or one over the size cap gives null.
    size = int64_t(n) + int64_t(matches) * (hr.Length() - m);
    if (size <= 0 || size > 0x7FFFFFF0) return nullptr;
    StringHandle out = NewText(int32_t(size), hs.Encoding());
    if (out.IsEmpty()) return nullptr;
    uint8_t* w = out.WritableByte(0);
    int32_t from = 0;
    for (int32_t at = InStrBytes(1, p, n, f, m) - 1; at >= 0; at = InStrBytes(at + m + 1, p, n, f, m) - 1) {
        // This repeats the counting pass's searches. Each copies the gap before the match and then
        // the replacement.
        std::memcpy(w, p + from, size_t(at - from));
        w += at - from;
        std::memcpy(w, r, size_t(hr.Length()));
        w += hr.Length();
        from = at + m;
    }
    std::memcpy(w, p + from, size_t(n - from));
    return out.Release();
}

extern "C" int32_t StringDBCSAsc(StringValue* s) {
    if (!s) return 0;
    StringHandle h = StringHandle::Borrow(s);
    const uint8_t *p = BytesOf(h), *end = p + h.Length();
    // UTF-8 gives the first code point. UTF-16 gives the first unit, or the lone byte when the
    // text is one byte long.
    if (h.Encoding() == kEncodingUTF8) return int32_t(Utf8Next(p, end));
    if (h.Encoding() == kEncodingUTF16) return h.Length() >= 2 ? Unit(p, 0) : p[0];
    // A lead byte with a trail byte gives lead * 256 + trail. For example, 0x82 0xA0 gives 0x82A0.
    if (h.Length() >= 2 && SelectCharacterTables(h.Encoding()) && CurrentCharacterTables().lead[p[0]])
        return p[0] * 256 + p[1];
    return p[0];
}

// ---- Counting characters -------------------------------------------------------

namespace {
// Walks characters: code points for UTF-8, units for UTF-16, lead-byte pairs
// for double-byte text, bytes otherwise.
class CharWalker {
public:
    explicit CharWalker(const StringHandle& s)
        : p_(BytesOf(s)), n_(s.Length()), utf16_(s.Encoding() == kEncodingUTF16),
          utf8_(s.Encoding() == kEncodingUTF8) {
        // The lead table is taken right after selecting this encoding's tables. It stays valid
        // because tables are never freed. Single-byte text keeps a null lead table.
        if (!utf16_ && !utf8_ && SelectCharacterTables(s.Encoding())) lead_ = CurrentCharacterTables().lead;
    }
    // Byte offset after the character starting at byte offset at.
    int32_t Next(int32_t at) const {
        // An odd trailing byte is treated as the last character.
        if (utf16_) return at + 2 <= n_ ? at + 2 : n_;
        if (utf8_) {
            // Skips the continuation bytes that follow a lead byte.
            ++at;
            while (at < n_ && (p_[at] & 0xC0) == 0x80) ++at;
            return at;
        }
        // A lead byte at the last position counts as one byte, matching CharBytes.
        if (lead_ && lead_[p_[at]] && at + 1 < n_) return at + 2;
        return at + 1;
    }
    // Byte offset of character index chars (0-based), or the length past the end.
    int32_t OffsetOf(int64_t chars, int32_t from = 0) const {
        // UTF-16 offsets are computed directly, in 64 bits, and clipped to the length.
        if (utf16_) return chars * 2 + from >= n_ ? n_ : int32_t(from + chars * 2);
        int32_t at = from;
        // Walks forward one character at a time and stops at the length when chars runs past the
        // end.
        for (; chars > 0 && at < n_; --chars) at = Next(at);
        return at;
    }
    // Characters in bytes [from, to).
    int32_t CountTo(int32_t to, int32_t from = 0) const {
        if (utf16_) return (to - from) / 2;
        int32_t count = 0;
        for (int32_t at = from; at < to; at = Next(at)) ++count;
        return count;
    }
    int32_t Length() const { return n_; }

private:
    const uint8_t* p_;
    int32_t n_;
    bool utf16_, utf8_;
    const uint8_t* lead_ = nullptr;
};

// The case-insensitive search in character positions (bytes for byte text).
int32_t InStrCaseless(int32_t start, StringValue* s, StringValue* find) {
    if (!s) return 0;
    if (!find) return start;
    StringHandle hs = StringHandle::Borrow(s), hf = StringHandle::Borrow(find);
    if (hs.Encoding() != hf.Encoding()) StringCommonEncoding(hs, hf);
    Match mode = CaseInsensitiveMode(hs.Encoding());
    CharWalker walk(hs);
    // start is a 1-based character index and is turned into a byte offset to search from. A start
    // beyond the text gives 0.
    int32_t from = walk.OffsetOf(start > 1 ? int64_t(start) - 1 : 0);
    if (from >= hs.Length()) return 0;
    int32_t unit = mode == Match::kUtf16Upper ? 2 : 1;
    // Find takes units for UTF-16, so the byte offset is divided by unit going in and the result
    // multiplied by unit coming out.
    int32_t at = Find(BytesOf(hs), hs.Length(), BytesOf(hf), hf.Length(), from / unit, mode);
    if (at < 0) return 0;
    // The byte offset becomes a 1-based character index. For example, in UTF-8 "éa", "a" is found
    // at byte 2, which counts back to 1 character and returns 2.
    return walk.CountTo(at * unit) + 1;
}

// Every (or the first) case-insensitive match of find replaced: one pass to
// size the result, one to fill it.
StringHandle ReplaceCaseless(StringValue* s, StringValue* find, StringValue* replacement, bool all) {
    StringHandle hs = StringHandle::Borrow(s);
    if (!s || !find) return hs;
    // find and replacement are converted to s's encoding so that the spliced bytes share one
    // encoding.
    StringHandle hf = ConvertTo(StringHandle::Borrow(find), hs.Encoding());
    StringHandle hr = ConvertTo(StringHandle::Borrow(replacement), hs.Encoding());
    Match mode = CaseInsensitiveMode(hs.Encoding());
    int32_t unit = mode == Match::kUtf16Upper ? 2 : 1;
    const uint8_t *p = BytesOf(hs), *f = BytesOf(hf), *r = BytesOf(hr);
    int32_t n = hs.Length(), m = hf.Length();
    // A find that is empty, or shorter than one UTF-16 unit, leaves s unchanged.
    if (m / unit == 0) return hs;
    // Returns byte offsets whatever the mode, so the copy loop below works in bytes.
    auto next = [&](int32_t from) {
        int32_t at = Find(p, n, f, m, from / unit, mode);
        return at < 0 ? -1 : at * unit;
    };
    int64_t matches = 0;
    // With all false, the loop stops after the first match. Otherwise each search resumes after
    // the previous match.
    for (int32_t at = next(0); at >= 0; at = all ? next(at + m) : -1) ++matches;
    if (matches == 0) return hs;
    // n plus the size change from each match, in 64 bits. An empty or oversized result gives an
    // empty handle.
    int64_t size = n + matches * (hr.Length() - m);
    if (size <= 0 || size > 0x7FFFFFF0) return StringHandle();
    StringHandle out = NewText(int32_t(size), hs.Encoding());
    if (out.IsEmpty()) return out;
    uint8_t* w = out.WritableByte(0);
    int32_t from = 0;
    for (int32_t at = next(0); at >= 0; at = all ? next(at + m) : -1) {
        std::memcpy(w, p + from, size_t(at - from));
        w += at - from;
        std::memcpy(w, r, size_t(hr.Length()));
        w += hr.Length();
        from = at + m;
    }
    std::memcpy(w, p + from, size_t(n - from));
    return out;
}

// Only a control byte, a space or DEL before a character starts a word, so punctuation does not.
// Callers begin with ' ' so the first character starts a word.
bool StartsWord(uint32_t previous) { return previous <= 0x20 || previous == 0x7F; }
}  // namespace

extern "C" int32_t StringDBCSLen(StringValue* s) {
    StringHandle h = StringHandle::Borrow(s);
    CharWalker walk(h);
    return walk.CountTo(h.Length());
}

extern "C" StringValue* StringDBCSLeft(StringValue* s, int32_t n) {
    StringHandle h = StringHandle::Borrow(s);
    if (n <= 0) return nullptr;
    // A count past the end gives the whole length, so Left returns everything.
    return h.Left(CharWalker(h).OffsetOf(n)).Release();
}

extern "C" StringValue* StringDBCSRight(StringValue* s, int32_t n) {
    StringHandle h = StringHandle::Borrow(s);
    if (n <= 0) return nullptr;
    CharWalker walk(h);
    // For example, with 5 characters and n 2, the text is taken from character 3 onward. An n of
    // at least the count returns the whole string.
    int32_t count = walk.CountTo(h.Length());
    if (n >= count) return h.Release();
    return h.From(walk.OffsetOf(count - n)).Release();
}

extern "C" StringValue* StringDBCSMid2(StringValue* s, int32_t start) {
    StringHandle h = StringHandle::Borrow(s);
    return h.From(CharWalker(h).OffsetOf(start > 1 ? int64_t(start) - 1 : 0)).Release();
}

extern "C" StringValue* StringDBCSMid3(StringValue* s, int32_t start, int32_t count) {
    StringHandle h = StringHandle::Borrow(s);
    // The start is clipped as in StringMid3, then to is found n characters after from, so the
    // slice never splits a character.
    int64_t i = int64_t(start) - 1, n = count;
    if (i < 0) {
        n += i;
        i = 0;
    }
    if (n <= 0) return nullptr;
    CharWalker walk(h);
    int32_t from = walk.OffsetOf(i);
    int32_t to = walk.OffsetOf(n, from);
    return h.Sub(from, to - from).Release();
}

extern "C" int32_t StringInStr(int32_t start, StringValue* s, StringValue* find) {
    return InStrCaseless(start, s, find);
}

extern "C" int32_t StringDBCSInStr(int32_t start, StringValue* s, StringValue* find) {
    return InStrCaseless(start, s, find);
}

extern "C" StringValue* StringReplace(StringValue* s, StringValue* find, StringValue* replacement) {
    return ReplaceCaseless(s, find, replacement, false).Release();
}

extern "C" StringValue* StringReplaceAll(StringValue* s, StringValue* find, StringValue* replacement) {
    return ReplaceCaseless(s, find, replacement, true).Release();
}

// Upper-cases each character that starts a word and lower-cases the rest, so "hELLO wORLD" becomes
// "Hello World".
extern "C" StringValue* StringTitleCase(StringValue* s) {
    StringHandle h = StringHandle::Borrow(s);
    if (h.IsEmpty()) return nullptr;
    const uint8_t *p = BytesOf(h), *end = p + h.Length();
    auto map = [](uint32_t cp, bool upper) {
        if (cp > 0xFFFF) return cp;
        return uint32_t(upper ? UnicodeToUpper(uint16_t(cp)) : UnicodeToLower(uint16_t(cp)));
    };
    if (h.Encoding() == kEncodingUTF8) {
        // UTF-8 takes two passes, like LowerOrUpper, because mapped code points may change size.
        // previous holds the source code point, not the mapped one.
        int32_t size = 0;
        uint32_t previous = ' ';
        for (const uint8_t* q = p; q < end;) {
            uint32_t cp = Utf8Next(q, end);
            size += Utf8Put(map(cp, StartsWord(previous)), nullptr);
            previous = cp;
        }
        StringHandle out = NewText(size, kEncodingUTF8);
        if (out.IsEmpty()) return nullptr;
        uint8_t* w = out.WritableByte(0);
        previous = ' ';
        for (const uint8_t* q = p; q < end;) {
            uint32_t cp = Utf8Next(q, end);
            w += Utf8Put(map(cp, StartsWord(previous)), w);
            previous = cp;
        }
        return out.Release();
    }
    StringHandle out = NewText(h.Length(), h.Encoding());
    if (out.IsEmpty()) return nullptr;
    uint8_t* w = out.WritableByte(0);
    std::memcpy(w, p, size_t(h.Length()));
    if (h.Encoding() == kEncodingUTF16) {
        uint32_t previous = ' ';
        for (int32_t i = 0; i < h.Length() / 2; ++i) {
            uint16_t u = Unit(w, i), m = uint16_t(map(u, StartsWord(previous)));
            w[2 * i] = uint8_t(m);
            w[2 * i + 1] = uint8_t(m >> 8);
            previous = u;
        }
        return out.Release();
    }
    // CharWalker selects this encoding's tables, so double-byte characters are recognised and left
    // as they are.
    CharWalker walk(h);
    uint32_t previous = ' ';
    for (int32_t at = 0; at < h.Length();) {
        int32_t next = walk.Next(at);
        if (next - at == 1) {
            char c = char(w[at]);
            if (StartsWord(previous)) CharUpperBuffA(&c, 1);
            else CharLowerBuffA(&c, 1);
            // previous is the source byte, so each word test looks at the text before it was
            // changed.
            previous = p[at];
            w[at] = uint8_t(c);
        } else {
            previous = 0x100;  // a double-byte character is part of a word
        }
        at = next;
    }
    return out.Release();
}

extern "C" int32_t StringStrCompare(StringValue* a, StringValue* b, int32_t mode) {
    StringHandle x = StringHandle::Borrow(a), y = StringHandle::Borrow(b);
    // Mode 0 compares bytes.
    if (mode == 0) return StringCompareBinary(x, y);
    // The same record, including two nulls, compares equal. A null string sorts before any other.
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    uint32_t common = StringCommonEncoding(x, y);
    auto sign = [](int64_t d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
    // Unicode text is compared by code point or unit. When one string is a prefix of the other,
    // the shorter sorts first through the sign of the bytes left over.
    if (common == kEncodingUTF8 || common == kEncodingUTF16) {
        const uint8_t *pa = BytesOf(x), *pb = BytesOf(y);
        const uint8_t *ea = pa + x.Length(), *eb = pb + y.Length();
        while (pa < ea && pb < eb) {
            uint32_t ca, cb;
            if (common == kEncodingUTF8) {
                ca = Utf8Next(pa, ea);
                cb = Utf8Next(pb, eb);
            } else {
                ca = Unit(pa, 0), cb = Unit(pb, 0);
                pa += 2, pb += 2;
            }
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        return sign(int64_t(ea - pa) - (eb - pb));
    }
    // Other encodings use the user locale's collation.
    int r = CompareStringA(LOCALE_USER_DEFAULT, 0, x.Text(), x.Length(), y.Text(), y.Length());
    if (r == CSTR_LESS_THAN) return -1;
    if (r == CSTR_GREATER_THAN) return 1;
    // A failed comparison falls back to bytes. Strings the locale finds equal are ordered by
    // length.
    if (r == 0) return StringCompareBinary(x, y);
    return sign(int64_t(x.Length()) - y.Length());
}

extern "C" StringValue* SystemGetCommandLine() {
    if (IsWindowsNT()) {
        StringHandle wide;
        // On NT the wide command line is converted to UTF-8. A null line gives 0 units.
        const wchar_t* line = GetCommandLineW();
        int32_t units = line ? int32_t(wcslen(line)) : 0;
        wide = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(line), units));
        return wide.ToUtf8().Release();
    }
    // Otherwise the byte command line is tagged with the system encoding.
    return StringMakeC(GetCommandLineA(), SystemEncoding());
}

// ---- EndOfLine -----------------------------------------------------------------

namespace {
// Made on first use and kept for the process.
StringValue* Constant(StringValue*& slot, const char* text) {
    // Shares gTablesLock, so each slot is made exactly once. Every call returns a further
    // reference for the caller, and the slot keeps its own.
    std::lock_guard<std::mutex> lock(gTablesLock);
    if (!slot) slot = StringMakeC(text, kEncodingASCII);
    return StringRetain(slot);
}
StringValue* gMac = nullptr;
StringValue* gWin = nullptr;
StringValue* gUnix = nullptr;
StringValue* gPlatform = nullptr;
// Adopt takes over the reference Constant returns, so the handle releases it when it goes out of
// scope.
StringHandle PlatformEndOfLine() { return StringHandle::Adopt(Constant(gPlatform, "\r\n")); }
}  // namespace

extern "C" StringValue* getMacEndOfLine(ObjectHeader*) { return Constant(gMac, "\r"); }
extern "C" StringValue* getWin32EndOfLine(ObjectHeader*) { return Constant(gWin, "\r\n"); }
extern "C" StringValue* getUNIXEndOfLine(ObjectHeader*) { return Constant(gUnix, "\n"); }
extern "C" StringValue* RuntimeEndOfLine(ObjectHeader*) { return PlatformEndOfLine().Release(); }

extern "C" StringValue* RuntimeEndOfLineAdd(ObjectHeader*, StringValue* s) {
    // The line ending goes before s.
    return StringConcat(PlatformEndOfLine(), StringHandle::Borrow(s)).Release();
}

extern "C" StringValue* RuntimeEndOfLineAddRight(ObjectHeader*, StringValue* s) {
    // The line ending goes after s.
    return StringConcat(StringHandle::Borrow(s), PlatformEndOfLine()).Release();
}

extern "C" int32_t RuntimeEndOfLineCompare(ObjectHeader*, StringValue* s) {
    // Binary comparison, so only the exact bytes "\r\n" compare equal.
    return StringCompareBinary(PlatformEndOfLine(), StringHandle::Borrow(s));
}
