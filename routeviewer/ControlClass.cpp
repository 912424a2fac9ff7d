/*
 * Declares control classes at run time. Each class gets a constructor method and a _PaneChild
 * interface. The interface entries are its layout routine, a set-window routine that does nothing,
 * and an index getter that reads an integer stored inside the control object.
 */
#include "routeviewer/ControlClass.h"

#include "orvane/classes.h"
#include "orvane/literal.h"

namespace viewer {

using namespace orvane::classes;

namespace {

void __cdecl ControlSetWindow(ObjectHeader*, ObjectHeader*) {}

int32_t __cdecl ControlIndex(ObjectHeader* self) { return ControlIndexField(self); }

}  // namespace

int32_t& ControlIndexField(ObjectHeader* control) {
    // The index lives at byte offset kControlIndexAt of the object; returning a reference lets
    // callers both read and set it.
    return *reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(control) + kControlIndexAt);
}

ClassRecord* DeclareControlClass(ClassRecord*& global, const ControlClassShape& shape,
                                 orvane::Rows<orvane::EventRow> events) {
    const orvane::MethodRow methods[] = {{0, shape.constructor, ORVANE_TEXT("Constructor%%o<Control>i")}};
    ClassRecord* c = orvane::DeclareClass(global, {shape.name, shape.base, 0, 1}, methods, events);
    if (!c) return nullptr;
    // The interface takes the slot after the base class's own interfaces.
    MethodEntry* paneChild =
        orvane::SetInterface(c, shape.base->interfaceCount, ORVANE_TEXT("_PaneChild"), kPaneChildEntries);
    orvane::SetVtableEntry(paneChild, kPaneChildLayout, shape.layout, ORVANE_TEXT("_Layout%%o<Control>"));
    orvane::SetVtableEntry(paneChild, kPaneChildSetWindow, orvane::Routine(&ControlSetWindow),
                           ORVANE_TEXT("_SetWindow%%o<Control>o<Window>"));
    orvane::SetVtableEntry(paneChild, kPaneChildIndex, orvane::Routine(&ControlIndex),
                           ORVANE_TEXT("_Index%i%o<Control>"));
    return c;
}

}  // namespace viewer
