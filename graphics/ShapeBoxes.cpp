#include "graphics/ShapeBoxes.h"

#include <cmath>
#include <unordered_map>

#include "graphics/Shapes2D.h"
#include "objects/FieldWrites.h"

namespace {

constexpr double kInfinity = HUGE_VAL;
constexpr double kOpacityThreshold = 0.5;
constexpr double kThinBorderLimit = 1.5;
constexpr double kLargestTextSize = 4096;

// A box being gathered in doubles; any point that is not finite makes it unknown.
struct Extent {
    double minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
    bool unknown = false;

    void Add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            unknown = true;
            return;
        }
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    void AddAround(double x, double y, double r) {
        if (!std::isfinite(r)) {
            unknown = true;
            return;
        }
        Add(x - r, y - r);
        Add(x + r, y + r);
    }
    void Add(const MemberBox& b) {
        if (b.minX > b.maxX || b.minY > b.maxY) return;
        if (!std::isfinite(b.minX) || !std::isfinite(b.maxX) || !std::isfinite(b.minY) || !std::isfinite(b.maxY)) {
            unknown = true;
            return;
        }
        Add(b.minX, b.minY);
        Add(b.maxX, b.maxY);
    }
};

const MemberBox kNothing{float(kInfinity), float(kInfinity), float(-kInfinity), float(-kInfinity)};
const MemberBox kUnknown{float(-kInfinity), float(-kInfinity), float(kInfinity), float(kInfinity)};

// Two pixels to spare, and room for the rounding of coordinates far out and
// of the floats they are kept in (a float is within 6e-8 of its double).
MemberBox Stored(const Extent& e) {
    if (e.unknown) return kUnknown;
    if (e.minX > e.maxX) return kNothing;
    double reach = std::fabs(e.minX);
    for (double v : {e.maxX, e.minY, e.maxY}) reach = std::fabs(v) > reach ? std::fabs(v) : reach;
    double pad = 2 + reach * 1e-6;
    MemberBox b{float(e.minX - pad), float(e.minY - pad), float(e.maxX + pad), float(e.maxY + pad)};
    if (!std::isfinite(b.minX) || !std::isfinite(b.minY) || !std::isfinite(b.maxX) || !std::isfinite(b.maxY))
        return kUnknown;
    return b;
}

// Every point of an arc's outline (the centre left out): within the length
// of its sweep on the larger radius from its first point, or for sweeps
// beyond a quarter within the larger radius of the centre. Cheaper than the
// arc's tight box, and as good for telling what lies off the picture.
bool ArcReach(const ArcShapeObject* a, Extent& e) {
    const RectShapeObject& r = a->oval.rect;
    const Object2DObject& s = r.base;
    constexpr double kLarge = 1e100;
    const double radius = 0.5 * std::fmax(std::fabs(r.width), std::fabs(r.height)) * std::fabs(s.scale);
    if (!(radius < kLarge) || !(std::fabs(s.x) < kLarge) || !(std::fabs(s.y) < kLarge) ||
        !(std::fabs(a->startAngle) <= 64) || !std::isfinite(a->arcAngle) || !std::isfinite(s.rotation))
        return false;
    const double sweep = std::fabs(a->arcAngle) < 6.283185307179586 ? std::fabs(a->arcAngle)
                                                                    : std::fabs(std::fmod(a->arcAngle, 6.283185307179586));
    if (sweep > 1.5707963267948966) {
        e.AddAround(s.x, s.y, radius * (1 + 1e-9) + 1e-9);
        return true;
    }
    double x = r.width / 2 * std::cos(a->startAngle), y = r.height / 2 * std::sin(a->startAngle);
    // Turned as the outline is turned: not within the threshold.
    if (!(s.rotation >= -0.00001 && s.rotation <= 0.00001)) {
        const double c = std::cos(s.rotation), n = std::sin(s.rotation);
        const double tx = x * c - y * n;
        y = x * n + y * c;
        x = tx;
    }
    const double margin = (radius + std::fabs(s.x) + std::fabs(s.y)) * 1e-9 + 1e-9;
    e.AddAround(s.x + x * s.scale, s.y + y * s.scale, radius * sweep + margin);
    return true;
}

bool FillShows(const Object2DObject& s) { return s.fillOpacity >= kOpacityThreshold; }
bool BorderShows(const Object2DObject& s) { return s.borderOpacity >= kOpacityThreshold && s.borderWidth > 0; }
// A thick border is a band with mitred corners, which may reach far out: its
// shape is never ruled out.
bool ThickBorder(const Object2DObject& s) {
    double w = s.borderWidth * s.scale;
    return BorderShows(s) && !(w < kThinBorderLimit || !std::isfinite(w));
}

// Half the diagonal of a rectangle-based shape on the surface: its outline,
// turned or not, lies within it around (X, Y).
double HalfDiagonal(const RectShapeObject& r) {
    return 0.5 * std::sqrt(r.width * r.width + r.height * r.height) * std::fabs(r.base.scale);
}

void AddCurvePoints(const CurveShapeObject* c, Extent& e) {
    e.Add(c->base.x, c->base.y);
    e.Add(c->x2, c->y2);
    // A Bezier curve lies in the hull of its control points.
    if (c->order == 1 || c->order == 2) {
        e.Add(c->control[0][0], c->control[0][1]);
        e.Add(c->control[1][0], c->control[1][1]);
    }
}

// Every text the width of two ems per byte (a character takes at least one
// byte in any encoding), ascent and descent two ems each, turned any way
// about its anchor; an em is taken as half as large again as the font's
// height in pixels, which is its size.
double TextReach(const StringShapeObject* s) {
    volatile double product = s->textSize * s->base.scale;
    double size = product;
    int32_t pixels = int32_t(size);
    if (pixels == 0) pixels = 12;
    double em = 1.5 * std::fabs(double(pixels)) + 4;
    double bytes = s->text ? double(s->text->length) : 0;
    return bytes * 2 * em + 4 * em + 8;
}

int64_t gGatheredByReading = 0;

struct Building {
    std::vector<ObjectHeader*> path;  // groups whose boxes are being made
};

MemberBox BoxOf(ObjectHeader* m, Building& building, bool* unshared, bool* setsPen);

std::unordered_map<ObjectHeader*, GroupBoxes>& Cache() {
    static std::unordered_map<ObjectHeader*, GroupBoxes> cache;
    return cache;
}

// A group's boxes gathered member by member, in index order, and kept once
// all are there. From the start on, writes to the group and its members are
// counted.
class Gathering {
public:
    Gathering(ObjectHeader* group, Building& building) : group_(group), building_(building) {
        building_.path.push_back(group);
        WatchFields(group);
        boxes_.members.reserve(size_t(reinterpret_cast<const GroupObject*>(group)->count));
    }
    ~Gathering() { building_.path.pop_back(); }
    Gathering(const Gathering&) = delete;
    Gathering& operator=(const Gathering&) = delete;

    void Add(ObjectHeader* m) {
        if (m && m->refCount != 1) boxes_.unshared = false;
        WatchFields(m);
        const MemberBox b = BoxOf(m, building_, &boxes_.unshared, &boxes_.setsPen);
        boxes_.members.push_back(b);
        block_.Add(b);
        if (boxes_.members.size() % GroupBoxes::kBlock == 0) EndBlock();
    }
    // Valid from the write count now on.
    const GroupBoxes* Keep() {
        if (boxes_.members.size() % GroupBoxes::kBlock != 0) EndBlock();
        boxes_.all = Stored(all_);
        boxes_.writes = FieldWriteCount();
        GroupBoxes& kept = Cache()[group_];
        kept = std::move(boxes_);
        return &kept;
    }

private:
    void EndBlock() {
        const MemberBox stored = Stored(block_);
        boxes_.blocks.push_back(stored);
        all_.Add(stored);
        block_ = Extent();
    }

    ObjectHeader* group_;
    Building& building_;
    GroupBoxes boxes_;
    Extent all_, block_;
};

bool MayGather(ObjectHeader* group, const Building& building) {
    for (ObjectHeader* g : building.path)
        if (g == group) return false;
    return int32_t(building.path.size()) < kShapeNestingBudget;
}

const GroupBoxes* Boxes(ObjectHeader* group, Building& building) {
    auto& cache = Cache();
    auto found = cache.find(group);
    if (found != cache.end() && found->second.writes == FieldWriteCount()) return &found->second;
    if (!MayGather(group, building)) return nullptr;
    ++gGatheredByReading;
    Gathering gathering(group, building);
    const GroupObject* g = reinterpret_cast<const GroupObject*>(group);
    for (int32_t i = 0; i < g->count; ++i) gathering.Add(g->members[i]);
    return gathering.Keep();
}

MemberBox BoxOf(ObjectHeader* m, Building& building, bool* unshared, bool* setsPen) {
    if (!m) return kNothing;
    const Object2DObject& s = *AsShape(m);
    Extent e;
    switch (s.tag) {
    case kTagStringShape: {
        const StringShapeObject* t = reinterpret_cast<const StringShapeObject*>(m);
        if (!FillShows(s)) return kNothing;
        e.AddAround(s.x, s.y, TextReach(t));
        break;
    }
    case kTagFigureShape: {
        if (ThickBorder(s)) return kUnknown;
        if (!FillShows(s) && !BorderShows(s)) return kNothing;
        const GroupObject* f = reinterpret_cast<const GroupObject*>(m);
        for (int32_t i = 0; i < f->count; ++i) {
            ObjectHeader* c = f->members[i];
            if (!c) continue;
            if (c->refCount != 1) *unshared = false;
            WatchFields(c);
            if (ShapeTag(c) == kTagCurveShape) AddCurvePoints(reinterpret_cast<const CurveShapeObject*>(c), e);
        }
        break;
    }
    case kTagCurveShape:
        if (ThickBorder(s)) return kUnknown;
        if (!FillShows(s) && !BorderShows(s)) return kNothing;
        AddCurvePoints(reinterpret_cast<const CurveShapeObject*>(m), e);
        break;
    case kTagArcShape: {
        if (ThickBorder(s)) return kUnknown;
        if (!FillShows(s) && !BorderShows(s)) return kNothing;
        if (!ArcReach(reinterpret_cast<const ArcShapeObject*>(m), e)) return kUnknown;
        if (FillShows(s)) e.Add(s.x, s.y);  // filled as a pie slice: the centre too
        break;
    }
    case kTagOvalShape:
        if (BorderShows(s)) *setsPen = true;
        [[fallthrough]];
    case kTagRectShape:
    case kTagRoundRectShape: {
        if (ThickBorder(s)) return kUnknown;
        if (!FillShows(s) && !BorderShows(s)) return kNothing;
        e.AddAround(s.x, s.y, HalfDiagonal(*reinterpret_cast<const RectShapeObject*>(m)));
        break;
    }
    case kTagPixmapShape: {
        if (ThickBorder(s)) return kUnknown;
        if (!FillShows(s) && !BorderShows(s)) return kNothing;
        // A turned image is copied through a box a few pixels larger than its turned rectangle.
        e.AddAround(s.x, s.y, HalfDiagonal(*reinterpret_cast<const RectShapeObject*>(m)) + 16);
        break;
    }
    case kTagGroup2D: {
        const GroupBoxes* inner = Boxes(m, building);
        if (!inner) return kUnknown;
        if (!inner->unshared) *unshared = false;
        if (inner->setsPen) *setsPen = true;
        return inner->all;
    }
    default: return kNothing;  // plain Object2D and unknown kinds draw nothing
    }
    return Stored(e);
}

}  // namespace

const GroupBoxes* BoxesOfGroup(ObjectHeader* group) {
    if (ShapeTag(group) != kTagGroup2D) return nullptr;
    Building building;
    return Boxes(group, building);
}

int64_t GroupBoxesGatheredByReading() { return gGatheredByReading; }

struct BoxesAlongState {
    Building building;
    Gathering gathering;
    bool kept = true;
    explicit BoxesAlongState(ObjectHeader* group) : gathering(group, building) {}
};

BoxesAlong::BoxesAlong(ObjectHeader* group) {
    if (ShapeTag(group) == kTagGroup2D && reinterpret_cast<const GroupObject*>(group)->count >= kAlongAtLeast)
        state_ = std::make_unique<BoxesAlongState>(group);
}

void BoxesAlong::Member(ObjectHeader* m) {
    if (!state_) return;
    // A member held elsewhere too may be rewritten again further on.
    if (m && m->refCount != 1) state_->kept = false;
    if (state_->kept) state_->gathering.Add(m);
}

BoxesAlong::~BoxesAlong() {
    if (state_ && state_->kept) state_->gathering.Keep();
}

void ForgetGroupBoxes(ObjectHeader* group) { Cache().erase(group); }
