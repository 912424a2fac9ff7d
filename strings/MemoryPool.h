// The small-block memory pool, the growable pointer array and the RAII lock.
#pragma once

#include <windows.h>

#include <cstdint>

// Blocks up to 252 bytes come from per-size free lists in 4-byte classes carved
// from 8,192-byte chunks; larger ones from the process heap. The caller passes
// the size back when freeing. A block that must be obtained (mayFail false)
// and cannot be ends the process with the out-of-memory report.
void* PoolAlloc(int32_t size, bool mayFail);
void PoolFree(void* block, int32_t size);
// Two blocks under one taking of the pool lock (a string's text and record).
// The first may fail (false, nothing taken); the second must not.
bool PoolAllocPair(int32_t size, void** block, int32_t pairedSize, void** paired);
void PoolFreePair(void* block, int32_t size, void* paired, int32_t pairedSize);

// Bytes currently handed out by the pooled classes (for tests and figures).
int64_t PoolPooledBytes();

// Ends the process after an allocation that had to succeed failed.
[[noreturn]] void RuntimeOutOfMemory(bool heapBlock);

// Test seam: makes the next n heap requests of the pool fail.
void PoolFailNextHeapRequests(int n);

// A lock for short regions that call nothing that waits and never take it
// again while holding it. Taking it is one interlocked exchange and giving it
// back one plain store, where a critical section costs two interlocked
// operations and two calls. A thread that finds it taken spins a little, then
// gives up its time slice. A static one needs no start-up.
class SpinLock {
public:
    void Take() {
        for (int spins = 0; __atomic_exchange_n(&taken_, 1, __ATOMIC_ACQUIRE) != 0;) {
            while (__atomic_load_n(&taken_, __ATOMIC_RELAXED) != 0) {
                if (++spins < 64) __builtin_ia32_pause();
                else SwitchToThread();
            }
        }
    }
    void Give() { __atomic_store_n(&taken_, 0, __ATOMIC_RELEASE); }

private:
    volatile LONG taken_ = 0;
};

class SpinLockHold {
public:
    explicit SpinLockHold(SpinLock& lock) : lock_(lock) { lock_.Take(); }
    ~SpinLockHold() { lock_.Give(); }
    SpinLockHold(const SpinLockHold&) = delete;
    SpinLockHold& operator=(const SpinLockHold&) = delete;

private:
    SpinLock& lock_;
};

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~CriticalSectionLock() { LeaveCriticalSection(&cs_); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

// Growable array of pointers: when full, the capacity grows by the increment
// or, when that is 0, by the current size, but by at least 16.
class PointerArray {
public:
    explicit PointerArray(int32_t increment = 0) : increment_(increment) {}
    ~PointerArray();
    PointerArray(const PointerArray&) = delete;
    PointerArray& operator=(const PointerArray&) = delete;

    void Append(void* item);
    void RemoveAt(int32_t index);
    void Clear() { count_ = 0; }
    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    void* At(int32_t index) const { return items_[index]; }

private:
    void** items_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t increment_;
};
