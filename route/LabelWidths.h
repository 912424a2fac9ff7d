// Label widths remembered by text for one walk: labels repeat (radii,
// limits, station names), and each measurement is a call into the font
// engine. A width depends only on the text and the measuring Graphics, which
// stays the same for the whole walk. Equal texts also share one record, so
// a route's thousand "600" labels cost one string.
#pragma once

#include "route/RouteText.h"

namespace route {

class LabelWidths {
public:
    explicit LabelWidths(ObjectHeader* measure) : measure_(measure) {}

    // The width of the text at the measuring Graphics.
    int32_t Width(StringValue* text);
    // An equal text (same bytes and encoding) seen before in this walk, else
    // text itself; its width is remembered.
    StringValue* Shared(StringValue* text);
    // The same for the bytes: a text seen before, else a new one made into
    // *made.
    StringValue* Label(const TextView& text, Text* made);

private:
    static constexpr int32_t kLongest = 64;  // longer texts are measured every time

    orvane::TextInterner::Entry* Remembered(StringValue* text);

    ObjectHeader* measure_;
    orvane::TextInterner texts_;  // value: the width
};

}  // namespace route
