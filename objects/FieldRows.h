// Property rows of plain fields, served by the generic accessors at the
// field's offset. A file names the struct its rows describe by defining
// FIELD_ROWS_OF before the rows and undefining it after them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/ObjectDefinition.h"

#define FIELD_AT(field) uint32_t(offsetof(FIELD_ROWS_OF, field))
#define BOOL_FIELD(name, field) {0, name, &kBooleanType, nullptr, "boolGetter", nullptr, "boolSetter", FIELD_AT(field)}
#define INT_FIELD(name, field) {0, name, &kIntegerType, nullptr, "intGetter", nullptr, "intSetter", FIELD_AT(field)}
#define SHORT_FIELD(name, field) \
    {0, name, &kIntegerType, nullptr, "shortGetter", nullptr, "shortSetter", FIELD_AT(field)}
#define STRING_FIELD(name, field) \
    {0, name, &kStringType, nullptr, "stringGetter", nullptr, "stringSetter", FIELD_AT(field)}
#define OBJECT_FIELD(name, type, field) {0, name, type, nullptr, "objGetter", nullptr, "objSetter", FIELD_AT(field)}
