// Files of the newer map grammar kept in memory for the checks: a source
// that finds them by path (without regard to case, as the file system does).
#pragma once

#include "route/MapLayout.h"

namespace check {

struct MapFiles {
    static constexpr int32_t kMost = 24;
    StringValue* paths[kMost] = {};
    route::Text bytes[kMost];
    int32_t count = 0;

    void Add(StringValue* path, StringValue* text) {
        if (count == kMost) return;
        paths[count] = path;
        bytes[count++] = route::Text::Borrow(text);
    }
    void Add(StringValue* path, const route::Text& text) { Add(path, text.Get()); }

    static bool Read(void* context, StringValue* path, route::Text* out) {
        const MapFiles* self = static_cast<const MapFiles*>(context);
        for (int32_t i = 0; i < self->count; ++i)
            if (orvane::SameCaseless(route::TextView(self->paths[i]), route::TextView(path))) {
                *out = self->bytes[i];
                return true;
            }
        return false;
    }
    route::MapSource Source() {
        route::MapSource s;
        s.read = &Read;
        s.context = this;
        return s;
    }
};

}  // namespace check
