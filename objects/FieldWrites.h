// A count of the writes, through the generic field setters and the shape
// setters of graphics, to objects whose fields something derived is kept
// from (the shape renderer's boxes of a group's members): such objects carry
// kFieldsWatched in their header's reserved word. What was derived is valid
// while the count stays as it was when it was derived; writes to other
// objects (shapes being made, controls) leave it valid.
#pragma once

#include <cstdint>

#include "orvane/abi.h"

extern uint64_t gFieldWrites;  // 64 bits: a count kept with something derived never comes round again

constexpr uint32_t kFieldsWatched = 1;  // ObjectAttachments.h takes the next bit

inline void WatchFields(ObjectHeader* o) {
    if (o) o->reserved |= kFieldsWatched;
}
inline void NoteFieldWrite(const ObjectHeader* o) {
    if (o && (o->reserved & kFieldsWatched) != 0) ++gFieldWrites;
}
inline uint64_t FieldWriteCount() { return gFieldWrites; }
// For a caller that wrote fields and put every one back bit for bit: what
// was derived before those writes holds again.
inline void FieldWritesUndone(uint64_t before) { gFieldWrites = before; }
