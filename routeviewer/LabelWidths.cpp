#include "routeviewer/LabelWidths.h"

namespace route {

namespace {

constexpr int32_t kSlots = 8192;  // a power of two
constexpr int32_t kLongest = 64;  // longer texts are measured every time

struct Slot {
    StringValue* text;  // one reference; nil when free
    int32_t width;
    uint32_t hash;      // of the text's bytes, and its length: most slots
    int32_t length;     // that do not hold the text are passed without reading it
};

// In static storage: too large for the stack.
Slot gSlots[kSlots];
int32_t gUsed;
bool gInUse;

uint32_t Hash(const uint8_t* b, int32_t n) {
    uint32_t h = 2166136261u;
    for (int32_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    return h;
}

bool SameBytes(StringValue* a, StringValue* b) {
    if (a->length != b->length || a->encoding != b->encoding) return false;
    for (int32_t i = 1; i <= a->length; ++i)
        if (a->text[i] != b->text[i]) return false;
    return true;
}

bool Holds(const Slot& slot, StringValue* text, uint32_t hash) {
    return slot.hash == hash && slot.length == text->length && SameBytes(slot.text, text);
}

}  // namespace

LabelWidths::LabelWidths(ObjectHeader* measure) : measure_(measure), owner_(!gInUse) {
    if (owner_) gInUse = true;
}

LabelWidths::~LabelWidths() {
    if (!owner_) return;
    for (int32_t i = 0; i < kSlots; ++i) {
        RuntimeUnlockString(gSlots[i].text);
        gSlots[i].text = nullptr;
    }
    gUsed = 0;
    gInUse = false;
}

// The slot that holds text, or the free slot where it would go.
uint32_t LabelWidths::Find(StringValue* text, uint32_t hash) const {
    uint32_t i = hash & (kSlots - 1);
    while (gSlots[i].text && !Holds(gSlots[i], text, hash)) i = (i + 1) & (kSlots - 1);
    return i;
}

StringValue* LabelWidths::Shared(StringValue* text) {
    if (!owner_ || !text || text->length > kLongest) return text;
    const uint32_t hash = Hash(text->text + 1, text->length);
    const uint32_t i = Find(text, hash);
    StringValue* shown = text;
    int32_t width;
    if (gSlots[i].text) {
        shown = gSlots[i].text;
        width = gSlots[i].width;
    } else {
        width = RuntimeGraphicsStringWidth(measure_, text);
        Remember(i, text, hash, width);
    }
    // Held here too, so that the record cannot be freed and its address
    // come back as another text while it is the last one.
    last_ = Text::Borrow(shown);
    lastWidth_ = width;
    return shown;
}

void LabelWidths::Remember(uint32_t slot, StringValue* text, uint32_t hash, int32_t width) {
    if (gUsed >= kSlots / 2) return;  // keep the table at most half full
    RuntimeLockString(text);
    gSlots[slot] = Slot{text, width, hash, text->length};
    ++gUsed;
}

int32_t LabelWidths::Width(StringValue* text) {
    if (!owner_ || !text || text->length > kLongest) return RuntimeGraphicsStringWidth(measure_, text);
    if (text == last_.Get()) return lastWidth_;
    const uint32_t hash = Hash(text->text + 1, text->length);
    const uint32_t i = Find(text, hash);
    if (gSlots[i].text) return gSlots[i].width;
    const int32_t width = RuntimeGraphicsStringWidth(measure_, text);
    Remember(i, text, hash, width);
    return width;
}

}  // namespace route
