// The general classes Collection and ObjectCursor.
//
// A Collection keeps objects in the order they were added, each with an
// optional key. Keys compare without regard to letter case, as the runtime's
// string map compares them; the empty key means "no key". Adding under a key
// that is present replaces that entry's value in place. Positions are
// 1-based: Item(1) is the first entry. A position outside 1..Count raises
// OutOfBoundsException; a key that is not there gives nil (Item) or nothing
// (Remove). The collection holds one reference to each value and each key.
//
// An ObjectCursor walks a collection by position: made with its constructor
// on a collection, it stands on the first entry; MoveNext goes on; EOF is
// true once it stands past the last entry. It reads the collection as it is
// now, so entries removed before its position shift what it sees next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvane/abi.h"

struct ObjectDefinition;
struct CollectionItems;

struct CollectionObject {
    ObjectHeader header;
    CollectionItems* items;  // nil until the first Add
};
static_assert(offsetof(CollectionObject, items) == 28, "Collection.items");
static_assert(sizeof(CollectionObject) == 32, "Collection instance size");

struct ObjectCursorObject {
    ObjectHeader header;
    ObjectHeader* collection;  // the Collection walked, one reference; nil before the constructor
    int32_t position;          // 1-based position of the current entry
};
static_assert(offsetof(ObjectCursorObject, collection) == 28, "ObjectCursor.collection");
static_assert(offsetof(ObjectCursorObject, position) == 32, "ObjectCursor.position");
static_assert(sizeof(ObjectCursorObject) == 36, "ObjectCursor instance size");

ObjectDefinition* CollectionDefinition();
ObjectDefinition* ObjectCursorDefinition();

// The entry points of the rows. A nil receiver raises NilObjectException and
// an object of another class IllegalCastException; results are then nil, 0
// or false.
extern "C" {
void __cdecl collectionAdd(ObjectHeader* c, ObjectHeader* value, StringValue* key);
ObjectHeader* __cdecl collectionItemAt(ObjectHeader* c, int32_t position);
ObjectHeader* __cdecl collectionItemKeyed(ObjectHeader* c, StringValue* key);
StringValue* __cdecl collectionKeyAt(ObjectHeader* c, int32_t position);
int32_t __cdecl collectionHasKey(ObjectHeader* c, StringValue* key);
void __cdecl collectionRemoveAt(ObjectHeader* c, int32_t position);
void __cdecl collectionRemoveKeyed(ObjectHeader* c, StringValue* key);
void __cdecl collectionClear(ObjectHeader* c);
int32_t __cdecl collectionCountGetter(ObjectHeader* c, int32_t parameter);

void __cdecl objectCursorConstructor(ObjectHeader* cursor, ObjectHeader* collection);
int32_t __cdecl objectCursorMoveNext(ObjectHeader* cursor);
void __cdecl objectCursorReset(ObjectHeader* cursor);
ObjectHeader* __cdecl objectCursorValueGetter(ObjectHeader* cursor, int32_t parameter);
StringValue* __cdecl objectCursorKeyGetter(ObjectHeader* cursor, int32_t parameter);
int32_t __cdecl objectCursorEOFGetter(ObjectHeader* cursor, int32_t parameter);
}
