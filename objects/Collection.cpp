/*
 * Implements the Collection and ObjectCursor runtime classes. A collection is a 1-based ordered
 * list of entries, each holding a value and an optional string key, with a StringMap from key to
 * entry for keyed lookup. Entries hold one reference each to their value and key; the items block
 * is created on the first Add and freed by Clear or the finalizer. A cursor holds a reference to
 * its collection and a 1-based position that is checked against the current count on every access,
 * so removals during iteration end it instead of reading out of range. The exported functions are
 * listed in method and property rows that DefineClass turns into class definitions.
 */
#include "objects/Collection.h"

#include <vector>

#include "objects/ObjectDefinition.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "objects/StringMap.h"
#include "orvane/exports.h"
#include "strings/string.h"

struct CollectionEntry {
    StringValue* key;     // one reference; nil for an entry without a key
    ObjectHeader* value;  // one reference
};

// Every keyed entry is in both order and keys; entries without a key are only in order.
struct CollectionItems {
    std::vector<CollectionEntry*> order;  // position 1 is order[0]
    StringMap keys;                       // key -> CollectionEntry*
};

namespace {

// ---- Receivers --------------------------------------------------------------------------

bool IsA(ObjectHeader* object, ObjectDefinition* definition) {
    // An undefined class makes every check false, so receivers then raise IllegalCastException.
    ClassRecord* cls = ClassOfDefinition(definition);
    return cls && RuntimeObjectIsa(object, cls);
}

// The receiver as a collection: nil raises NilObjectException, another class
// IllegalCastException.
CollectionObject* AsCollection(ObjectHeader* c) {
    if (!c) {
        RaiseNilObjectException();
        return nullptr;
    }
    if (!IsA(c, CollectionDefinition())) {
        RaiseIllegalCastException();
        return nullptr;
    }
    return reinterpret_cast<CollectionObject*>(c);
}

ObjectCursorObject* AsCursor(ObjectHeader* cursor) {
    if (!cursor) {
        RaiseNilObjectException();
        return nullptr;
    }
    if (!IsA(cursor, ObjectCursorDefinition())) {
        RaiseIllegalCastException();
        return nullptr;
    }
    return reinterpret_cast<ObjectCursorObject*>(cursor);
}

// No items, before the first Add or after Clear, counts as 0.
int32_t CountOf(const CollectionObject* c) { return c->items ? int32_t(c->items->order.size()) : 0; }

// The entry at a 1-based position; outside 1..Count raises OutOfBoundsException.
CollectionEntry* EntryAt(CollectionObject* c, int32_t position) {
    // With Count 3, positions 1 to 3 are valid; 0 or 4 raise.
    if (position < 1 || position > CountOf(c)) {
        RaiseOutOfBoundsException();
        return nullptr;
    }
    return c->items->order[size_t(position - 1)];
}

CollectionEntry* EntryKeyed(const CollectionObject* c, StringValue* key) {
    void* found = nullptr;
    // Add stores no entry under an empty key, so key-less entries are reachable only by position.
    if (!key || !c->items || !c->items->keys.Find(key, &found)) return nullptr;
    return static_cast<CollectionEntry*>(found);
}

void FreeEntry(CollectionEntry* e) {
    RuntimeUnlockObject(e->value);
    StringRelease(e->key);
    delete e;
}

void RemoveEntry(CollectionObject* c, size_t index) {
    CollectionEntry* e = c->items->order[index];
    c->items->order.erase(c->items->order.begin() + ptrdiff_t(index));
    // The key leaves the map while the entry still holds its reference, before FreeEntry releases
    // it.
    if (e->key) c->items->keys.Remove(e->key);
    FreeEntry(e);
}

void ClearItems(CollectionObject* c) {
    CollectionItems* items = c->items;
    // The items are detached before any value is unlocked, so code run by releasing a value finds
    // the collection empty rather than half freed.
    c->items = nullptr;
    if (!items) return;
    for (CollectionEntry* e : items->order) FreeEntry(e);
    delete items;
}

void __cdecl FinalizeCollection(ObjectHeader* c) { ClearItems(reinterpret_cast<CollectionObject*>(c)); }

void __cdecl FinalizeCursor(ObjectHeader* cursor) {
    auto* o = reinterpret_cast<ObjectCursorObject*>(cursor);
    // The cursor gives up its reference to the collection.
    RuntimeUnlockObject(o->collection);
    o->collection = nullptr;
}

// The entry the cursor stands on, or nil past the end (or before the constructor).
CollectionEntry* CurrentEntry(ObjectCursorObject* cursor) {
    if (!cursor->collection) return nullptr;
    auto* c = reinterpret_cast<CollectionObject*>(cursor->collection);
    // A position beyond Count, such as after removals shrank the collection, reads as past the
    // end.
    if (cursor->position < 1 || cursor->position > CountOf(c)) return nullptr;
    return c->items->order[size_t(cursor->position - 1)];
}

}  // namespace

// ---- Collection -----------------------------------------------------------------------------

extern "C" void collectionAdd(ObjectHeader* collection, ObjectHeader* value, StringValue* key) {
    CollectionObject* c = AsCollection(collection);
    if (!c) return;
    // An empty key counts as no key: each such Add appends a new entry.
    if (StringLength(key) == 0) key = nullptr;
    // A known key keeps its entry, position and key string; only the value changes, and the
    // entry's reference moves from the old value to the new.
    if (CollectionEntry* same = EntryKeyed(c, key)) {
        RuntimeLockUnlockObjects(value, same->value);
        same->value = value;
        return;
    }
    if (!c->items) c->items = new CollectionItems;
    // The new entry takes one reference to its key and one to its value.
    auto* e = new CollectionEntry{StringRetain(key), value};
    RuntimeLockObject(value);
    c->items->order.push_back(e);
    if (key) c->items->keys.Insert(key, e);
}

extern "C" ObjectHeader* collectionItemAt(ObjectHeader* collection, int32_t position) {
    CollectionObject* c = AsCollection(collection);
    CollectionEntry* e = c ? EntryAt(c, position) : nullptr;
    if (!e) return nullptr;
    // The value goes back with one more reference, which the caller owns.
    RuntimeLockObject(e->value);
    return e->value;
}

extern "C" ObjectHeader* collectionItemKeyed(ObjectHeader* collection, StringValue* key) {
    CollectionObject* c = AsCollection(collection);
    CollectionEntry* e = c ? EntryKeyed(c, key) : nullptr;
    if (!e) return nullptr;
    RuntimeLockObject(e->value);
    return e->value;
}

extern "C" StringValue* collectionKeyAt(ObjectHeader* collection, int32_t position) {
    CollectionObject* c = AsCollection(collection);
    CollectionEntry* e = c ? EntryAt(c, position) : nullptr;
    return e ? StringRetain(e->key) : nullptr;
}

extern "C" int32_t collectionHasKey(ObjectHeader* collection, StringValue* key) {
    CollectionObject* c = AsCollection(collection);
    return c && EntryKeyed(c, key) ? 1 : 0;
}

extern "C" void collectionRemoveAt(ObjectHeader* collection, int32_t position) {
    CollectionObject* c = AsCollection(collection);
    // EntryAt checks the range and raises; past that, the index is position - 1.
    if (c && EntryAt(c, position)) RemoveEntry(c, size_t(position - 1));
}

extern "C" void collectionRemoveKeyed(ObjectHeader* collection, StringValue* key) {
    CollectionObject* c = AsCollection(collection);
    CollectionEntry* e = c ? EntryKeyed(c, key) : nullptr;
    if (!e) return;
    std::vector<CollectionEntry*>& order = c->items->order;
    // Linear search for the entry's position, so keyed removal costs O(Count).
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == e) return RemoveEntry(c, i);
}

extern "C" void collectionClear(ObjectHeader* collection) {
    // Count becomes 0; the next Add creates a fresh items block.
    if (CollectionObject* c = AsCollection(collection)) ClearItems(c);
}

extern "C" int32_t collectionCountGetter(ObjectHeader* collection, int32_t) {
    CollectionObject* c = AsCollection(collection);
    return c ? CountOf(c) : 0;
}

// ---- ObjectCursor -------------------------------------------------------------------------------

extern "C" void objectCursorConstructor(ObjectHeader* cursor, ObjectHeader* collection) {
    ObjectCursorObject* o = AsCursor(cursor);
    if (!o) return;
    // A nil collection is allowed and leaves the cursor at EOF; a non-collection raises and leaves
    // the cursor unchanged.
    if (collection && !AsCollection(collection)) return;
    // Reconstructing moves the reference from the old collection to the new.
    RuntimeLockUnlockObjects(collection, o->collection);
    o->collection = collection;
    // Starts on the first entry, so Value is readable before any MoveNext.
    o->position = 1;
}

extern "C" int32_t objectCursorMoveNext(ObjectHeader* cursor) {
    ObjectCursorObject* o = AsCursor(cursor);
    // At EOF nothing moves; with Count 2, position 1 moves to 2 and returns 1, then to 3 and
    // returns 0, and later calls stay at 3.
    if (!o || !CurrentEntry(o)) return 0;
    ++o->position;
    return CurrentEntry(o) ? 1 : 0;
}

extern "C" void objectCursorReset(ObjectHeader* cursor) {
    // Resets only the position; the collection and its reference stay.
    if (ObjectCursorObject* o = AsCursor(cursor)) o->position = 1;
}

extern "C" ObjectHeader* objectCursorValueGetter(ObjectHeader* cursor, int32_t) {
    ObjectCursorObject* o = AsCursor(cursor);
    CollectionEntry* e = o ? CurrentEntry(o) : nullptr;
    if (!e) return nullptr;
    RuntimeLockObject(e->value);
    return e->value;
}

extern "C" StringValue* objectCursorKeyGetter(ObjectHeader* cursor, int32_t) {
    ObjectCursorObject* o = AsCursor(cursor);
    CollectionEntry* e = o ? CurrentEntry(o) : nullptr;
    return e ? StringRetain(e->key) : nullptr;
}

extern "C" int32_t objectCursorEOFGetter(ObjectHeader* cursor, int32_t) {
    ObjectCursorObject* o = AsCursor(cursor);
    // A failed receiver raises and returns 0, not EOF.
    return o && !CurrentEntry(o) ? 1 : 0;
}

// ---- The class rows ---------------------------------------------------------------------------------

namespace {

const ClassTypeRef kObjectType = ORVANE_CLASS_TYPE("Object");
const ClassTypeRef kCollectionType = ORVANE_CLASS_TYPE("Collection");

// METHOD(name, result type, function, parameter records, their count)
#define METHOD(name, result, function, ...) \
    {name, result, __VA_ARGS__, Fn(&function), #function, {}, nullptr, nullptr, {}, 0}
#define GETTER(name, type, function) {0, name, type, Fn(&function), #function, nullptr, nullptr, 0}

ParameterRecord kAddParams[] = {{"value", &kObjectType.header, 0, {}, {}}, {"key", &kStringType, 0, {}, {}}};
ParameterRecord kPositionParams[] = {{"index", &kIntegerType, 0, {}, {}}};
ParameterRecord kKeyParams[] = {{"key", &kStringType, 0, {}, {}}};
ParameterRecord kCollectionParams[] = {{"c", &kCollectionType.header, 0, {}, {}}};

// Item and Remove each have two rows with the same name, one taking an Integer position and one a
// String key.
MethodRow kCollectionMethods[] = {
    METHOD("Add", nullptr, collectionAdd, ORVANE_ROWS(kAddParams)),
    METHOD("Item", &kObjectType.header, collectionItemAt, ORVANE_ROWS(kPositionParams)),
    METHOD("Item", &kObjectType.header, collectionItemKeyed, ORVANE_ROWS(kKeyParams)),
    METHOD("Key", &kStringType, collectionKeyAt, ORVANE_ROWS(kPositionParams)),
    METHOD("HasKey", &kBooleanType, collectionHasKey, ORVANE_ROWS(kKeyParams)),
    METHOD("Remove", nullptr, collectionRemoveAt, ORVANE_ROWS(kPositionParams)),
    METHOD("Remove", nullptr, collectionRemoveKeyed, ORVANE_ROWS(kKeyParams)),
    METHOD("Clear", nullptr, collectionClear, nullptr, 0),
};
PropertyRow kCollectionProperties[] = {GETTER("Count", &kIntegerType, collectionCountGetter)};

MethodRow kCursorMethods[] = {
    METHOD("ObjectCursor", nullptr, objectCursorConstructor, ORVANE_ROWS(kCollectionParams)),
    METHOD("MoveNext", &kBooleanType, objectCursorMoveNext, nullptr, 0),
    METHOD("Reset", nullptr, objectCursorReset, nullptr, 0),
};
PropertyRow kCursorProperties[] = {
    GETTER("Value", &kObjectType.header, objectCursorValueGetter),
    GETTER("Key", &kStringType, objectCursorKeyGetter),
    GETTER("EOF", &kBooleanType, objectCursorEOFGetter),
};

#undef METHOD
#undef GETTER

}  // namespace

ObjectDefinition* CollectionDefinition() {
    // The function-local static defines the class once, on the first call.
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "Collection", nullptr, int32_t(sizeof(CollectionObject)), nullptr, FinalizeCollection,
        ORVANE_ROWS(kCollectionProperties), ORVANE_ROWS(kCollectionMethods), ORVANE_NO_ROWS});
    return d;
}

ObjectDefinition* ObjectCursorDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "ObjectCursor", nullptr, int32_t(sizeof(ObjectCursorObject)), nullptr, FinalizeCursor,
        ORVANE_ROWS(kCursorProperties), ORVANE_ROWS(kCursorMethods), ORVANE_NO_ROWS});
    return d;
}
