// EditField's selection attributes: the Boolean styles, font, size, colour
// and alignment of the selection, read from and given to the rich edit,
// kept for the field while it has no pane, and the Toggle methods.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orvane/abi.h"

// Parameters of the Boolean selection properties and the Toggle methods.
enum SelectionFlag : int32_t {
    kSelBold, kSelUnderline, kSelItalic, kSelOutline, kSelShadow, kSelCondense, kSelExtend, kSelPlain
};

// The attributes given before the pane existed, to the selection the new
// control starts with.
void ApplyGivenSelectionStyle(const ObjectHeader* edit, HWND control);
// The field goes: so does its record of the selection's attributes.
void ForgetSelectionStyle(const ObjectHeader* edit);

// Property and method routines of the class rows.
extern "C" {
int32_t editSelFlagGetter(ObjectHeader* edit, int32_t flag) noexcept;
void editSelFlagSetter(ObjectHeader* edit, int32_t flag, int32_t value) noexcept;
StringValue* editSelTextFontGetter(ObjectHeader* edit, int32_t) noexcept;
void editSelTextFontSetter(ObjectHeader* edit, int32_t, StringValue* name) noexcept;
int32_t editSelTextSizeGetter(ObjectHeader* edit, int32_t) noexcept;
void editSelTextSizeSetter(ObjectHeader* edit, int32_t, int32_t size) noexcept;
uint32_t editSelTextColorGetter(ObjectHeader* edit, int32_t) noexcept;
void editSelTextColorSetter(ObjectHeader* edit, int32_t, uint32_t color) noexcept;
int32_t editSelAlignmentGetter(ObjectHeader* edit, int32_t) noexcept;
void editSelAlignmentSetter(ObjectHeader* edit, int32_t, int32_t alignment) noexcept;
void editToggleSelectionBold(ObjectHeader* edit) noexcept;
void editToggleSelectionUnderline(ObjectHeader* edit) noexcept;
void editToggleSelectionItalic(ObjectHeader* edit) noexcept;
void editToggleSelectionShadow(ObjectHeader* edit) noexcept;
void editToggleSelectionOutline(ObjectHeader* edit) noexcept;
void editToggleSelectionCondense(ObjectHeader* edit) noexcept;
void editToggleSelectionExtend(ObjectHeader* edit) noexcept;
}
