// Label widths remembered by text for one walk: labels repeat (radii,
// limits, station names), and each measurement is a call into the font
// engine. A width depends only on the text and the measuring Graphics, which
// stays the same for the whole walk.
#pragma once

#include "routeviewer/RouteHandles.h"

namespace route {

class LabelWidths {
public:
    explicit LabelWidths(ObjectHeader* measure);
    ~LabelWidths();
    LabelWidths(const LabelWidths&) = delete;
    LabelWidths& operator=(const LabelWidths&) = delete;

    int32_t Width(StringValue* text);
    // An equal text (same bytes and encoding) measured before in this walk,
    // else text itself: labels that repeat can share one record.
    StringValue* Shared(StringValue* text);

private:
    ObjectHeader* measure_;
    // The record Shared last found in the table and its width: the label
    // made next is measured with it.
    StringValue* lastShared_ = nullptr;
    int32_t lastWidth_ = 0;
    bool owner_;  // holds the shared table (one walk at a time uses it)
};

}  // namespace route
