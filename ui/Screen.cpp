/*
 * Makes Screen objects from the screen cache on first use, one per cached record in the same
 * order, all with the display depth read once. RuntimeScreen hands out a new reference to one of
 * them. ReleaseScreens drops the objects and the cache together, so the next use rebuilds both.
 * screenRectGetter serves the eight rectangle properties by selector from the whole or the work
 * rectangle.
 */
#include "ui/Screen.h"

#include <vector>

#include "objects/ObjectDefinition.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "orvane/exports.h"
#include "startup/Win32Owners.h"
#include "ui/ScreenCache.h"

namespace {

std::vector<ObjectHeader*> gScreenObjects;  // one reference each; parallel to CachedScreens()

int32_t DisplayDepth() {
    WindowDC screen(nullptr);
    if (!screen.Get()) return 0;
    // The depth is bits per pixel times planes; for example 8 bits in 1 plane gives 8. Without a
    // screen DC it is 0.
    return GetDeviceCaps(screen.Get(), BITSPIXEL) * GetDeviceCaps(screen.Get(), PLANES);
}

void BuildScreenObjects() {
    // A non-empty list means the objects are already built; after ReleaseScreens it is empty again
    // and gets rebuilt.
    if (!gScreenObjects.empty()) return;
    ClassRecord* cls = ClassOfDefinition(ScreenDefinition());
    const int32_t depth = DisplayDepth();
    for (const ScreenRecord& record : CachedScreens()) {
        ObjectHeader* object = RuntimeNewObject(cls);
        // A failed allocation ends the loop and leaves the list shorter; indexes past its end then
        // raise OutOfBoundsException.
        if (!object) break;
        auto* s = reinterpret_cast<ScreenObject*>(object);
        s->bounds = record.bounds;
        s->work = record.work;
        s->depth = depth;
        gScreenObjects.push_back(object);
    }
}

#define RECT_PROPERTY(name, selector) \
    {0, name, &kIntegerType, Fn(&screenRectGetter), "screenRectGetter", nullptr, nullptr, selector}

PropertyRow kScreenProperties[] = {
    RECT_PROPERTY("Left", 0),
    RECT_PROPERTY("Top", 1),
    RECT_PROPERTY("Width", 2),
    RECT_PROPERTY("Height", 3),
    RECT_PROPERTY("AvailableLeft", 4),
    RECT_PROPERTY("AvailableTop", 5),
    RECT_PROPERTY("AvailableWidth", 6),
    RECT_PROPERTY("AvailableHeight", 7),
    {0, "Depth", &kIntegerType, nullptr, "intGetter", nullptr, nullptr, uint32_t(offsetof(ScreenObject, depth))},
};

#undef RECT_PROPERTY

}  // namespace

ObjectDefinition* ScreenDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{"Screen", nullptr, int32_t(sizeof(ScreenObject)),
                                                              nullptr, nullptr,
                                                              ORVANE_ROWS(kScreenProperties), ORVANE_NO_ROWS,
                                                              ORVANE_NO_ROWS});
    return d;
}

void ReleaseScreens() {
    std::vector<ObjectHeader*> objects;
    // The global is emptied before any object is unlocked, so nothing reached during the unlocks
    // sees a half-released list.
    objects.swap(gScreenObjects);
    for (ObjectHeader* object : objects) RuntimeUnlockObject(object);
    ReleaseCachedScreens();
}

extern "C" ObjectHeader* RuntimeScreen(int32_t index) {
    BuildScreenObjects();
    if (index < 0 || index >= int32_t(gScreenObjects.size())) {
        RaiseOutOfBoundsException();
        return nullptr;
    }
    ObjectHeader* object = gScreenObjects[size_t(index)];
    // The caller gets its own reference, while the list keeps the one it took at build time.
    RuntimeLockObject(object);
    return object;
}

extern "C" int32_t RuntimeScreenCount(void) { return int32_t(CachedScreens().size()); }

extern "C" int32_t screenRectGetter(ObjectHeader* screen, int32_t selector) {
    if (!screen) {
        RaiseNilObjectException();
        return 0;
    }
    ClassRecord* cls = ClassOfDefinition(ScreenDefinition());
    if (!cls || !RuntimeObjectIsa(screen, cls)) {
        RaiseIllegalCastException();
        return 0;
    }
    const ScreenObject* s = reinterpret_cast<const ScreenObject*>(screen);
    // Selectors below 4 read the whole rectangle and the others read the work area; selector & 3
    // picks the value. For example, selector 6 reads work.right - work.left, the available width.
    const RECT& r = selector < 4 ? s->bounds : s->work;
    switch (selector & 3) {
        case 0: return r.left;
        case 1: return r.top;
        case 2: return r.right - r.left;
        default: return r.bottom - r.top;
    }
}
