// The EditField class: a rich edit control in a pane of its own, its text
// read from and given to the native control, its styles, colours, font,
// limit and selection, the selection's attributes and styled text, line and
// character positions, TextChange and SelChange, and the Edit menu's cut,
// copy, paste, clear and undo served while it has the focus.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvane/abi.h"
#include "ui/ControlObject.h"

struct ObjectDefinition;

ObjectDefinition* EditFieldDefinition();

struct EditFieldObject {
    ControlObject control;
    StringValue* text;  // the stored Text: what the property gives without a pane
    StringValue* textFont;
    StringValue* dataSource;
    StringValue* dataField;
    StringValue* textStyleData;  // as given: TextStyleData or SetTextAndStyle
    int32_t textSize;
    uint32_t textColor;  // colour values
    uint32_t backColor;
    int32_t limitText;  // characters; 0 for none
    int32_t alignment;  // 0 default, 1 left, 2 centre, 3 right
    int32_t selStart;   // the selection given before the pane exists
    int32_t selLength;
    uint8_t border;
    uint8_t multiLine;
    uint8_t scrollBarHorizontal;
    uint8_t scrollBarVertical;
    uint8_t styled;
    uint8_t acceptTabs;
    uint8_t password;
    uint8_t readOnly;
    uint8_t liveUpdate;
    uint8_t useFocusRing;
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
};

static_assert(offsetof(EditFieldObject, text) == 104, "EditField.Text");
static_assert(offsetof(EditFieldObject, textFont) == 108, "EditField.TextFont");
static_assert(offsetof(EditFieldObject, dataSource) == 112, "EditField.DataSource");
static_assert(offsetof(EditFieldObject, dataField) == 116, "EditField.DataField");
static_assert(offsetof(EditFieldObject, textStyleData) == 120, "EditField.TextStyleData");
static_assert(offsetof(EditFieldObject, textSize) == 124, "EditField.TextSize");
static_assert(offsetof(EditFieldObject, textColor) == 128, "EditField.TextColor");
static_assert(offsetof(EditFieldObject, backColor) == 132, "EditField.BackColor");
static_assert(offsetof(EditFieldObject, limitText) == 136, "EditField.LimitText");
static_assert(offsetof(EditFieldObject, alignment) == 140, "EditField.Alignment");
static_assert(offsetof(EditFieldObject, selStart) == 144, "EditField.SelStart");
static_assert(offsetof(EditFieldObject, selLength) == 148, "EditField.SelLength");
static_assert(offsetof(EditFieldObject, border) == 152, "EditField.Border");
static_assert(offsetof(EditFieldObject, multiLine) == 153, "EditField.MultiLine");
static_assert(offsetof(EditFieldObject, scrollBarHorizontal) == 154, "EditField.ScrollBarHorizontal");
static_assert(offsetof(EditFieldObject, scrollBarVertical) == 155, "EditField.ScrollBarVertical");
static_assert(offsetof(EditFieldObject, styled) == 156, "EditField.Styled");
static_assert(offsetof(EditFieldObject, acceptTabs) == 157, "EditField.AcceptTabs");
static_assert(offsetof(EditFieldObject, password) == 158, "EditField.Password");
static_assert(offsetof(EditFieldObject, readOnly) == 159, "EditField.ReadOnly");
static_assert(offsetof(EditFieldObject, liveUpdate) == 160, "EditField.LiveUpdate");
static_assert(offsetof(EditFieldObject, useFocusRing) == 161, "EditField.UseFocusRing");
static_assert(offsetof(EditFieldObject, bold) == 162, "EditField.Bold");
static_assert(offsetof(EditFieldObject, italic) == 163, "EditField.Italic");
static_assert(offsetof(EditFieldObject, underline) == 164, "EditField.Underline");
static_assert(sizeof(EditFieldObject) == 168, "EditField instance size");

inline EditFieldObject* AsEditField(ObjectHeader* o) { return reinterpret_cast<EditFieldObject*>(o); }

// Events of EditField in table order after those of RectControl.
enum EditFieldEvent : int32_t {
    kEditKeyDown, kEditGotFocus, kEditLostFocus, kEditMouseDown, kEditMouseUp, kEditSelChange, kEditTextChange,
    kEditEnableMenuItems, kEditEventCount
};

// Property indexes of EditField (after Control's 7 and RectControl's 18).
enum EditFieldProperty : int32_t {
    kEditText = 25, kEditTextStyleData, kEditBorder, kEditMultiLine, kEditReadOnly, kEditPassword, kEditStyled,
    kEditAcceptTabs, kEditTextColor, kEditBackColor, kEditScrollBarHorizontal, kEditScrollBarVertical,
    kEditScrollBar, kEditTextFont, kEditTextSize, kEditBold, kEditItalic, kEditUnderline, kEditSelStart,
    kEditSelLength, kEditSelText, kEditLimitText, kEditSelBold, kEditSelUnderline, kEditSelItalic,
    kEditSelOutline, kEditSelShadow, kEditSelCondense, kEditSelExtend, kEditSelPlain, kEditSelTextFont,
    kEditSelTextSize, kEditSelTextColor, kEditLiveUpdate, kEditUseFocusRing, kEditDataSource, kEditDataField,
    kEditAlignment, kEditSelAlignment, kEditPropertyEnd
};
