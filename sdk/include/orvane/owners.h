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

// A block of working memory (RuntimeNewMemory), zeroed, given back when the
// owner goes; nil when it could not be had.
template <class T>
class Memory {
public:
    explicit Memory(int32_t count)
        : p_(count > 0 && count <= 0x7FFFFFFF / int32_t(sizeof(T))
                 ? static_cast<T*>(RuntimeNewMemory(count * int32_t(sizeof(T))))
                 : nullptr) {}
    ~Memory() { RuntimeDisposeMemory(p_); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    T* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T& operator[](int32_t i) const { return p_[i]; }

private:
    T* p_;
};

// A growing array of plain values (copied bytewise) in working memory:
// capacity doubles when full. Add gives false when no memory can be had.
template <class T>
class Array {
public:
    Array() = default;
    ~Array() { RuntimeDisposeMemory(p_); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    bool Add(const T& v) {
        if (count_ == capacity_ && !Grow()) return false;
        p_[count_++] = v;
        return true;
    }
    int32_t Count() const { return count_; }
    T& operator[](int32_t i) const { return p_[i]; }
    T* Get() const { return p_; }
    void Clear() { count_ = 0; }
    // Count elements, the new ones value-initialised; false when no memory
    // can be had (the array is then as it was).
    bool Resize(int32_t count) {
        while (capacity_ < count)
            if (!Grow()) return false;
        for (int32_t i = count_; i < count; ++i) p_[i] = T();
        count_ = count < 0 ? 0 : count;
        return true;
    }
    // Room for count elements without growing again; false when no memory
    // can be had.
    bool Reserve(int32_t count) {
        if (count <= capacity_) return true;
        if (count > 0x7FFFFFFF / int32_t(sizeof(T))) return false;
        T* grown = static_cast<T*>(RuntimeNewMemory(count * int32_t(sizeof(T))));
        if (!grown) return false;
        for (int32_t i = 0; i < count_; ++i) grown[i] = p_[i];
        RuntimeDisposeMemory(p_);
        p_ = grown;
        capacity_ = count;
        return true;
    }
    // The two arrays trade their elements.
    void Swap(Array& other) {
        T* p = p_;
        const int32_t count = count_, capacity = capacity_;
        p_ = other.p_, count_ = other.count_, capacity_ = other.capacity_;
        other.p_ = p, other.count_ = count, other.capacity_ = capacity;
    }

private:
    bool Grow() {
        const int32_t capacity = capacity_ ? 2 * capacity_ : 16;
        if (capacity > 0x7FFFFFFF / int32_t(sizeof(T)) / 2) return false;
        return Reserve(capacity);
    }

    T* p_ = nullptr;
    int32_t count_ = 0, capacity_ = 0;
};

// Strings held in order, one reference each.
class TextList {
public:
    TextList() = default;
    ~TextList() { Clear(); }
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;

    // Keeps a reference of its own (borrowed s); false when no memory can be had.
    bool Add(StringValue* s) {
        if (!items_.Add(s)) return false;
        RuntimeLockString(s);
        return true;
    }
    int32_t Count() const { return items_.Count(); }
    StringValue* operator[](int32_t i) const { return items_[i]; }
    void Clear() {
        for (int32_t i = 0; i < items_.Count(); ++i) RuntimeUnlockString(items_[i]);
        items_.Clear();
    }
    // The two lists trade their texts.
    void Swap(TextList& other) { items_.Swap(other.items_); }

private:
    Array<StringValue*> items_;
};

inline Text Join(StringValue* a, StringValue* b) { return Text::Adopt(RuntimeAddString(a, b)); }

}  // namespace orvane
