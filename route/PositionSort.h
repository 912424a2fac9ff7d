// Items ordered by their `position`, equal positions kept in their order (a
// merge sort: stable, and linear for items that are in order already, as a
// route file usually is).
#pragma once

#include "orvane/owners.h"

namespace route {

template <class T>
void SortByPosition(orvane::Array<T>* items) {
    const int32_t n = items->Count();
    bool ordered = true;
    for (int32_t i = 1; i < n && ordered; ++i) ordered = (*items)[i - 1].position <= (*items)[i].position;
    if (ordered) return;
    orvane::Memory<T> spare(n);
    if (!spare) return;
    T* from = items->Get();
    T* to = spare.Get();
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t lo = 0; lo < n; lo += 2 * width) {
            const int32_t mid = lo + width < n ? lo + width : n, hi = lo + 2 * width < n ? lo + 2 * width : n;
            int32_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) to[k++] = from[b].position < from[a].position ? from[b++] : from[a++];
            while (a < mid) to[k++] = from[a++];
            while (b < hi) to[k++] = from[b++];
        }
        T* t = from;
        from = to;
        to = t;
    }
    if (from != items->Get())
        for (int32_t i = 0; i < n; ++i) (*items)[i] = from[i];
}

}  // namespace route
