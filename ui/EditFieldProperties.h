// EditField's properties of the whole field and of the selection's extent:
// Text; the ReadOnly and Password states; TextColor, BackColor, the font and
// its style; LimitText; Alignment; SelStart, SelLength and SelText. Each is
// kept in the object and given to the rich edit while the pane exists.
#pragma once

#include <cstdint>

#include "orvane/abi.h"

// Property routines of the class rows (Text and setString: orvane/exports.h).
extern "C" {
void editFlagSetter(ObjectHeader* edit, int32_t field, int32_t value);
void editAppearanceSetter(ObjectHeader* edit, int32_t field, int32_t value);
void editTextFontSetter(ObjectHeader* edit, int32_t, StringValue* name);
void editLimitTextSetter(ObjectHeader* edit, int32_t, int32_t limit);
void editAlignmentSetter(ObjectHeader* edit, int32_t, int32_t alignment);
int32_t editSelectionGetter(ObjectHeader* edit, int32_t selector);
void editSelectionSetter(ObjectHeader* edit, int32_t selector, int32_t value);
StringValue* editSelTextGetter(ObjectHeader* edit, int32_t) noexcept;
void editSelTextSetter(ObjectHeader* edit, int32_t, StringValue* text) noexcept;
}
