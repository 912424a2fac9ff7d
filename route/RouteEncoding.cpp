/*
 * Tells which encoding a route file's bytes are in and turns them into UTF-8, either as a list of
 * lines or as one text. EncodingOfBytes checks the byte order marks first and falls back on the
 * UTF-8 scan of IsUtf8Text. LinesOfBytes switches on its answer, drops the mark and hands the
 * UTF-8 bytes to SplitLines, while TextOfBytes takes the encoding from its caller. UTF-16 goes
 * through FromUtf16 and Shift_JIS through the converter that ShiftJisToUtf8 makes. ReadRouteLines
 * chains ReadFileBytes and LinesOfBytes.
 */
#include "route/RouteEncoding.h"


namespace route {

namespace {

bool StartsWith(const TextView& v, uint8_t a, uint8_t b) { return v.Length() >= 2 && v[0] == a && v[1] == b; }

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF) and hold a byte of 0x80 or more.
bool IsUtf8Text(const TextView& v) {
    // Stays false for bytes that are all below 0x80, so plain ASCII is not UTF-8 by this test and
    // EncodingOfBytes calls it Shift_JIS; IsUtf8Bytes accepts ASCII on its own.
    bool wide = false;
    for (int32_t i = 0; i < v.Length();) {
        const uint8_t c = v[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        wide = true;
        int32_t n;
        uint32_t cp;
        // n counts the continuation bytes and cp starts with the lead byte's payload bits; the
        // leads C0, C1 and F5 to FF and a stray continuation byte fail. For E3 81 82: n is 2 and
        // cp is 3, then 0xC1, then 0x3042.
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return false;
        for (int32_t k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the bytes fails like a bad continuation byte.
            if (i + k >= v.Length() || (v[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (v[i + k] & 0x3F);
        }
        // Leads C2 to DF already keep two-byte forms at 0x80 or more; three-byte values below
        // 0x800 and four-byte values below 0x10000 are overlong, an F4 lead can still pass
        // 0x10FFFF, and only three-byte forms reach D800 to DFFF.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return wide;
}

// Calls add(line) for every line of the bytes, as the text stream splits
// them: each CR LF, CR or LF ends a line; what follows the last one is a
// line when it is not empty; no bytes at all are one empty line.
template <class Add>
void SplitLines(const TextView& text, Add add) {
    int32_t start = 0;
    while (start < text.Length()) {
        int32_t end = start;
        while (end < text.Length() && text[end] != '\r' && text[end] != '\n') ++end;
        add(text.Sub(start, end - start));
        // CR LF ends one line, not two, because end steps onto the LF. "a\r\nb" gives "a" and "b";
        // "a\n" gives only "a", as nothing follows the LF.
        if (end < text.Length() && text[end] == '\r' && end + 1 < text.Length() && text[end + 1] == '\n') ++end;
        start = end + 1;
        if (end >= text.Length()) break;
    }
    // The loop never runs on no bytes, so an empty file still yields one empty line.
    if (text.IsEmpty()) add(text);
}

// UTF-16 units (little endian, a last odd byte left out) as UTF-8.
Text FromUtf16(const uint8_t* bytes, int32_t count, bool bigEndian) {
    // An odd last byte is dropped: 7 bytes give 3 units.
    count &= ~1;
    if (count <= 0) return Text();
    orvane::Memory<uint8_t> little(count);
    if (!little) return Text();
    // Each unit is laid down little endian, with the pair swapped for big-endian input, before the
    // copy is read as kEncodingUTF16.
    for (int32_t i = 0; i < count; i += 2) {
        little[i] = bigEndian ? bytes[i + 1] : bytes[i];
        little[i + 1] = bigEndian ? bytes[i] : bytes[i + 1];
    }
    const Text wide = Text::Adopt(StringFromBytes(little.Get(), count, kEncodingUTF16));
    Object utf8 = orvane::Utf8Encoding();
    return Text::Adopt(StringConvertEncoding(wide.Get(), utf8.Get()));
}

}  // namespace

Object ShiftJisToUtf8() {
    Object from = Object::Adopt(getTextEncoding(orvane::kShiftJisBase, 0, 0));
    Object to = orvane::Utf8Encoding();
    return Object::Adopt(getTextConverter(from.Get(), to.Get()));
}

RouteEncoding EncodingOfBytes(const TextView& bytes) {
    if (bytes.Length() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return RouteEncoding::kUtf8;
    if (StartsWith(bytes, 0xFF, 0xFE)) return RouteEncoding::kUtf16Little;
    if (StartsWith(bytes, 0xFE, 0xFF)) return RouteEncoding::kUtf16Big;
    return IsUtf8Text(bytes) ? RouteEncoding::kUtf8 : RouteEncoding::kShiftJis;
}

void LinesOfBytes(const TextView& bytes, orvane::TextList* lines) {
    auto keep = [&](const TextView& line) {
        const Text text = line.ToText();
        lines->Add(text.Get());
        RuntimeBackgroundTask();
    };
    switch (EncodingOfBytes(bytes)) {
    case RouteEncoding::kUtf8: {
        const bool mark = bytes.Length() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
        const TextView text(bytes.Bytes() + (mark ? 3 : 0), bytes.Length() - (mark ? 3 : 0), kEncodingUTF8);
        SplitLines(text, keep);
        return;
    }
    case RouteEncoding::kUtf16Little:
    case RouteEncoding::kUtf16Big: {
        // Both UTF-16 answers come only from a two-byte mark, so the mark is skipped, and asking
        // again tells which byte order it was.
        const bool big = EncodingOfBytes(bytes) == RouteEncoding::kUtf16Big;
        const Text utf8 = FromUtf16(bytes.Bytes() + 2, bytes.Length() - 2, big);
        SplitLines(TextView(utf8.Bytes(), utf8.Length(), kEncodingUTF8), keep);
        return;
    }
    case RouteEncoding::kShiftJis: {
        Object converter = ShiftJisToUtf8();
        SplitLines(bytes, [&](const TextView& line) {
            const Text raw = line.ToText();
            const Text text = Text::Adopt(textConverterConvert(converter.Get(), raw.Get()));
            lines->Add(text.Get());
            RuntimeBackgroundTask();
        });
        return;
    }
    }
}

Text TextOfBytes(const TextView& bytes, RouteEncoding encoding) {
    switch (encoding) {
    case RouteEncoding::kUtf8: {
        const bool mark = bytes.Length() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
        const TextView text(bytes.Bytes() + (mark ? 3 : 0), bytes.Length() - (mark ? 3 : 0), kEncodingUTF8);
        return Text::Adopt(StringFromBytes(text.Bytes(), text.Length(), text.IsAscii() ? kEncodingASCII : kEncodingUTF8));
    }
    case RouteEncoding::kUtf16Little:
    case RouteEncoding::kUtf16Big:
        return FromUtf16(bytes.Bytes() + 2, bytes.Length() - 2, encoding == RouteEncoding::kUtf16Big);
    case RouteEncoding::kShiftJis: {
        Object converter = ShiftJisToUtf8();
        const Text raw = Text::Adopt(StringFromBytes(bytes.Bytes(), bytes.Length(), kEncodingASCII));
        return Text::Adopt(textConverterConvert(converter.Get(), raw.Get()));
    }
    }
    return Text();
}

bool IsUtf8Bytes(const TextView& bytes) { return bytes.IsAscii() || IsUtf8Text(bytes); }

bool ReadFileBytes(ObjectHeader* file, Text* bytes) {
    Object stream = Object::Adopt(file ? FolderItemOpenTextFile(file) : nullptr);
    if (!stream) return false;
    *bytes = Text::Adopt(TextInputStreamReadAll(stream.Get(), nullptr));
    TextInputStreamClose(stream.Get());
    return true;
}

// An empty but readable file returns true: its lack of bytes scans as Shift_JIS and gives one
// empty line.
bool ReadRouteLines(ObjectHeader* file, orvane::TextList* lines) {
    Text all;
    if (!ReadFileBytes(file, &all)) return false;
    LinesOfBytes(TextView(all), lines);
    return true;
}

}  // namespace route
