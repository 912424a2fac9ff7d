// Shared test helpers: capturing assertion reports, finding classes by name,
// reaching properties and methods through a class record as compiled module
// code does, recording the exceptions raised.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/RuntimeExceptionFoundation.h"
#include "orvane/exports.h"
#include "startup/AssertionReport.h"
#include "strings/string.h"
#include "ui/UpwardCalls.h"

struct CapturedReport {
    int level;
    std::string unit;
    int line;
    std::string condition;
    std::string message;
    std::string text;
};

// While one exists, assertion reports are recorded (and answered OK) instead
// of failing the running test, which is what happens to any report outside it.
class AssertionCapture {
public:
    AssertionCapture();
    ~AssertionCapture();
    AssertionCapture(const AssertionCapture&) = delete;
    AssertionCapture& operator=(const AssertionCapture&) = delete;

    const std::vector<CapturedReport>& Reports() const { return reports_; }

    // Records into the innermost capture (called by the test main's hook).
    static bool Record(const AssertionReportInfo& info);

private:
    std::vector<CapturedReport> reports_;
    AssertionCapture* previous_;
};

// The class record of that name (nil when there is none).
inline ClassRecord* ClassNamed(const char* name) {
    StringHandle key(name);
    return RuntimeLookupClass(key.Get());
}

// A new instance of the named class, with the creating reference (nil when
// there is no such class).
inline ObjectHeader* NewObjectOf(const char* className) { return RuntimeNewObject(ClassNamed(className)); }

// The property entry whose name (the declaration up to its first %) is name,
// in the class's table; nil when there is none.
inline const PropertyEntry* PropertyNamed(const ClassRecord* cls, const std::string& name) {
    for (int32_t i = 0; cls && i < cls->propertyCount; ++i) {
        std::string declaration = StringText(cls->properties[i].declaration);
        if (declaration.substr(0, declaration.find('%')) == name) return &cls->properties[i];
    }
    return nullptr;
}

// The static method entry whose signature is exactly signature
// ("Item%o<Object>%o<Collection>i"); nil when there is none.
inline const MethodEntry* StaticMethodSigned(const ClassRecord* cls, const std::string& signature) {
    for (int32_t i = 0; cls && i < cls->staticMethodCount; ++i)
        if (cls->staticMethods[i].name && StringText(cls->staticMethods[i].name) == signature)
            return &cls->staticMethods[i];
    return nullptr;
}

// A property read as compiled code reads it: the getter of the object's
// class row, called with (object, parameter).
template <typename R>
R GetThroughRow(ObjectHeader* object, const std::string& name) {
    const PropertyEntry* p = PropertyNamed(object->classPtr, name);
    if (!p || !p->getter) {
        ADD_FAILURE() << "no getter for " << name;
        return R{};
    }
    return reinterpret_cast<R(__cdecl*)(ObjectHeader*, int32_t)>(p->getter)(object, p->parameter);
}

// A property assigned as compiled code assigns it: (object, parameter, value).
template <typename V>
void SetThroughRow(ObjectHeader* object, const std::string& name, V value) {
    const PropertyEntry* p = PropertyNamed(object->classPtr, name);
    if (!p || !p->setter) {
        ADD_FAILURE() << "no setter for " << name;
        return;
    }
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, int32_t, V)>(p->setter)(object, p->parameter, value);
}

// A method called through the static method of that signature in the
// object's class, with (object, arguments...).
template <typename R, typename... A>
R CallThroughRow(ObjectHeader* object, const std::string& signature, A... arguments) {
    const MethodEntry* m = object ? StaticMethodSigned(object->classPtr, signature) : nullptr;
    if (!m || !m->function) {
        ADD_FAILURE() << "no method " << signature;
        return R();
    }
    return reinterpret_cast<R(__cdecl*)(ObjectHeader*, A...)>(m->function)(object, arguments...);
}

// The classes of the exceptions raised while one exists; none reaches the
// unhandled-exception hook meanwhile.
class RaisedExceptions {
public:
    RaisedExceptions() : previous_(SetRaiseHook(Record)), previousUnhandled_(SetUnhandledExceptionCall(Ignore)) {
        current_ = this;
    }
    ~RaisedExceptions() {
        SetRaiseHook(previous_);
        SetUnhandledExceptionCall(previousUnhandled_);
        current_ = nullptr;
    }
    RaisedExceptions(const RaisedExceptions&) = delete;
    RaisedExceptions& operator=(const RaisedExceptions&) = delete;
    std::vector<std::string> names;

private:
    static void Record(ObjectHeader* e) { current_->names.push_back(StringText(e->classPtr->name)); }
    static void Ignore(ObjectHeader*) {}
    static inline RaisedExceptions* current_ = nullptr;
    ExceptionHook previous_;
    ExceptionHook previousUnhandled_;
};
