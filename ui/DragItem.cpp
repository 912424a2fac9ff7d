/*
 * Defines the DragItem class. Its property rows map names onto DragItemObject fields, and two
 * Boolean getters report whether the item carries a FolderItem or nonempty text. The finalizer
 * drops the item's FolderItem and string references. AsDragItem checks a getter's receiver,
 * raising a nil-object or illegal-cast exception and giving nil, so the getter then answers 0.
 */
#include "ui/DragItem.h"

#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "orvane/exports.h"
#include "strings/string.h"

namespace {

DragItemObject* AsDragItem(ObjectHeader* item) {
    if (!item) {
        RaiseNilObjectException();
        return nullptr;
    }
    // A nil class record is treated like a failed isa test: the receiver raises an illegal-cast
    // exception.
    ClassRecord* cls = ClassOfDefinition(DragItemDefinition());
    if (!cls || !RuntimeObjectIsa(item, cls)) {
        RaiseIllegalCastException();
        return nullptr;
    }
    return reinterpret_cast<DragItemObject*>(item);
}

void __cdecl FinalizeDragItem(ObjectHeader* item) {
    auto* d = reinterpret_cast<DragItemObject*>(item);
    RuntimeUnlockObject(d->folderItem);
    StringRelease(d->text);
    // The fields are cleared after their references are dropped.
    d->folderItem = nullptr;
    d->text = nullptr;
}

}  // namespace

extern "C" int32_t dragItemFolderItemAvailableGetter(ObjectHeader* item, int32_t) {
    DragItemObject* d = AsDragItem(item);
    return d && d->folderItem ? 1 : 0;
}

extern "C" int32_t dragItemTextAvailableGetter(ObjectHeader* item, int32_t) {
    DragItemObject* d = AsDragItem(item);
    return d && StringLength(d->text) > 0 ? 1 : 0;
}

namespace {

const ClassTypeRef kFolderItemType = ORVANE_CLASS_TYPE("FolderItem");

// Names the struct that the field macros of the rows below take their fields from. It is undefined
// again right after the table.
#define FIELD_ROWS_OF DragItemObject
PropertyRow kDragItemProperties[] = {
    OBJECT_FIELD("FolderItem", &kFolderItemType.header, folderItem),
    STRING_FIELD("Text", text),
    INT_FIELD("MouseX", mouseX),
    INT_FIELD("MouseY", mouseY),
    INT_FIELD("DropLeft", dropLeft),
    INT_FIELD("DropTop", dropTop),
    INT_FIELD("DropWidth", dropWidth),
    INT_FIELD("DropHeight", dropHeight),
    {0, "FolderItemAvailable", &kBooleanType, Fn(&dragItemFolderItemAvailableGetter),
     "dragItemFolderItemAvailableGetter", nullptr, nullptr, 0},
    {0, "TextAvailable", &kBooleanType, Fn(&dragItemTextAvailableGetter), "dragItemTextAvailableGetter", nullptr,
     nullptr, 0},
};
#undef FIELD_ROWS_OF

}  // namespace

ObjectDefinition* DragItemDefinition() {
    // The function-local static means DefineClass runs only on the first call, and later calls
    // return the same definition.
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "DragItem", nullptr, int32_t(sizeof(DragItemObject)), nullptr, FinalizeDragItem,
        ORVANE_ROWS(kDragItemProperties), ORVANE_NO_ROWS, ORVANE_NO_ROWS});
    return d;
}
