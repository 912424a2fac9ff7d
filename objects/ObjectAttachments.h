// State a module keeps with one of its objects (a window's view of its
// route): the object's record has no room for it, so the runtime keeps the
// data beside the object and hands it back to the module's release routine
// when the object goes. Objects with attached data carry kObjectAttached in
// their header's reserved word, so that objects without any cost nothing.
#pragma once

#include "orvane/abi.h"

constexpr uint32_t kObjectAttached = 2;  // beside FieldWrites.h's kFieldsWatched

// Called by the object core as the object's last reference goes, before its
// finalizers run: the attached data is released.
void ReleaseObjectAttachment(ObjectHeader* object);

extern "C" {
// data kept with the object; release(data) is called once, when the object
// goes or when other data takes its place (nil data detaches; data given to
// nil or to an object whose finalizers run goes back at once). One
// attachment per object.
void RuntimeObjectAttach(ObjectHeader* object, void* data, void* release);
// The data attached to the object, or nil.
void* RuntimeObjectAttached(ObjectHeader* object);
}
