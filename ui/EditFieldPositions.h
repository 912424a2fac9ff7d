// EditField's lines, characters and scroll: the first line shown, the
// scroll to the left, the line of a character, the first character of a
// line, and the character or insertion point at a point.
#pragma once

#include <cstdint>

#include "orvane/abi.h"

// Method routines of the class rows.
extern "C" {
int32_t editScrollPosition(ObjectHeader* edit) noexcept;
int32_t editScrollPositionX(ObjectHeader* edit) noexcept;
int32_t editLineNumAtCharPos(ObjectHeader* edit, int32_t position) noexcept;
int32_t editCharPosAtLineNum(ObjectHeader* edit, int32_t line) noexcept;
int32_t editCharPosAtXY(ObjectHeader* edit, int32_t x, int32_t y) noexcept;
int32_t editInsertionPosAtXY(ObjectHeader* edit, int32_t x, int32_t y) noexcept;
}
