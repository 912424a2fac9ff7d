// Number text: StringStr, StringVal, the pattern formatter and the locale forms.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orvane/exports.h"
#include "strings/MemoryPool.h"
#include "strings/string.h"

namespace {
// NumberText prints kDigits minus the count of integer digits as decimals in fixed form. In
// exponent form it prints kDigits - 1 decimals after one leading digit. So 123.456 gets 4 decimals
// ("123.4560" before trimming), and 1234567.0 prints as 1.234567e+6.
constexpr int kDigits = 7;  // significant digits of StringStr

// Builds a string record from the bytes of text and tags it with encoding; the entry points below
// hand the result out with Release.
StringHandle MakeText(const std::string& text, uint32_t encoding) {
    StringHandle h = StringHandle::Adopt(StringMake(text.data(), int32_t(text.size())));
    h.SetEncoding(encoding);
    return h;
}

// The C conversion of x with a format built from template, e.g. "%%.%df".
std::string Convert(const char* templ, int decimals, double x) {
    char format[16], text[64];
    std::snprintf(format, sizeof format, templ, decimals);
    // snprintf returns the length the whole conversion needs even when text is too small, and the
    // sizing below relies on that; a negative result is a failure and gives empty text.
    int n = std::snprintf(text, sizeof text, format, x);
    if (n < 0) return std::string();
    if (size_t(n) < sizeof text) return std::string(text, size_t(n));
    // Large fixed-point values or many decimals: size exactly and convert again.
    std::string out(size_t(n) + 1, '\0');
    // The buffer has one byte more than n for the terminating NUL, which resize then drops.
    // FormatSection reaches this with %f on large values: 1e100 needs over 100 characters.
    std::snprintf(&out[0], out.size(), format, x);
    out.resize(size_t(n));
    return out;
}

// "e+0" loses its 0: 1.5e+05 becomes 1.5e+5; e+10 and e-05 stay.
void DropExponentZero(std::string& d) {
    // Only the first "e+0" is changed and only one zero goes, so "1.5e+00" becomes "1.5e+0".
    // Negative exponents keep their zero.
    size_t at = d.find("e+0");
    if (at != std::string::npos) d.erase(at + 2, 1);
}

// Leading blanks go; a minus sign in front of nothing but zeros goes.
void CleanSign(std::string& d) {
    // Blanks and tabs are removed only when the text starts with a blank; a text of nothing but
    // blanks becomes empty.
    if (!d.empty() && d[0] == ' ') {
        size_t n = d.find_first_not_of(" \t");
        d.erase(0, n == std::string::npos ? d.size() : n);
    }
    // The sign goes when everything after it is zeros and dots. -0.0004 converted with two
    // decimals gives "-0.00" and becomes "0.00", while "-0.5" keeps its sign.
    if (d.size() > 1 && d[0] == '-' && d.find_first_not_of("0.", 1) == std::string::npos)
        d.erase(0, 1);
}

std::string NumberText(double x) {
    // Negative zero compares equal to zero, so this stores +0 and %f cannot print "-0".
    if (x == 0) x = 0;  // -0 becomes +0
    double a = std::fabs(x);
    // Both ends are inclusive: 1e6 prints as 1000000 and 1e-5 as 0.00001.
    bool fixed = (a >= 1e-5 && a <= 1e6) || a == 0;
    std::string d;
    int decimals = 0;
    if (fixed) {
        int k = 0;
        // k counts integer digits by dividing down: 123.456 gives k 3, and any value below 1 gives
        // k 0. So 0.5 gets 7 decimals, "0.5000000", trimmed to "0.5". Small values lose digits
        // this way: 0.0000123456 prints as 0.0000123.
        for (double v = a; v >= 1; v /= 10) ++k;
        decimals = kDigits - k;
        d = Convert("%%.%df", decimals, x);
    } else {
        // Exponent form keeps all six decimals, trailing zeros included: 2e7 gives "2.000000e+7".
        d = Convert("%%.%de", kDigits - 1, x);
        DropExponentZero(d);
    }
    CleanSign(d);
    // Trimming happens only when a point was printed. With 0 decimals, as for 1000000, stripping
    // zeros would eat integer digits.
    if (fixed && decimals > 0) {
        while (!d.empty() && d.back() == '0') d.pop_back();
        if (!d.empty() && d.back() == '.') d.pop_back();
    }
    return d;
}

// The user's decimal and thousands separators (at most three characters
// each). Asking the system costs more than formatting a number (Wine reads
// the user's settings each time), so they are kept until the settings change.
struct Separators {
    char decimal[4];
    char thousands[4];
};
// Guards the three values below; it is held only while copying, never across the system call.
SpinLock gSeparatorsLock;
Separators gSeparators;
bool gSeparatorsKnown = false;
// Counts calls to NumberSeparatorsChanged. CurrentSeparators stores its reading only when this
// count did not move while it read.
uint32_t gSeparatorsChanges = 0;  // what was read before a change is not kept

void ReadSeparator(LCTYPE what, const char* fallback, char (&out)[4]) {
    // GetLocaleInfoA returns 0 on failure, for instance when the separator does not fit in four
    // bytes, and then the fallback is used.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, what, out, sizeof out) <= 0) std::strcpy(out, fallback);
}

// The system is asked outside the lock, which holds only the copy.
Separators CurrentSeparators() {
    // Returns the cached copy when known. Otherwise it reads both separators with no lock held and
    // stores them only if no change notice came in between, so an old reading cannot undo a fresh
    // invalidation. The reading is returned either way.
    uint32_t changes;
    {
        SpinLockHold hold(gSeparatorsLock);
        if (gSeparatorsKnown) return gSeparators;
        changes = gSeparatorsChanges;
    }
    Separators read;
    ReadSeparator(LOCALE_SDECIMAL, ".", read.decimal);
    ReadSeparator(LOCALE_STHOUSAND, ",", read.thousands);
    // A new hold: the first one ended with its block, so the lock is not taken twice.
    SpinLockHold hold(gSeparatorsLock);
    if (changes == gSeparatorsChanges) {
        gSeparators = read;
        gSeparatorsKnown = true;
    }
    return read;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern would match at every position and never advance.
    if (from.empty()) return;
    // The search resumes after the inserted text, so a replacement that contains from is not
    // matched again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Reads "&h", "&o" and "&b" texts as 32-bit hexadecimal, octal and binary integers. Any other
// letter after "&" reads 0, and every other text goes to strtod.
double ReadNumber(const char* p, int32_t n) {
    if (n >= 2 && p[0] == '&') {
        int radix = 0;
        switch (p[1]) {
        case 'h': case 'H': radix = 16; break;
        case 'o': case 'O': radix = 8; break;
        case 'b': case 'B': radix = 2; break;
        default: return 0;
        }
        uint32_t value = 0;  // wraps like the signed 32-bit accumulator
        for (int32_t i = 2; i < n; ++i) {
            char c = p[i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (radix == 16 && c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
            else if (radix == 16 && c >= 'a' && c <= 'z') digit = c - 'a' + 10;
            // A digit outside the radix is passed over and reading goes on: "&b1021" reads 1, 0
            // and 1 and gives 5.
            if (digit < 0 || (radix != 16 && digit >= radix)) continue;  // skipped, not a stop
            value = value * uint32_t(radix) + uint32_t(digit);
        }
        // The unsigned sum is read as signed, so "&hFFFFFFFF" gives -1.
        return double(int32_t(value));
    }
    // The record's text ends in a NUL; the C locale reads the full stop.
    return std::strtod(p, nullptr);
}

// ---- Pattern formatting ----------------------------------------------------------

const uint8_t* kScientific = reinterpret_cast<const uint8_t*>("SCIENTIFIC");

// Compares exactly ten bytes, each mapped through kRomanUpper, with the upper-case word. So
// "scientific" matches, and longer or shorter patterns never do.
bool IsScientific(const std::string& pattern) {
    if (pattern.size() != 10) return false;
    for (size_t i = 0; i < 10; ++i)
        if (kRomanUpper[uint8_t(pattern[i])] != kScientific[i]) return false;
    return true;
}

// Bytes of the character at i: a whole UTF-8 sequence in UTF-8 text.
size_t CharLength(const std::string& s, size_t i, bool utf8) {
    if (!utf8) return 1;
    uint8_t b = uint8_t(s[i]);
    // Lead bytes below 0xC0 count 1, 0xC0 to 0xDF count 2, 0xE0 to 0xEF count 3 and the rest 4. A
    // sequence cut off by the end of the text is clipped to what remains.
    size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return i + n <= s.size() ? n : s.size() - i;
}

// Formats one pattern section in two passes. The first pass counts digit places and notes
// grouping, percent and exponent, and the absolute value is converted with as many decimals as
// fraction places. The second pass walks the pattern again and emits digits, separators, signs and
// escapes. A sign appears only where the section has "+" or "-".
std::string FormatSection(double x, const std::string& section, bool utf8) {
    bool negative = x < 0;
    if (negative) x = -x;

    int32_t integerPlaces = 0, fractionPlaces = 0;
    bool grouping = false, percent = false, exponent = false, inFraction = false;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '#' || c == '0') {
            // Places after E or e belong to the exponent and are not counted, and a backslash
            // above hides the next character from every count.
            if (exponent) continue;
            (inFraction ? fractionPlaces : integerPlaces) += 1;
        } else if (c == '.') {
            inFraction = true;
        } else if (c == ',') {
            grouping = true;
        } else if (c == '%') {
            percent = true;
        } else if (c == 'E' || c == 'e') {
            exponent = true;
        }
    }
    // Scaling comes before conversion, so 0.125 under "0.0%" converts 12.5.
    if (percent) x *= 100;

    std::string d;
    if (exponent) {
        d = Convert("%%.%de", fractionPlaces, x);
        DropExponentZero(d);
    } else {
        d = Convert("%%.%df", fractionPlaces, x);
    }
    CleanSign(d);
    d.erase(0, d.find_first_not_of(' ') == std::string::npos ? d.size() : d.find_first_not_of(' '));

    size_t ePos = d.find('e');
    // Trailing fraction zeros are removed so that "#" places print nothing there, while "0" places
    // pad with '0' in the second pass. The dot stops the trimming, so "100.00" becomes "100.". In
    // exponent form the zeros before 'e' go instead: "1.50e+5" becomes "1.5e+5".
    if (fractionPlaces > 0) {
        if (!exponent || ePos == std::string::npos) {
            while (!d.empty() && d.back() == '0') d.pop_back();
        } else {
            size_t from = ePos;
            while (from > 0 && d[from - 1] == '0') --from;
            d.erase(from, ePos - from);
        }
        ePos = d.find('e');
    }
    bool exponentMode = ePos != std::string::npos;
    // e ends the digits before any exponent, and p is the count of integer digits: "1234.5" gives
    // e 6 and p 4, and "42" gives 2 for both.
    int32_t e = exponentMode ? int32_t(ePos) : int32_t(d.size());
    size_t dot = d.find('.');
    int32_t p = dot == std::string::npos || int32_t(dot) > e ? e : int32_t(dot);
    std::string expText = exponentMode ? d.substr(ePos + 1) : std::string();

    // Read on every call, so a locale change takes effect once NumberSeparatorsChanged has run.
    const Separators separators = CurrentSeparators();
    const std::string decimal = separators.decimal, thousands = separators.thousands;
    std::string out, pending;
    bool fraction = false, anyDigit = false, exponentDone = false;
    // k counts the places seen so far in the current part; the first '.' resets it for the
    // fraction.
    int32_t k = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        switch (c) {
        case '#':
        case '0': {
            pending.clear();
            int32_t q;
            if (!fraction) {
                // For "1234567" under "#,##0" there are 7 digits and 4 places. The first place
                // writes 4 digits, with a separator wherever the remaining count is a multiple of
                // 3, giving "1,234". The next three places add ",567".
                if (k == 0 && integerPlaces < p) {
                    // More integer digits than places: the first place takes the excess.
                    if (!exponentDone) {
                        int32_t lead = p - integerPlaces + 1;
                        for (int32_t j = 0; j < lead; ++j) {
                            if (j > 0 && grouping && (p - j) % 3 == 0) out += thousands;
                            out += d[size_t(j)];
                        }
                        anyDigit = true;
                    }
                    ++k;
                    break;
                }
                // q indexes d counting back from the last integer digit. "5" (p 1) under "000"
                // gives q -2, -1 and 0: two '0' pads and then the 5, making "005". A '#' place out
                // of range prints nothing.
                q = p - (integerPlaces - k);
                // The separator waits in pending and is written only if this place writes
                // something, never before the first digit.
                if (grouping && anyDigit && (p - q) % 3 == 0) pending = thousands;
            } else {
                q = p + k + 1;
            }
            // Digit places after the exponent print nothing.
            if (!exponentDone) {
                if (q >= 0 && q < e) {
                    out += pending;
                    out += d[size_t(q)];
                    anyDigit = true;
                } else if (c == '0') {
                    out += pending;
                    out += '0';
                    anyDigit = true;
                }
            }
            ++k;
            break;
        }
        case '.':
            // Only the first point writes the decimal separator, even when no fraction place
            // follows.
            if (!fraction) {
                out += decimal;
                fraction = true;
                k = 0;
            }
            break;
        case '%':
        case '(':
        case ')':
            out += c;
            break;
        case '+':
            // '+' shows '-' for negatives, '+' for positive values and nothing for zero; '-' shows
            // only the minus.
            if (negative) out += '-';
            else if (x != 0) out += '+';
            break;
        case '-':
            if (negative) out += '-';
            break;
        case 'E':
        case 'e':
            // E is written only when the number was converted in exponent form.
            if (!exponentMode) break;
            out += c;
            // "E+" always shows the exponent's sign and "E-" drops a '+'; the sign character in
            // the pattern is consumed. For 150000 under "0.00E+", the conversion trims to "1.5e+5"
            // and the output is "1.50E+5".
            if (i + 1 < section.size() && section[i + 1] == '+') {
                if (expText.empty() || (expText[0] != '+' && expText[0] != '-')) out += '+';
                out += expText;
                ++i;
            } else if (i + 1 < section.size() && section[i + 1] == '-') {
                out += !expText.empty() && expText[0] == '+' ? expText.substr(1) : expText;
                ++i;
            } else {
                out += expText;
            }
            exponentDone = true;
            break;
        // The escaped character is copied as is, as a whole UTF-8 sequence when the pattern is
        // UTF-8, so "\é" copies both bytes of é.
        case '\\':
            if (i + 1 < section.size()) {
                size_t n = CharLength(section, i + 1, utf8);
                out.append(section, i + 1, n);
                i += n;
            }
            break;
        // Any other pattern character, letters and spaces included, prints nothing.
        default:
            break;
        }
    }
    return out;
}
}  // namespace

// Clears the cache and bumps the count, so the next CurrentSeparators reads again and a reading
// taken before this call is not stored.
void NumberSeparatorsChanged() {
    SpinLockHold hold(gSeparatorsLock);
    gSeparatorsKnown = false;
    ++gSeparatorsChanges;
}

// The point is always '.', whatever the locale, and the result is tagged ASCII.
extern "C" StringValue* StringStr(double x) {
    return MakeText(NumberText(x), kEncodingASCII).Release();
}

// A null string reads 0. Texts tagged with 0x100 set but not UTF-8 are read through their UTF-8
// form; others are read from their bytes as they stand.
extern "C" double StringVal(StringValue* s) {
    if (!s) return 0;
    StringHandle h = StringHandle::Borrow(s);
    if ((h.Encoding() & 0x100u) && h.Encoding() != kEncodingUTF8) {
        // UTF-16 and unknown-tagged text are read in their UTF-8 form, which the
        // string converter start-up installs makes; text that gives none reads 0.
        h = h.ToUtf8();
        if (h.IsEmpty()) return 0;
    }
    return ReadNumber(h.Text(), h.Length());
}

// A null pattern gives null. The word SCIENTIFIC, in any case, is replaced by an exponent pattern.
extern "C" StringValue* StringFormat(double x, StringValue* pattern) {
    if (!pattern) return nullptr;
    StringHandle hp = StringHandle::Borrow(pattern);
    std::string text(hp.Text(), size_t(hp.Length()));
    if (IsScientific(text)) text = "-#.000000E+";
    // Sections split at ";" unless escaped.
    std::string sections[3];
    int count = 0;
    // Splits into at most three sections at unescaped ';'. Escapes keep their backslash for
    // FormatSection. A ';' after the second one stays in the last section, where FormatSection
    // drops it.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            sections[count] += text.substr(i, 2);
            ++i;
        } else if (text[i] == ';' && count < 2) {
            ++count;
        } else {
            sections[count] += text[i];
        }
    }
    const std::string* section = &sections[0];
    // Negatives take the second section and zero the third when present; otherwise the first
    // serves. The value keeps its sign, so "#;(#)" with -5 gives "(5)", "#;-#" gives "-5", and "#"
    // alone gives "5".
    if (x < 0 && count >= 1) section = &sections[1];
    if (x == 0 && count >= 2) section = &sections[2];
    std::string out = FormatSection(x, *section, hp.Encoding() == kEncodingUTF8);
    return MakeText(out, hp.Encoding()).Release();
}

extern "C" StringValue* runCStr(double x) {
    // The point in NumberText's output becomes the user's decimal separator: "1.5" becomes "1,5"
    // where that separator is ','. This includes mantissas in exponent form.
    std::string text = NumberText(x);
    ReplaceAll(text, ".", CurrentSeparators().decimal);
    return MakeText(text, kEncodingASCII).Release();
}

extern "C" double runCDbl(StringValue* s) {
    if (!s) return 0;
    StringHandle h = StringHandle::Borrow(s);
    std::string text(h.Text(), size_t(h.Length()));
    // Thousands separators are removed before the decimal one becomes '.'. With ',' as decimal and
    // '.' as thousands, "1.234,5" reads 1234.5; the other order would remove the new point too.
    const Separators separators = CurrentSeparators();
    const std::string decimal = separators.decimal;
    ReplaceAll(text, separators.thousands, "");
    if (decimal != ".") ReplaceAll(text, decimal, ".");
    return ReadNumber(text.c_str(), int32_t(text.size()));
}
