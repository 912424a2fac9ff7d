// Boxes of a group's members, for the renderer to rule out what lies off
// the surface before it computes or draws anything for it. A box holds every
// point the member's drawing may produce (a text's box is generous: its width
// is not measured), before the pen's width and the surface offset. Kept per
// Group2D while no field has been written since (objects/FieldWrites.h), so a
// group drawn again costs its visible members, not all of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "orvane/abi.h"

struct MemberBox {
    // Nothing drawn: min above max. Not known: from -infinity to +infinity.
    float minX, minY, maxX, maxY;
};

struct GroupBoxes {
    static constexpr int32_t kBlock = 64;  // members per block box
    std::vector<MemberBox> members;        // one per member, in index order
    std::vector<MemberBox> blocks;         // member k is in block k / kBlock
    MemberBox all;                         // the whole group
    // Each member (and each member of theirs) is referenced once, by its
    // group only: moving one member moves nothing else.
    bool unshared = true;
    // Some oval member draws its frame with a pen of its own and then sets
    // the pen to 1 x 1, which later members' lines use.
    bool setsPen = false;
    uint64_t writes = 0;  // the field write count they were made at
};

// The member boxes of a Group2D as it is now (made again after any field
// write), nil for anything else.
const GroupBoxes* BoxesOfGroup(ObjectHeader* group);
// Called when a group is finalized.
void ForgetGroupBoxes(ObjectHeader* group);
// How many times a group's boxes were made by reading its members (for
// tests and figures).
int64_t GroupBoxesGatheredByReading();

// The boxes of a large Group2D gathered along a pass that rewrites every
// member in index order (a scale of the whole group): each member is given
// once it is final, while it is still at hand, and the boxes are kept when
// the pass ends, so the next drawing finds them made instead of reading
// every member again. Nothing is kept if a member is held elsewhere too (it
// could be rewritten again later in the pass).
struct BoxesAlongState;
class BoxesAlong {
public:
    static constexpr int32_t kAlongAtLeast = 4 * GroupBoxes::kBlock;
    explicit BoxesAlong(ObjectHeader* group);
    ~BoxesAlong();
    BoxesAlong(const BoxesAlong&) = delete;
    BoxesAlong& operator=(const BoxesAlong&) = delete;
    void Member(ObjectHeader* m);

private:
    std::unique_ptr<BoxesAlongState> state_;  // nil when nothing is gathered
};
