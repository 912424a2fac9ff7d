// The intrinsic class DragItem.
//
// A DragItem is what a DropObject event receives: the dropped item (for a
// file, its FolderItem; for text, the text), where the pointer was on the
// control or window when it was let go (MouseX, MouseY) and the rectangle
// of the drop (DropLeft, DropTop, DropWidth, DropHeight), in the receiver's
// coordinates. FolderItemAvailable and TextAvailable tell which it carries.
//
// A DockItem is the type of Application.DockItem and Window.DockItem. There
// is no dock on this platform, so both properties are nil and the class has
// no members.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvane/abi.h"

struct ObjectDefinition;

struct DragItemObject {
    ObjectHeader header;
    ObjectHeader* folderItem;  // FolderItem, one reference, or nil
    StringValue* text;         // one reference, or nil
    int32_t mouseX, mouseY;
    int32_t dropLeft, dropTop, dropWidth, dropHeight;
};
static_assert(offsetof(DragItemObject, folderItem) == 28, "DragItem.folderItem");
static_assert(offsetof(DragItemObject, text) == 32, "DragItem.text");
static_assert(offsetof(DragItemObject, mouseX) == 36, "DragItem.mouseX");
static_assert(offsetof(DragItemObject, dropLeft) == 44, "DragItem.dropLeft");
static_assert(sizeof(DragItemObject) == 60, "DragItem instance size");

ObjectDefinition* DragItemDefinition();

extern "C" {
int32_t __cdecl dragItemFolderItemAvailableGetter(ObjectHeader* item, int32_t parameter);
int32_t __cdecl dragItemTextAvailableGetter(ObjectHeader* item, int32_t parameter);
}
