// The Control and RectControl classes: what every control of a window has
// in common (pane creation, position, locks, visibility and enabling with
// their propagation to contained controls, closing a single control).
#pragma once

#include <cstdint>
#include <vector>

#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/StringMap.h"
#include "orvane/abi.h"
#include "ui/ControlEvents.h"
#include "ui/WindowObject.h"

struct ObjectDefinition;
struct ControlObject;

ObjectDefinition* ControlDefinition();
ObjectDefinition* RectControlDefinition();

bool IsControl(ObjectHeader* object);
// The name of the object's class, or nil.
inline StringValue* ClassNameOf(ObjectHeader* object) {
    return object && object->classPtr ? object->classPtr->name : nullptr;
}
// The control-list key of an object: its class name, "$" and the index when
// the index is 0 or more. One reference.
StringValue* ControlListKey(ObjectHeader* object, int32_t index);
// The same key from a class name.
StringValue* ControlKey(StringValue* className, int32_t index);
// Removes the control from its window's list and re-keys its array.
void RemoveWindowControl(ObjectHeader* window, ObjectHeader* control);
// Creating a control's pane: the class's CreatePane, then the control's
// states, cursor and delegate.
void CreateControlPane(ObjectHeader* control);
// The rect of a control after the window grew by (dW, dH).
Rect16 LockedRect(const ControlObject& control, int32_t dW, int32_t dH);
// The common finalizer part: the control's strings, cursor and handlers.
void __cdecl FinalizeControl(ObjectHeader* control);

// Calls f(control) for each Control of the window's list, in list order.
// Handlers may close controls or the window: the list is taken first, and
// each control is held while f runs.
template <typename F>
void ForEachWindowControl(ObjectHeader* window, F&& f) {
    StringMap* controls = window ? AsWindow(window)->controls : nullptr;
    if (!controls) return;
    std::vector<ObjectHandle> list;
    controls->ForEach([&](StringValue*, void* value) {
        auto* object = static_cast<ObjectHeader*>(value);
        if (IsControl(object)) list.push_back(ObjectHandle::Borrow(object));
    });
    for (const ObjectHandle& control : list) f(control.Get());
}
