// Building a module class record, the way compiled module code does it:
// one row per method, event handler and property, declared in one call.
//
//   ClassRecord* gCurveRail;
//   ClassRecord* CurveRailClass() {
//       if (gCurveRail) return gCurveRail;
//       const orvane::MethodRow methods[] = {
//           {0, orvane::Routine(&CurveRailGetRail), ORVANE_STR(kGetRailSignature)},
//           {1, orvane::Routine(&CurveRailLength), ORVANE_STR(kLengthSignature)},
//       };
//       const orvane::PropertyRow properties[] = {{ORVANE_STR(kStartX), 140}};
//       return orvane::DeclareClass(gCurveRail, {ORVANE_STR(kCurveRailName), ArcShapeClass(), 204},
//                                   methods, {}, properties);
//   }
//
// Rows are built in code, never as constant data: the data block cannot hold
// code addresses, so a routine's address goes through Routine().
//
// The single steps below it, as NewClass and SetMethod, serve what rows do
// not (interfaces).
//
// Each class has a global record pointer (zero until first use) and a getter
// that builds the record once:
//
//   ClassRecord* gCurveRail;
//   ClassRecord* CurveRailClass() {
//       if (gCurveRail) return gCurveRail;
//       ClassRecord* c = orvane::NewClass(gCurveRail, RuntimeLookupClass(ORVANE_STR(kArcShape)),
//                                         {3, 0, 0, 0, 4}, ORVANE_STR(kCurveRailName), 96,
//                                         CurveRailInit, CurveRailFinal);
//       orvane::SetMethod(c, 2, (void*)CurveRailLength, ORVANE_STR(kLengthSignature));
//       orvane::SetProperty(c, 3, ORVANE_STR(kStartXDeclaration), 80,
//                           orvane::Generic(), orvane::Generic());
//       return c;
//   }
//
// The record is stored into its global before anything else happens, so a
// getter reached again while its class is being built returns the same record.
// Every literal stored into a record is locked, as the record keeps it.
#pragma once

#include "orvane/exports.h"

namespace orvane {

// The final table sizes of a class: at least those of its base.
struct ClassCounts {
    int32_t methods;
    int32_t interfaces;
    int32_t events;
    int32_t staticMethods;
    int32_t properties;
};

// A getter or setter of 1: the generic accessor of the property's type,
// applied to the field at the property's parameter offset.
inline void* Generic() { return reinterpret_cast<void*>(kGenericAccessor); }

inline ClassRecord* NewClass(ClassRecord*& global, ClassRecord* base, const ClassCounts& counts,
                             StringValue* name, int32_t instanceSize, ObjectProc initializer,
                             ObjectProc finalizer) {
    ClassRecord* c = RuntimeNewClass(base, counts.methods, counts.interfaces, counts.events,
                                     counts.staticMethods, counts.properties);
    global = c;
    RuntimeLockString(name);
    c->name = name;
    c->isAnInterface = 0;
    c->instanceSize = instanceSize;
    c->initializer = initializer;
    c->finalizer = finalizer;
    return c;
}

inline void SetEntry(MethodEntry& entry, void* function, StringValue* text) {
    RuntimeLockString(text);
    entry.function = function;
    entry.name = text;
}

// A new or overriding method in slot k; signature is Name%Result%Parameters.
inline void SetMethod(ClassRecord* c, int32_t k, void* function, StringValue* signature) {
    SetEntry(c->methods[k], function, signature);
}

// The handler of the event at index k of the intrinsic ancestor.
inline void SetEvent(ClassRecord* c, int32_t k, void* handler, StringValue* eventName) {
    SetEntry(c->events[k], handler, eventName);
}

inline void SetStaticMethod(ClassRecord* c, int32_t k, void* function, StringValue* signature) {
    SetEntry(c->staticMethods[k], function, signature);
}

// declaration is Name%type% for a module field; parameter its field offset.
inline void SetProperty(ClassRecord* c, int32_t k, StringValue* declaration, int32_t parameter,
                        void* getter, void* setter) {
    RuntimeLockString(declaration);
    PropertyEntry& p = c->properties[k];
    p.declaration = declaration;
    p.parameter = parameter;
    p.getter = getter;
    p.setter = setter;
}

// Interface entry k: the interface class found by name and a new virtual
// table of n nil entries, which the caller fills with SetVtableEntry.
inline MethodEntry* SetInterface(ClassRecord* c, int32_t k, StringValue* interfaceName,
                                 int32_t n) {
    InterfaceEntry& entry = ClassInterfaces(c)[k];
    entry.interfaceClass = RuntimeLookupClass(interfaceName);
    entry.methodCount = n;
    entry.vtable = RuntimeNewVtable(n);
    // The runtime leaves the entries undefined: every one the class does
    // not fill is nil rather than what the memory held before.
    for (int32_t k = 0; k < n; ++k) entry.vtable[k] = MethodEntry{nullptr, nullptr};
    return entry.vtable;
}

inline void SetVtableEntry(MethodEntry* vtable, int32_t k, void* function, StringValue* signature) {
    SetEntry(vtable[k], function, signature);
}

// A routine's address, made in code: a row holding it is then built on the
// stack rather than as constant data with a code address in it.
template <class F>
inline void* Routine(F* f) {
    void* p = reinterpret_cast<void*>(f);
    __asm__("" : "+r"(p));
    return p;
}

// Method slot (counted behind the base's methods), routine, signature.
struct MethodRow {
    int32_t slot;
    void* routine;
    StringValue* signature;
};

// Event index in the intrinsic ancestor's table, handler, event name.
struct EventRow {
    int32_t index;
    void* handler;
    StringValue* name;
};

// A module field with the generic accessors: Name%type%, its offset.
struct PropertyRow {
    StringValue* declaration;
    int32_t offset;
};

// Rows of one kind, from an array (or none).
template <class Row>
struct Rows {
    const Row* first = nullptr;
    int32_t count = 0;
    Rows() = default;
    template <size_t N>
    Rows(const Row (&rows)[N]) : first(rows), count(int32_t(N)) {}
};

// A class's name, base, instance size (0: the base's), how many interfaces
// it adds to the base's (set afterwards with SetInterface), and its
// finalizer. The methods and properties it adds are counted from its rows.
struct ClassShape {
    StringValue* name;
    ClassRecord* base;
    int32_t instanceSize;
    int32_t interfaces = 0;
    ObjectProc finalizer = nullptr;
};

// The methods the rows add: one past the highest slot.
inline int32_t MethodsOf(Rows<MethodRow> methods) {
    int32_t n = 0;
    for (int32_t i = 0; i < methods.count; ++i)
        if (methods.first[i].slot + 1 > n) n = methods.first[i].slot + 1;
    return n;
}

// The class record from its rows; nil when the base is missing.
inline ClassRecord* DeclareClass(ClassRecord*& global, const ClassShape& shape, Rows<MethodRow> methods,
                                 Rows<EventRow> events = {}, Rows<PropertyRow> properties = {}) {
    ClassRecord* b = shape.base;
    if (!b) return nullptr;
    ClassRecord* c = NewClass(global, b,
                              {b->methodCount + MethodsOf(methods), b->interfaceCount + shape.interfaces,
                               b->eventCount, b->staticMethodCount, b->propertyCount + properties.count},
                              shape.name, shape.instanceSize ? shape.instanceSize : b->instanceSize, nullptr,
                              shape.finalizer);
    for (int32_t i = 0; i < methods.count; ++i)
        SetMethod(c, b->methodCount + methods.first[i].slot, methods.first[i].routine, methods.first[i].signature);
    for (int32_t i = 0; i < events.count; ++i)
        SetEvent(c, events.first[i].index, events.first[i].handler, events.first[i].name);
    for (int32_t i = 0; i < properties.count; ++i)
        SetProperty(c, b->propertyCount + i, properties.first[i].declaration, properties.first[i].offset, Generic(),
                    Generic());
    return c;
}

// Calls method k of the object's method table (counted from the table's
// start) as a routine of (object, arguments...) giving R.
template <class R, class... Arguments>
inline R CallMethod(ObjectHeader* self, int32_t k, Arguments... arguments) {
    return reinterpret_cast<R(__cdecl*)(ObjectHeader*, Arguments...)>(self->methodTable[k].function)(self, arguments...);
}

// Property k of the object's class, read and written through the routines of
// its row, as compiled code calls them: (object, parameter) and (object,
// parameter, value); a generic accessor is the field at the parameter offset.
template <class T>
inline T ReadProperty(ObjectHeader* o, int32_t k) {
    const PropertyEntry& p = o->classPtr->properties[k];
    if (uintptr_t(p.getter) == kGenericAccessor) return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(o) + p.parameter);
    return reinterpret_cast<T(__cdecl*)(ObjectHeader*, int32_t)>(p.getter)(o, p.parameter);
}

template <class T>
inline void WriteProperty(ObjectHeader* o, int32_t k, T value) {
    const PropertyEntry& p = o->classPtr->properties[k];
    if (uintptr_t(p.setter) == kGenericAccessor) {
        *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(o) + p.parameter) = value;
        return;
    }
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, int32_t, T)>(p.setter)(o, p.parameter, value);
}

}  // namespace orvane
