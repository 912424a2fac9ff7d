// A count of the writes through the generic field setters (and the shape
// setters of graphics). What the runtime derives from object fields and
// keeps (the shape renderer's boxes of a group's members) is valid while the
// count stays as it was when it was derived.
#pragma once

#include <cstdint>

extern uint64_t gFieldWrites;  // 64 bits: a count kept with something derived never comes round again

inline void NoteFieldWrite() { ++gFieldWrites; }
inline uint64_t FieldWriteCount() { return gFieldWrites; }
// For a caller that wrote fields and put every one back bit for bit: what
// was derived before those writes holds again.
inline void FieldWritesUndone(uint64_t before) { gFieldWrites = before; }
