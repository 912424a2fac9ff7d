// The encoding a route file is written in, told from its bytes, and its
// lines as the analysis reads them: a UTF-8 byte order mark makes UTF-8,
// FF FE and FE FF UTF-16 (little and big endian); without a mark, text that
// is valid UTF-8 with a byte of 0x80 or more is UTF-8; anything else is
// Shift_JIS, converted line by line as the route files were always read.
#pragma once

#include "route/RouteText.h"

namespace route {

enum class RouteEncoding : int32_t { kShiftJis, kUtf8, kUtf16Little, kUtf16Big };

// The encoding of the file's bytes (from the start of the file).
RouteEncoding EncodingOfBytes(const TextView& bytes);

// The lines of the bytes in UTF-8 (CR LF, CR and LF each end a line; an
// empty file is one empty line), as a text stream reads lines.
void LinesOfBytes(const TextView& bytes, orvane::TextList* lines);

// The whole text of the bytes in UTF-8 (a byte order mark left out), read
// in the given encoding.
Text TextOfBytes(const TextView& bytes, RouteEncoding encoding);
// Whether the bytes are well-formed UTF-8 (plain ASCII is).
bool IsUtf8Bytes(const TextView& bytes);

// The converter from Shift_JIS to UTF-8, one reference.
Object ShiftJisToUtf8();

// The bytes of a file (a FolderItem); false when it cannot be opened.
bool ReadFileBytes(ObjectHeader* file, Text* bytes);
// The lines of a route file (a FolderItem); false when it cannot be opened.
bool ReadRouteLines(ObjectHeader* file, orvane::TextList* lines);

}  // namespace route
