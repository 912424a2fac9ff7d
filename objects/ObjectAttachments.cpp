#include "objects/ObjectAttachments.h"

#include "strings/MemoryPool.h"

namespace {

using Release = void(__cdecl*)(void* data);

// Few objects have data attached (a module's main windows): a list.
struct Attachment {
    Attachment* next;
    ObjectHeader* object;
    void* data;
    Release release;
};
Attachment* gAttachments = nullptr;

Attachment** Find(ObjectHeader* object) {
    Attachment** link = &gAttachments;
    while (*link && (*link)->object != object) link = &(*link)->next;
    return link;
}

// Unlinks the object's attachment and releases its data: the release
// routine may attach again or let other objects go.
void Detach(ObjectHeader* object) {
    Attachment** link = Find(object);
    Attachment* a = *link;
    object->reserved &= ~kObjectAttached;
    if (!a) return;
    *link = a->next;
    const Release release = a->release;
    void* data = a->data;
    PoolFree(a, int32_t(sizeof(Attachment)));
    if (release) release(data);
}

}  // namespace

void ReleaseObjectAttachment(ObjectHeader* object) {
    if (object && (object->reserved & kObjectAttached)) Detach(object);
}

extern "C" void RuntimeObjectAttach(ObjectHeader* object, void* data, void* release) {
    // Data given to no object, or to one whose finalizers run, goes back at once.
    if (data && (!object || object->refCount <= 0)) {
        if (release) reinterpret_cast<Release>(release)(data);
        return;
    }
    if (!object) return;
    ReleaseObjectAttachment(object);
    if (!data) return;
    Attachment* a = static_cast<Attachment*>(PoolAlloc(int32_t(sizeof(Attachment)), true));
    if (!a) {
        if (release) reinterpret_cast<Release>(release)(data);
        return;
    }
    *a = Attachment{gAttachments, object, data, reinterpret_cast<Release>(release)};
    gAttachments = a;
    object->reserved |= kObjectAttached;
}

extern "C" void* RuntimeObjectAttached(ObjectHeader* object) {
    if (!object || !(object->reserved & kObjectAttached)) return nullptr;
    Attachment* a = *Find(object);
    return a ? a->data : nullptr;
}
