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
    // else text itself, measured now: labels that repeat share one record,
    // and the width of the label made next is known without a look-up.
    StringValue* Shared(StringValue* text);

private:
    uint32_t Find(StringValue* text, uint32_t hash) const;
    void Remember(uint32_t slot, StringValue* text, uint32_t hash, int32_t width);

    ObjectHeader* measure_;
    Text last_;  // the text Shared gave last, and its width
    int32_t lastWidth_ = 0;
    bool owner_;  // holds the shared table (one walk at a time uses it)
};

}  // namespace route
