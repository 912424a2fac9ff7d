// EditField's styled text: style data read into runs and given to the rich
// edit's text (TextStyleData, SetTextAndStyle).
#pragma once

#include <windows.h>

#include "orvane/abi.h"
#include "ui/EditField.h"

// The whole text plain in the field's colour, then each run's attributes;
// the selection is kept. The format of style data is described in
// ui/EditFieldStyledText.cpp.
void ApplyStyleData(HWND control, const EditFieldObject* o, StringValue* style);

// Property and method routines of the class rows.
extern "C" {
void editTextStyleDataSetter(ObjectHeader* edit, int32_t, StringValue* style) noexcept;
void editSetTextAndStyle(ObjectHeader* edit, StringValue* text, StringValue* style) noexcept;
ObjectHeader* editStyledTextPrinter(ObjectHeader* edit, ObjectHeader*, int32_t) noexcept;
}
