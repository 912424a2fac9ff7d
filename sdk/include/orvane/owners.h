// Owners of one reference to a string value or an object: the runtime and
// module code hold every reference they keep in one of these, so that each
// is given back exactly once.
//
//   Text t = Text::Adopt(StringStr(1.5));   // a result: the caller owns it
//   Text u = Text::Borrow(argument);        // an argument: take a reference
//   return t.Release();                     // hand the reference on
//
// Owner<Derived, Traits> is the one implementation; Traits says how a
// reference is taken and given back (the runtime's own string handle uses
// its internal calls, module code the exported entry points).
#pragma once

#include "orvane/exports.h"

namespace orvane {

template <class Derived, class Traits>
class Owner {
public:
    using Pointer = typename Traits::Pointer;

    Owner() = default;
    // Adopts a reference the caller owns (the result of an entry point).
    static Derived Adopt(Pointer p) {
        Derived d;
        d.p_ = p;
        return d;
    }
    // Takes a new reference to a borrowed value.
    static Derived Borrow(Pointer p) {
        Traits::Lock(p);
        return Adopt(p);
    }
    Owner(const Owner& other) : p_(other.p_) { Traits::Lock(p_); }
    Owner(Owner&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ~Owner() { Traits::Unlock(p_); }
    // Locks the new value before unlocking the old, as every assignment does.
    Owner& operator=(const Owner& other) {
        Pointer old = p_;
        p_ = other.p_;
        Traits::Lock(p_);
        Traits::Unlock(old);
        return *this;
    }
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) {
            Pointer old = p_;
            p_ = other.p_;
            other.p_ = nullptr;
            Traits::Unlock(old);
        }
        return *this;
    }

    Pointer Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the reference to the caller (how an entry point returns its result).
    Pointer Release() {
        Pointer p = p_;
        p_ = nullptr;
        return p;
    }
    // One more reference for the caller; the owner keeps its own.
    Pointer Retained() const {
        Traits::Lock(p_);
        return p_;
    }
    // Gives up the reference held, and adopts p.
    void Reset(Pointer p = nullptr) {
        Pointer old = p_;
        p_ = p;
        Traits::Unlock(old);
    }

protected:
    Pointer p_ = nullptr;
};

struct ExportedStringTraits {
    using Pointer = StringValue*;
    static void Lock(StringValue* s) { RuntimeLockString(s); }
    static void Unlock(StringValue* s) { RuntimeUnlockString(s); }
};

struct ExportedObjectTraits {
    using Pointer = ObjectHeader*;
    static void Lock(ObjectHeader* o) { RuntimeLockObject(o); }
    static void Unlock(ObjectHeader* o) { RuntimeUnlockObject(o); }
};

// A string value; nil is the empty string.
class Text : public Owner<Text, ExportedStringTraits> {
public:
    bool IsEmpty() const { return !p_ || p_->length == 0; }
    int32_t Length() const { return p_ ? p_->length : 0; }
    uint32_t Encoding() const { return p_ ? p_->encoding : kEncodingASCII; }
    // The text's bytes; nil text has none.
    const uint8_t* Bytes() const { return p_ ? p_->text + 1 : nullptr; }
};

class Object : public Owner<Object, ExportedObjectTraits> {
public:
    bool IsEmpty() const { return p_ == nullptr; }
};

inline Text Join(StringValue* a, StringValue* b) { return Text::Adopt(RuntimeAddString(a, b)); }

}  // namespace orvane
