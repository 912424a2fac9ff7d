/*
 * Defines DockItem once, on the first call, with a 28-byte instance and no rows.
 */
#include "ui/DockItem.h"

#include "objects/ObjectDefinition.h"

ObjectDefinition* DockItemDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{"DockItem", nullptr, 28, nullptr, nullptr,
                                                              ORVANE_NO_ROWS, ORVANE_NO_ROWS, ORVANE_NO_ROWS});
    return d;
}
