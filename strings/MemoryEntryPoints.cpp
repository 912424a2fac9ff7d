// Working memory for module code, which has no allocator of its own: zeroed
// blocks from the process heap.
#include <windows.h>

#include "orvane/exports.h"

extern "C" void* RuntimeNewMemory(int32_t size) {
    if (size <= 0) return nullptr;
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, SIZE_T(size));
}

extern "C" void RuntimeDisposeMemory(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}
