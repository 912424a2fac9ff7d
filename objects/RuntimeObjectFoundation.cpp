/*
 * Manages the object lifecycle. Blocks come from the pool and are linked into a live list with a
 * reference count of 1, and base-first initializers run on them. When the count drops to zero, the
 * object's attachment is released, finalizers run from the most derived class up, the freed hook
 * is called, and the block is unlinked and freed. Class records are one pool block holding the
 * head and all of the class's tables. Cast and isa checks walk the base chain or the interface
 * table. Class lookup by name goes through a StringMap cache filled from the finder. Failures
 * raise through RuntimeExceptionFoundation and then return nil.
 */
#include "objects/RuntimeObjectFoundation.h"

#include <cstring>
#include <new>

#include "objects/ObjectAttachments.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "objects/StringMap.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "strings/MemoryPool.h"
#include "strings/string.h"

namespace {

constexpr int32_t kHeaderSize = int32_t(sizeof(ObjectHeader));
constexpr int32_t kClassHeadSize = int32_t(sizeof(ClassRecord));

// Objects are used from the GUI thread only: neither the counts nor the list
// are locked.
ObjectHeader* gLiveHead = nullptr;
// Number of objects in the live list, which is the number created and not yet destroyed.
int32_t gLiveCount = 0;
ObjectFreedHook gObjectFreedHook = nullptr;
ClassDefinitionFinder gClassFinder = nullptr;

// The cache lives for the whole process and is never torn down, so it sits in
// static storage that no destructor touches.
alignas(StringMap) unsigned char gClassCacheStorage[sizeof(StringMap)];
// Stays nil until the first lookup, so ClassCacheCount reports 0 before then.
StringMap* gClassCache = nullptr;

StringMap& ClassCache() {
    // Placement new builds the map in the static buffer on first use only.
    if (!gClassCache) gClassCache = new (gClassCacheStorage) StringMap;
    return *gClassCache;
}

// Blocks come from the pool and may be refused, which raises NilObjectException.
// An object's block is given back with the size it was made with: the
// instance size is set before the first instance exists and never changes.
int32_t ObjectBlockSize(const ClassRecord* cls) {
    // A class whose instanceSize is below the header size, such as 0, still gets a header-sized
    // block, both here at allocation and in Destroy at free.
    return cls->instanceSize > kHeaderSize ? cls->instanceSize : kHeaderSize;
}

// Pushes onto the head, so RuntimeLiveObjectList walks from the newest object to the oldest.
void Link(ObjectHeader* object) {
    object->prevLive = nullptr;
    object->nextLive = gLiveHead;
    if (gLiveHead) gLiveHead->prevLive = object;
    gLiveHead = object;
    ++gLiveCount;
}

// Only the head has no predecessor, so the head pointer moves only when this object is the head.
void Unlink(ObjectHeader* object) {
    if (object->prevLive)
        object->prevLive->nextLive = object->nextLive;
    else if (gLiveHead == object)
        gLiveHead = object->nextLive;
    if (object->nextLive) object->nextLive->prevLive = object->prevLive;
    --gLiveCount;
}

// Recursion reaches the root first, so for C derived from B derived from A the initializers run A,
// B, C.
void RunInitializers(ClassRecord* cls, ObjectHeader* object) {
    if (cls->base) RunInitializers(cls->base, object);
    if (cls->initializer) cls->initializer(object);
}

void Destroy(ObjectHeader* object) {
    // Module state kept with the object goes first: it may still read the
    // object's fields.
    ReleaseObjectAttachment(object);
    // Finalizers run in the opposite order to the initializers: C, B, A. The count is already 0
    // here, so a lock taken during finalization adds nothing.
    for (ClassRecord* cls = object->classPtr; cls; cls = cls->base)
        if (cls->finalizer) cls->finalizer(object);
    // The hook sees the object while it is still linked and its block is not yet freed.
    if (gObjectFreedHook) gObjectFreedHook(object);
    Unlink(object);
    // Reads classPtr after the finalizers, so they must leave it intact.
    PoolFree(object, ObjectBlockSize(object->classPtr));
}

// The table of the subclass starts with a copy of the base's; when the new
// table is too small, only what fits is copied.
int32_t CheckedCount(FixedReport report, int32_t own, int32_t base) {
    // Returns how many base entries to copy. For example, own 5 and base 3 copies 3, while own 3
    // and base 5 reports and copies only 3.
    if (own >= base) return base;
    RuntimeFixedReport(report);
    return own;
}

void CopyEntries(void* to, const void* from, int32_t count, int32_t entrySize) {
    if (count > 0 && from) std::memcpy(to, from, size_t(count) * size_t(entrySize));
}

// Linear search of the class's own table, which already starts with the base's entries. The first
// match is returned.
bool ImplementsInterface(ClassRecord* cls, ClassRecord* interfaceClass, InterfaceEntry** found) {
    InterfaceEntry* entries = ClassInterfaces(cls);
    for (int32_t i = 0; i < cls->interfaceCount; ++i) {
        if (entries[i].interfaceClass == interfaceClass) {
            if (found) *found = &entries[i];
            return true;
        }
    }
    return false;
}

bool IsInstanceOf(ObjectHeader* object, ClassRecord* cls) {
    // An interface is checked against the object's class table only; any other class is matched
    // anywhere up the base chain.
    if (cls->isAnInterface) return ImplementsInterface(object->classPtr, cls, nullptr);
    for (ClassRecord* c = object->classPtr; c; c = c->base)
        if (c == cls) return true;
    return false;
}

}  // namespace

int32_t RuntimeLiveObjectCount() { return gLiveCount; }
ObjectHeader* RuntimeLiveObjectList() { return gLiveHead; }

// Returns the previous hook so the caller can restore it.
ObjectFreedHook SetObjectFreedHook(ObjectFreedHook hook) {
    ObjectFreedHook previous = gObjectFreedHook;
    gObjectFreedHook = hook;
    return previous;
}

ClassDefinitionFinder SetClassDefinitionFinder(ClassDefinitionFinder finder) {
    ClassDefinitionFinder previous = gClassFinder;
    gClassFinder = finder;
    return previous;
}

int32_t ClassCacheCount() { return gClassCache ? gClassCache->Count() : 0; }

// Reads the class's event table, not the object's eventTable. A nil object or class, a missing
// table, or an index outside 0..eventCount-1 gives nil.
void* FindEventHandler(ObjectHeader* object, int32_t index) {
    if (!object || !object->classPtr) return nullptr;
    const ClassRecord* cls = object->classPtr;
    if (cls->eventCount <= 0 || !cls->events || index < 0 || index >= cls->eventCount) return nullptr;
    return cls->events[index].function;
}

// Builds one zeroed block laid out as head, then interfaces (12 bytes each), methods, events and
// static methods (8 each), then properties (16). For example, 2 interfaces and 3 methods need the
// head plus 24 plus 24 bytes.
extern "C" ClassRecord* RuntimeNewClass(ClassRecord* base, int32_t methodCount, int32_t interfaceCount,
                                        int32_t eventCount, int32_t staticMethodCount,
                                        int32_t propertyCount) {
    // A negative count is taken as none.
    if (methodCount < 0) methodCount = 0;
    if (interfaceCount < 0) interfaceCount = 0;
    if (eventCount < 0) eventCount = 0;
    if (staticMethodCount < 0) staticMethodCount = 0;
    if (propertyCount < 0) propertyCount = 0;
    // 64-bit arithmetic keeps large counts from wrapping. A total above INT32_MAX is treated like
    // a refused block.
    int64_t size = int64_t(kClassHeadSize) + 12 * int64_t(interfaceCount) + 8 * int64_t(methodCount) +
                   8 * int64_t(eventCount) + 8 * int64_t(staticMethodCount) + 16 * int64_t(propertyCount);
    void* block = size <= INT32_MAX ? PoolAlloc(int32_t(size), true) : nullptr;
    if (!block) {
        RaiseNilObjectException();
        return nullptr;
    }
    std::memset(block, 0, size_t(size));

    ClassRecord* out = static_cast<ClassRecord*>(block);
    InterfaceEntry* interfaces = ClassInterfaces(out);
    out->methods = reinterpret_cast<MethodEntry*>(interfaces + interfaceCount);
    out->events = out->methods + methodCount;
    out->staticMethods = out->events + eventCount;
    out->properties = reinterpret_cast<PropertyEntry*>(out->staticMethods + staticMethodCount);
    out->methodCount = methodCount;
    out->interfaceCount = interfaceCount;
    out->eventCount = eventCount;
    out->staticMethodCount = staticMethodCount;
    out->propertyCount = propertyCount;

    // The base's entries are copied as a prefix, so inherited slots keep their indices and the
    // subclass overwrites the ones it overrides afterwards.
    if (base) {
        int32_t methods = CheckedCount(kReportMethodTableTooSmall, methodCount, base->methodCount);
        int32_t ifaces = CheckedCount(kReportInterfaceTableTooSmall, interfaceCount, base->interfaceCount);
        int32_t events = CheckedCount(kReportEventTableTooSmall, eventCount, base->eventCount);
        int32_t statics = CheckedCount(kReportStaticMethodTableTooSmall, staticMethodCount, base->staticMethodCount);
        int32_t properties = CheckedCount(kReportPropertyTableTooSmall, propertyCount, base->propertyCount);
        CopyEntries(out->methods, base->methods, methods, int32_t(sizeof(MethodEntry)));
        CopyEntries(interfaces, ClassInterfaces(base), ifaces, int32_t(sizeof(InterfaceEntry)));
        CopyEntries(out->events, base->events, events, int32_t(sizeof(MethodEntry)));
        CopyEntries(out->staticMethods, base->staticMethods, statics, int32_t(sizeof(MethodEntry)));
        CopyEntries(out->properties, base->properties, properties, int32_t(sizeof(PropertyEntry)));
    }
    out->base = base;
    out->runtimeWord = 0;
    return out;
}

extern "C" MethodEntry* RuntimeNewVtable(int32_t count) {
    // A zero or negative count gives nil without raising; only a refused block raises.
    if (count <= 0) return nullptr;
    int64_t size = int64_t(count) * int64_t(sizeof(MethodEntry));
    void* table = size <= INT32_MAX ? PoolAlloc(int32_t(size), true) : nullptr;
    if (!table) RaiseNilObjectException();
    return static_cast<MethodEntry*>(table);
}

extern "C" ObjectHeader* RuntimeNewObject(ClassRecord* cls) {
    if (!cls) {
        RaiseNilObjectException();
        return nullptr;
    }
    // The report does not stop the allocation.
    if (cls->isAnInterface) RUNTIME_FIXED_REPORT(kReportInterfaceAsParent);
    int32_t size = ObjectBlockSize(cls);
    ObjectHeader* object = static_cast<ObjectHeader*>(PoolAlloc(size, true));
    if (!object) {
        RaiseNilObjectException();
        return nullptr;
    }
    // Zeroed first so every field the initializers do not set is 0. Class and tables are set
    // before the initializers run. The single reference belongs to the caller.
    std::memset(object, 0, size_t(size));
    Link(object);
    object->classPtr = cls;
    object->methodTable = cls->methods;
    object->eventTable = cls->events;
    object->refCount = 1;
    RunInitializers(cls, object);
    return object;
}

extern "C" void RuntimeLockObject(ObjectHeader* object) {
    // A count of 0 belongs to an object whose finalizers are running.
    if (object && object->refCount != 0) ++object->refCount;
}

extern "C" void RuntimeUnlockObject(ObjectHeader* object) {
    // Ignoring counts of 0 or less keeps an unlock made during destruction from entering Destroy
    // again.
    if (!object || object->refCount <= 0) return;
    if (--object->refCount == 0) Destroy(object);
}

extern "C" void RuntimeLockUnlockObjects(ObjectHeader* newValue, ObjectHeader* oldValue) {
    // Storing the same object keeps the existing reference. Locking before unlocking keeps the new
    // value alive when the old value held its last reference.
    if (newValue == oldValue) return;
    RuntimeLockObject(newValue);
    RuntimeUnlockObject(oldValue);
}

extern "C" void TARNLockObject(ObjectHeader* object) { RuntimeLockObject(object); }
extern "C" void TARNUnlockObject(ObjectHeader* object) { RuntimeUnlockObject(object); }

// A nil object is never an instance, and a nil class accepts any object.
extern "C" int32_t RuntimeObjectIsa(ObjectHeader* object, ClassRecord* cls) {
    if (!object) return 0;
    if (!cls) return 1;
    return IsInstanceOf(object, cls) ? 1 : 0;
}

// Nil passes through without a new reference. Success returns with one added reference; failure
// raises IllegalCast and returns nil.
extern "C" ObjectHeader* RuntimeCheckCast(ObjectHeader* object, ClassRecord* cls) {
    if (!object || !cls) return object;
    if (IsInstanceOf(object, cls)) {
        RuntimeLockObject(object);
        return object;
    }
    RaiseIllegalCastException();
    return nullptr;
}

extern "C" MethodEntry* RuntimeLookupInterfaceVtable(ObjectHeader* object, ClassRecord* interfaceClass) {
    if (!object || !interfaceClass) {
        RaiseNilObjectException();
        return nullptr;
    }
    InterfaceEntry* entry = nullptr;
    // Both a non-interface class and an interface the class lacks raise IllegalCast.
    if (interfaceClass->isAnInterface && ImplementsInterface(object->classPtr, interfaceClass, &entry))
        return entry->vtable;
    RaiseIllegalCastException();
    return nullptr;
}

extern "C" ClassRecord* RuntimeLookupClass(StringValue* name) {
    StringMap& cache = ClassCache();
    void* found = nullptr;
    // Cache hits return before the finder is consulted.
    if (cache.Find(name, &found)) return static_cast<ClassRecord*>(found);
    // No class is called by the empty name.
    if (!name || !gClassFinder) return nullptr;
    ClassRecord* cls = gClassFinder(name);
    // Only found classes are cached, so a name the finder cannot resolve is asked again on each
    // lookup.
    if (cls) cache.Insert(name, cls);
    return cls;
}
