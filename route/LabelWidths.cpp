/*
 * Keeps texts up to kLongest in one interner whose entry value is the width, measured once when
 * the entry is first added. Longer texts bypass it.
 */
#include "route/LabelWidths.h"

namespace route {

orvane::TextInterner::Entry* LabelWidths::Remembered(StringValue* text) {
    if (!text || text->length > kLongest) return nullptr;
    bool added = false;
    orvane::TextInterner::Entry* e = texts_.Intern(text, &added);
    if (e && added) e->value = RuntimeGraphicsStringWidth(measure_, text);
    return e;
}

StringValue* LabelWidths::Shared(StringValue* text) {
    orvane::TextInterner::Entry* e = Remembered(text);
    return e ? e->text : text;
}

StringValue* LabelWidths::Label(const TextView& text, Text* made) {
    // Find looks up the bytes without making a string, so a repeated label costs nothing new; only
    // a miss builds *made and interns it.
    if (text.Length() <= kLongest) {
        const orvane::TextInterner::Entry* e = texts_.Find(text);
        if (e) return e->text;
    }
    *made = text.ToText();
    return Shared(made->Get());
}

int32_t LabelWidths::Width(StringValue* text) {
    orvane::TextInterner::Entry* e = Remembered(text);
    return e ? e->value : RuntimeGraphicsStringWidth(measure_, text);
}

}  // namespace route
