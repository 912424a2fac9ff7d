// The StaticText class: a TW_Pane the runtime paints itself (alignment,
// single or multiple lines, the underlined mnemonic, grey while disabled),
// raising AcceleratorKey when its mnemonic is pressed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orvane/abi.h"
#include "ui/ControlObject.h"

struct ObjectDefinition;

struct StaticTextObject {
    ControlObject control;
    StringValue* textFont;
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    int16_t textSize;
    StringValue* text;  // Text and Caption
    int16_t textAlign;  // 0 left, 1 centre, 2 right
    uint32_t textColor;
    uint8_t multiLine;
    StringValue* dataSource;
    StringValue* dataField;
};

static_assert(offsetof(StaticTextObject, textFont) == 104, "StaticText.TextFont");
static_assert(offsetof(StaticTextObject, bold) == 108, "StaticText.Bold");
static_assert(offsetof(StaticTextObject, italic) == 109, "StaticText.Italic");
static_assert(offsetof(StaticTextObject, underline) == 110, "StaticText.Underline");
static_assert(offsetof(StaticTextObject, textSize) == 112, "StaticText.TextSize");
static_assert(offsetof(StaticTextObject, text) == 116, "StaticText.Text");
static_assert(offsetof(StaticTextObject, textAlign) == 120, "StaticText.TextAlign");
static_assert(offsetof(StaticTextObject, textColor) == 124, "StaticText.TextColor");
static_assert(offsetof(StaticTextObject, multiLine) == 128, "StaticText.MultiLine");
static_assert(offsetof(StaticTextObject, dataSource) == 132, "StaticText.DataSource");
static_assert(offsetof(StaticTextObject, dataField) == 136, "StaticText.DataField");
static_assert(sizeof(StaticTextObject) == 140, "StaticText instance size");

inline StaticTextObject* AsStaticText(ObjectHeader* o) { return reinterpret_cast<StaticTextObject*>(o); }

ObjectDefinition* StaticTextDefinition();

// Events of StaticText in table order after those of RectControl.
enum StaticTextEvent : int32_t {
    kStaticTextAcceleratorKey, kStaticTextMouseDown, kStaticTextMouseDrag, kStaticTextMouseUp,
    kStaticTextEventCount
};

// The text colour drawn for a colour value: itself, or greyed while disabled.
COLORREF StaticTextDrawnColor(uint32_t color, bool enabled);
// Where a single line of that width starts in a control of that width.
int32_t StaticTextLineLeft(int32_t align, int32_t controlWidth, int32_t lineWidth);
// A text cut at CR, LF or CR LF.
std::vector<std::wstring> SplitStaticTextLines(const std::wstring& text);

// Entries of kind 4: AcceleratorKey of an enabled static text.
void InstallStaticTextAccelerators();
