/*
 * Implements the runtime side of 2D shape objects: init and fini hooks that set each object's tag
 * and defaults, offset-based property setters and getters, group member storage, curve building
 * for figures, and point hit tests. A write to position, scale or rotation goes through
 * Object2DDoubleSetter. On a group, that setter carries the change down to each member through the
 * same setter. On a curve, it moves the end and control points along with the start. Group members
 * sit in a pool-allocated array; a member is locked when stored and unlocked when removed,
 * replaced or finalized. A path of groups currently being transformed stops a group that contains
 * itself from being entered again.
 */
#include "graphics/Shapes2D.h"

#include <cmath>
#include <cstring>

#include "graphics/Picture.h"
#include "graphics/ShapeBoxes.h"
#include "graphics/Shapes2DAccessors.h"
#include "objects/FieldWrites.h"
#include "objects/ObjectDefinition.h"
#include "objects/RuntimeExceptionFoundation.h"
#include "orvane/exports.h"
#include "strings/MemoryPool.h"
#include "strings/string.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;

// Gives a typed pointer at a byte offset from the start of the object, header included, the same
// offsets the setters receive.
template <typename T>
T* Field(ObjectHeader* o, int32_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(o) + offset);
}

GroupObject* AsGroup(ObjectHeader* o) { return reinterpret_cast<GroupObject*>(o); }
CurveShapeObject* AsCurve(ObjectHeader* o) { return reinterpret_cast<CurveShapeObject*>(o); }

// Offsets inside the Object2D fields (and not in the header) are the only
// ones a setter may write: anything else would corrupt the object.
bool DoubleFieldFits(ObjectHeader* o, int32_t offset) {
    if (!o || offset < int32_t(sizeof(ObjectHeader))) return false;
    // Without a class record the size of a plain Object2D is used. The whole double must end
    // inside the instance: with a size of 64, offset 56 passes and 57 fails.
    int32_t size = o->classPtr ? o->classPtr->instanceSize : kObject2DSize;
    return offset <= size - 8;
}

// ---- Transforms ----------------------------------------------------------------------

// Groups being transformed on the current path; a group that holds itself
// (directly or further down) is not entered again.
ObjectHeader* gTransformPath[kShapeNestingBudget];
// Count of valid entries in gTransformPath. TransformScope keeps it balanced by pushing in its
// constructor and popping in its destructor.
int32_t gTransformDepth = 0;

// Guard that pushes a group on the transform path. It does not enter when the path is full or the
// group is already on it; the caller then leaves the members alone but still writes the group's
// own field.
class TransformScope {
public:
    explicit TransformScope(ObjectHeader* group) : entered_(false) {
        if (gTransformDepth >= kShapeNestingBudget) return;
        for (int32_t i = 0; i < gTransformDepth; ++i)
            if (gTransformPath[i] == group) return;
        gTransformPath[gTransformDepth++] = group;
        entered_ = true;
    }
    ~TransformScope() {
        if (entered_) --gTransformDepth;
    }
    TransformScope(const TransformScope&) = delete;
    TransformScope& operator=(const TransformScope&) = delete;
    bool Entered() const { return entered_; }

private:
    bool entered_;
};

// Turns (x, y) about (cx, cy) by the angle with the given cosine and sine. A quarter turn (cos 0,
// sin 1) takes (cx+1, cy) to (cx, cy+1).
void RotateAbout(double cx, double cy, double cosA, double sinA, double* x, double* y) {
    double dx = *x - cx, dy = *y - cy;
    *x = cx + dx * cosA - dy * sinA;
    *y = cy + dx * sinA + dy * cosA;
}

// Adds the same delta to each member's x or y through the public setter, so nested groups and
// curves carry their own contents along. Null slots are skipped.
void MoveGroupMembers(ObjectHeader* group, int32_t offset, double delta) {
    GroupObject* g = AsGroup(group);
    for (int32_t i = 0; i < g->count; ++i) {
        ObjectHeader* m = g->members[i];
        if (!m) continue;
        Object2DDoubleSetter(m, offset, *Field<double>(m, offset) + delta);
    }
}

// Moves each member's position away from or toward the group origin by f and multiplies its scale
// by f. With the group at (10,10), a member at (20,10) and f = 2, the member goes to (30,10) and
// its scale doubles. The member's own scale setter then scales its contents about its new
// position.
void ScaleGroupMembers(ObjectHeader* group, double f) {
    GroupObject* g = AsGroup(group);
    double gx = g->base.x, gy = g->base.y;
    // Every member is rewritten here: their boxes for the renderer are taken
    // along, while each is at hand, instead of in a pass of their own later.
    BoxesAlong along(group);
    for (int32_t i = 0; i < g->count; ++i) {
        ObjectHeader* m = g->members[i];
        if (m) {
            Object2DObject* s = AsShape(m);
            double mx = gx + (s->x - gx) * f;
            double my = gy + (s->y - gy) * f;
            SetShapePosition(m, mx, my);
            Object2DDoubleSetter(m, kShapeScaleAt, AsShape(m)->scale * f);
        }
        // Called for every slot, null ones included, so the box collector sees each index in
        // order.
        along.Member(m);
    }
}

// Each member's position orbits the group origin by a, and its own rotation grows by a, so the
// member also turns in place.
void RotateGroupMembers(ObjectHeader* group, double a) {
    GroupObject* g = AsGroup(group);
    double gx = g->base.x, gy = g->base.y;
    double cosA = std::cos(a), sinA = std::sin(a);
    for (int32_t i = 0; i < g->count; ++i) {
        ObjectHeader* m = g->members[i];
        if (!m) continue;
        Object2DObject* s = AsShape(m);
        double mx = s->x, my = s->y;
        RotateAbout(gx, gy, cosA, sinA, &mx, &my);
        SetShapePosition(m, mx, my);
        Object2DDoubleSetter(m, kShapeRotationAt, AsShape(m)->rotation + a);
    }
}

// The end point and both control points of a curve.
void ForEachCurvePoint(CurveShapeObject* c, void (*fn)(double* x, double* y, const void* ctx), const void* ctx) {
    fn(&c->x2, &c->y2, ctx);
    fn(&c->control[0][0], &c->control[0][1], ctx);
    fn(&c->control[1][0], &c->control[1][1], ctx);
}

// Context structs are passed as const void* because the capture-less lambdas below convert to
// plain function pointers.
struct ScaleAbout {
    double cx, cy, f;
};
struct TurnAbout {
    double cx, cy, cosA, sinA;
};

// Moving x or y shifts the end and both control points by the same difference, so the curve keeps
// its shape: changing base.x from 5 to 8 adds 3 to x2 and to both control x values.
void ApplyCurveTransform(CurveShapeObject* c, int32_t offset, double value) {
    switch (offset) {
    case kShapeXAt: {
        double d = value - c->base.x;
        c->x2 += d;
        c->control[0][0] += d;
        c->control[1][0] += d;
        c->base.x = value;
        break;
    }
    case kShapeYAt: {
        double d = value - c->base.y;
        c->y2 += d;
        c->control[0][1] += d;
        c->control[1][1] += d;
        c->base.y = value;
        break;
    }
    case kShapeScaleAt: {
        // A scale that is zero, negative or NaN is ignored, and the field keeps its old value.
        if (!(value > 0)) return;
        // The factor is the ratio to the old scale: going from 2 to 3 moves each point 1.5 times
        // as far from the start. If the old scale was 0 the factor is infinite, so the points stay
        // put while the new scale is still stored.
        ScaleAbout s{c->base.x, c->base.y, value / c->base.scale};
        if (std::isfinite(s.f))
            ForEachCurvePoint(c, [](double* x, double* y, const void* ctx) {
                const ScaleAbout& s = *static_cast<const ScaleAbout*>(ctx);
                *x = s.cx + (*x - s.cx) * s.f;
                *y = s.cy + (*y - s.cy) * s.f;
            }, &s);
        c->base.scale = value;
        break;
    }
    case kShapeRotationAt: {
        // Only the change is applied: going from 0.5 to 1.5 turns the points by 1 radian about the
        // start.
        double a = value - c->base.rotation;
        TurnAbout t{c->base.x, c->base.y, std::cos(a), std::sin(a)};
        ForEachCurvePoint(c, [](double* x, double* y, const void* ctx) {
            const TurnAbout& t = *static_cast<const TurnAbout*>(ctx);
            RotateAbout(t.cx, t.cy, t.cosA, t.sinA, x, y);
        }, &t);
        c->base.rotation = value;
        break;
    }
    }
}

// Members are moved using the group's old x, y, scale or rotation, which is why the group's own
// field is written last.
void ApplyGroupTransform(ObjectHeader* group, int32_t offset, double value) {
    Object2DObject* g = AsShape(group);
    // Same rule as for curves: a scale that is not positive leaves both the group and its members
    // unchanged.
    if (offset == kShapeScaleAt && !(value > 0)) return;
    TransformScope scope(group);
    if (scope.Entered()) {
        switch (offset) {
        case kShapeXAt: MoveGroupMembers(group, offset, value - g->x); break;
        case kShapeYAt: MoveGroupMembers(group, offset, value - g->y); break;
        case kShapeScaleAt: {
            double f = value / g->scale;
            if (std::isfinite(f)) ScaleGroupMembers(group, f);
            break;
        }
        case kShapeRotationAt: RotateGroupMembers(group, value - g->rotation); break;
        }
    }
    *Field<double>(group, offset) = value;
}

// ---- Group storage ----------------------------------------------------------------------

bool ResizeMembers(GroupObject* g, int32_t capacity) {
    // Refuses to drop below count and refuses capacities above INT32_MAX / 4, so the byte size
    // stays within int32. A capacity of 0 frees the array and leaves members null.
    if (capacity < g->count || capacity > (INT32_MAX / 4)) return false;
    ObjectHeader** fresh = nullptr;
    if (capacity > 0) {
        fresh = static_cast<ObjectHeader**>(PoolAlloc(capacity * 4, true));
        if (!fresh) return false;
        if (g->count) std::memcpy(fresh, g->members, size_t(g->count) * 4);
    }
    if (g->members) PoolFree(g->members, g->capacity * 4);
    g->members = fresh;
    g->capacity = capacity;
    return true;
}

// A negative growth step counts as 0.
int32_t GrowthStep(const GroupObject* g) { return g->growthStep > 0 ? g->growthStep : 0; }

// Grows by growthStep, or by the current capacity when the step is 0, and never by fewer than 16
// slots. With step 0: capacity 40 becomes 80, and capacity 0 becomes 16. Returns false when the
// cap leaves no free slot or the resize fails.
bool MakeRoom(GroupObject* g) {
    if (g->count < g->capacity) return true;
    int64_t grow = GrowthStep(g) ? GrowthStep(g) : g->capacity;
    if (grow < 16) grow = 16;
    int64_t capacity = int64_t(g->capacity) + grow;
    if (capacity > INT32_MAX / 4) capacity = INT32_MAX / 4;
    return capacity > g->count && ResizeMembers(g, int32_t(capacity));
}

// Shrinks only when more than twice the step is free, then rounds up to the next multiple of the
// unit above count. With step 16, capacity 64 and count 20: 44 free is more than 32, so the new
// capacity is (20/16+1)*16 = 32. A failed resize keeps the old array.
void ShrinkAfterRemoval(GroupObject* g) {
    int64_t step = GrowthStep(g);
    if (int64_t(g->capacity) - g->count <= 2 * step) return;
    int64_t unit = step ? step : 16;
    int64_t capacity = (g->count / unit + 1) * unit;
    if (capacity < g->capacity) ResizeMembers(g, int32_t(capacity));
}

// Callers guarantee 0 <= index <= count. If the array cannot grow, the object is neither stored
// nor locked, and nothing is raised.
void InsertMember(GroupObject* g, int32_t index, ObjectHeader* object) {
    NoteFieldWrite(&g->base.header);
    if (!MakeRoom(g)) return;
    RuntimeLockObject(object);
    std::memmove(g->members + index + 1, g->members + index, size_t(g->count - index) * 4);
    g->members[index] = object;
    ++g->count;
}

// The removed pointer is saved before memmove overwrites its slot. It is unlocked only after the
// array has been updated.
void RemoveMember(GroupObject* g, int32_t index) {
    NoteFieldWrite(&g->base.header);
    ObjectHeader* old = g->members[index];
    std::memmove(g->members + index, g->members + index + 1, size_t(g->count - index - 1) * 4);
    --g->count;
    ShrinkAfterRemoval(g);
    RuntimeUnlockObject(old);
}

// ---- Curves made by a figure ------------------------------------------------------------

ClassRecord* CurveShapeClass() {
    static ClassRecord* cls = nullptr;
    if (!cls) {
        StringHandle name("CurveShape");
        cls = RuntimeLookupClass(name.Get());
    }
    return cls;
}

// The start point is written to base.x and base.y directly, because going through the setter would
// shift the end and control points as well. The reference from RuntimeNewObject is dropped after
// Group2DAppend takes its own lock.
void AddCurve(ObjectHeader* figure, int32_t order, double x1, double y1, double x2, double y2,
              double cx1, double cy1, double cx2, double cy2) {
    if (!figure) return;
    ObjectHeader* curve = RuntimeNewObject(CurveShapeClass());
    if (!curve) return;
    CurveShapeObject* c = AsCurve(curve);
    c->order = order;
    c->base.x = x1;
    c->base.y = y1;
    c->x2 = x2;
    c->y2 = y2;
    c->control[0][0] = cx1;
    c->control[0][1] = cy1;
    c->control[1][0] = cx2;
    c->control[1][1] = cy2;
    Group2DAppend(figure, curve);
    RuntimeUnlockObject(curve);
}

// ---- Hit test -------------------------------------------------------------------------------

double AngleIn0To2Pi(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r;
}

// The point is relative to the centre. y is stretched by w/h, so the ellipse becomes a circle of
// radius w/2: with w 4 and h 2, the point (0, 0.9) gives ys 1.8, and 3.24 < 4 puts it inside. The
// strict comparisons exclude the edge, and with h 0 the first test always fails.
bool InsideOval(double x, double y, double w, double h) {
    if (!(-w / 2 < x && x < w / 2 && -h / 2 < y && y < h / 2)) return false;
    double ys = y * w / h;
    return x * x + ys * ys < (w / 2) * (w / 2);
}

// The angle is measured in the same stretched space. A negative sweep counts back from the start
// angle. With start 0 and sweep -π/2, a point at 3π/2 gives from = π/2, which is inside.
bool InsideArc(const ArcShapeObject* a, double x, double y) {
    double w = a->oval.rect.width, h = a->oval.rect.height;
    if (!InsideOval(x, y, w, h)) return false;
    double angle = AngleIn0To2Pi(std::atan2(y * w / h, x));
    double sweep = a->arcAngle;
    if (!std::isfinite(sweep)) return false;
    // A sweep of a full turn or more covers the whole oval.
    if (std::fabs(sweep) >= kTwoPi) return true;
    double from = sweep >= 0 ? AngleIn0To2Pi(angle - a->startAngle) : AngleIn0To2Pi(a->startAngle - angle);
    return from <= std::fabs(sweep);
}

// Corner sizes are clamped to the rectangle, and a corner size that is zero, negative or NaN means
// square corners. ex and ey are how far the point lies past the straight parts. Only a point past
// both is tested against the quarter ellipse. With w = h = 10 and corners of 4, the point (4.5,
// 4.5) gives u = v = 0.75, and the sum 1.125 puts it outside.
bool InsideRoundRect(const RoundRectShapeObject* r, double x, double y) {
    double w = r->rect.width, h = r->rect.height;
    if (!(-w / 2 < x && x < w / 2 && -h / 2 < y && y < h / 2)) return false;
    double cw = r->cornerWidth < w ? r->cornerWidth : w;
    double ch = r->cornerHeight < h ? r->cornerHeight : h;
    if (!(cw > 0) || !(ch > 0)) return true;
    double ex = std::fabs(x) - (w - cw) / 2, ey = std::fabs(y) - (h - ch) / 2;
    if (ex <= 0 || ey <= 0) return true;
    double u = ex / (cw / 2), v = ey / (ch / 2);
    return u * u + v * v < 1;
}

}  // namespace

// ---- Helpers --------------------------------------------------------------------------------

bool IsRectFamilyTag(uint32_t tag) {
    return tag == kTagRectShape || tag == kTagRoundRectShape || tag == kTagOvalShape || tag == kTagArcShape ||
           tag == kTagPixmapShape;
}

// Goes through the setter, so groups and curves carry their contents along. x and y are applied as
// two separate moves, x first.
void SetShapePosition(ObjectHeader* shape, double x, double y) {
    Object2DDoubleSetter(shape, kShapeXAt, x);
    Object2DDoubleSetter(shape, kShapeYAt, y);
}

// Unlike Group2DGetItem, this neither locks the member nor raises: it returns null for a non-group
// or an index out of range.
ObjectHeader* GroupMember(ObjectHeader* group, int32_t index) {
    if (!group || !IsGroupTag(ShapeTag(group))) return nullptr;
    GroupObject* g = AsGroup(group);
    return index >= 0 && index < g->count ? g->members[index] : nullptr;
}

// ---- Initializers and finalizers ---------------------------------------------------------------

extern "C" void __cdecl Object2DInit(ObjectHeader* self) {
    Object2DObject* s = AsShape(self);
    s->tag = kTagObject2D;
    s->scale = 1.0;
    s->fillOpacity = 1.0;
    s->borderOpacity = 0;
    s->borderWidth = 1.0;
}

extern "C" void __cdecl RectShapeInit(ObjectHeader* self) {
    RectShapeObject* r = reinterpret_cast<RectShapeObject*>(self);
    r->base.tag = kTagRectShape;
    r->width = 100.0;
    r->height = 100.0;
}

extern "C" void __cdecl RoundRectShapeInit(ObjectHeader* self) { AsShape(self)->tag = kTagRoundRectShape; }
extern "C" void __cdecl OvalShapeInit(ObjectHeader* self) { AsShape(self)->tag = kTagOvalShape; }

// A new arc sweeps a quarter turn, starting at angle 0.
extern "C" void __cdecl ArcShapeInit(ObjectHeader* self) {
    ArcShapeObject* a = reinterpret_cast<ArcShapeObject*>(self);
    a->oval.rect.base.tag = kTagArcShape;
    a->startAngle = 0;
    a->arcAngle = kPi / 2;
}

extern "C" void __cdecl PixmapShapeInit(ObjectHeader* self) { AsShape(self)->tag = kTagPixmapShape; }

// The field is cleared before the image is unlocked.
extern "C" void __cdecl PixmapShapeFini(ObjectHeader* self) {
    PixmapShapeObject* p = reinterpret_cast<PixmapShapeObject*>(self);
    ObjectHeader* image = p->image;
    p->image = nullptr;
    RuntimeUnlockObject(image);
}

extern "C" void __cdecl StringShapeInit(ObjectHeader* self) {
    StringShapeObject* s = reinterpret_cast<StringShapeObject*>(self);
    s->base.tag = kTagStringShape;
    s->textSize = 12.0;
    // Every new string shape starts with the same two texts: one record each,
    // shared (strings never change in place), kept for the whole process.
    static StringValue* const kDefaultText = StringMakeC("-");
    static StringValue* const kDefaultFont = StringMakeC("System");
    // Each shape takes its own retain on the shared value, and StringShapeFini releases it.
    s->text = StringRetain(kDefaultText);
    s->textFont = StringRetain(kDefaultFont);
}

extern "C" void __cdecl StringShapeFini(ObjectHeader* self) {
    StringShapeObject* s = reinterpret_cast<StringShapeObject*>(self);
    StringRelease(s->text);
    StringRelease(s->textFont);
    s->text = s->textFont = nullptr;
}

// A new curve has an opaque border, no fill, and its end point at (100,100).
extern "C" void __cdecl CurveShapeInit(ObjectHeader* self) {
    CurveShapeObject* c = reinterpret_cast<CurveShapeObject*>(self);
    c->base.tag = kTagCurveShape;
    c->base.fillOpacity = 0;
    c->base.borderOpacity = 1.0;
    c->x2 = 100.0;
    c->y2 = 100.0;
}

// A step of 16 makes MakeRoom add 16 slots at a time.
extern "C" void __cdecl Group2DInit(ObjectHeader* self) {
    GroupObject* g = AsGroup(self);
    g->base.tag = kTagGroup2D;
    g->growthStep = 16;
}

extern "C" void __cdecl FigureShapeInit(ObjectHeader* self) {
    Group2DInit(self);
    AsShape(self)->tag = kTagFigureShape;
}

// Box data is forgotten only for plain groups, not for figures. The fields are emptied before the
// members are unlocked.
extern "C" void __cdecl Group2DFini(ObjectHeader* self) {
    if (AsShape(self)->tag == kTagGroup2D) ForgetGroupBoxes(self);
    GroupObject* g = AsGroup(self);
    ObjectHeader** members = g->members;
    int32_t count = g->count, capacity = g->capacity;
    g->members = nullptr;
    g->count = g->capacity = 0;
    for (int32_t i = 0; i < count; ++i) RuntimeUnlockObject(members[i]);
    if (members) PoolFree(members, capacity * 4);
}

// ---- Property accessors ---------------------------------------------------------------------------

extern "C" void __cdecl Object2DDoubleSetter(ObjectHeader* shape, int32_t offset, double value) {
    NoteFieldWrite(shape);
    if (!DoubleFieldFits(shape, offset)) return;
    bool transform = offset == kShapeXAt || offset == kShapeYAt || offset == kShapeScaleAt ||
                     offset == kShapeRotationAt;
    uint32_t tag = ShapeTag(shape);
    if (transform && IsGroupTag(tag))
        ApplyGroupTransform(shape, offset, value);
    else if (transform && tag == kTagCurveShape)
        ApplyCurveTransform(AsCurve(shape), offset, value);
    else
        *Field<double>(shape, offset) = value;
}

// A stored fraction of 0.25 reads as 25. An offset that does not fit gives 0.
extern "C" double __cdecl doublePercentGetter(ObjectHeader* shape, int32_t offset) {
    if (!DoubleFieldFits(shape, offset)) return 0;
    return *Field<double>(shape, offset) * 100;
}

// Stores 25 as 0.25.
extern "C" void __cdecl doublePercentSetter(ObjectHeader* shape, int32_t offset, double value) {
    NoteFieldWrite(shape);
    if (!DoubleFieldFits(shape, offset)) return;
    *Field<double>(shape, offset) = value * 0.01;
}

// Wraps into [0, 2π): 7 becomes about 0.717, and -1 becomes 2π - 1.
extern "C" void __cdecl ArcStartAngleSetter(ObjectHeader* arc, int32_t parameter, double value) {
    NoteFieldWrite(arc);
    if (!arc) return;
    double r = std::fmod(value, kTwoPi);
    if (r < 0) r += kTwoPi;
    // -tiny + 2 pi rounds to 2 pi itself, which is outside the range.
    if (r >= kTwoPi) r = 0;
    reinterpret_cast<ArcShapeObject*>(arc)->startAngle = r;
}

// Only 0, 1 and 2 are accepted, the orders that the figure methods use for line, quadratic and
// cubic. Any other value raises and keeps the old order.
extern "C" void __cdecl CurveOrderSetter(ObjectHeader* curve, int32_t parameter, int32_t value) {
    NoteFieldWrite(curve);
    if (!curve) return;
    if (value < 0 || value > 2) {
        RaiseOutOfBoundsException();
        return;
    }
    AsCurve(curve)->order = value;
}

namespace {
// index picks control point 0 or 1, and coordinate is 0 for x and 1 for y. A bad index raises and
// returns null, which the getters turn into 0.
double* ControlField(ObjectHeader* curve, int32_t index, int32_t coordinate) {
    if (!curve) return nullptr;
    if (index < 0 || index > 1) {
        RaiseOutOfBoundsException();
        return nullptr;
    }
    return &AsCurve(curve)->control[index][coordinate];
}
}  // namespace

extern "C" double __cdecl CurveGetControlX(ObjectHeader* curve, int32_t index) {
    double* f = ControlField(curve, index, 0);
    return f ? *f : 0;
}

extern "C" double __cdecl CurveGetControlY(ObjectHeader* curve, int32_t index) {
    double* f = ControlField(curve, index, 1);
    return f ? *f : 0;
}

// Control points are written directly, so moving one leaves the start and end points where they
// are.
extern "C" void __cdecl CurveSetControlX(ObjectHeader* curve, int32_t index, double value) {
    NoteFieldWrite(curve);
    if (double* f = ControlField(curve, index, 0)) *f = value;
}

extern "C" void __cdecl CurveSetControlY(ObjectHeader* curve, int32_t index, double value) {
    NoteFieldWrite(curve);
    if (double* f = ControlField(curve, index, 1)) *f = value;
}

// ---- Group methods -------------------------------------------------------------------------------

extern "C" int32_t __cdecl Group2DCount(ObjectHeader* group, int32_t parameter) {
    return group ? AsGroup(group)->count : 0;
}

// Appending at count needs no bounds check.
extern "C" void __cdecl Group2DAppend(ObjectHeader* group, ObjectHeader* object) {
    if (!group) return;
    InsertMember(AsGroup(group), AsGroup(group)->count, object);
}

extern "C" void __cdecl Group2DInsert(ObjectHeader* group, int32_t index, ObjectHeader* object) {
    if (!group) return;
    GroupObject* g = AsGroup(group);
    if (index < 0 || index > g->count) {
        RaiseOutOfBoundsException();
        return;
    }
    InsertMember(g, index, object);
}

// The member is locked before it is returned, so the caller holds its own reference.
extern "C" ObjectHeader* __cdecl Group2DGetItem(ObjectHeader* group, int32_t index) {
    if (!group) return nullptr;
    GroupObject* g = AsGroup(group);
    if (index < 0 || index >= g->count) {
        RaiseOutOfBoundsException();
        return nullptr;
    }
    ObjectHeader* m = g->members[index];
    RuntimeLockObject(m);
    return m;
}

extern "C" void __cdecl Group2DSetItem(ObjectHeader* group, int32_t index, ObjectHeader* object) {
    if (!group) return;
    GroupObject* g = AsGroup(group);
    if (index < 0 || index >= g->count) {
        RaiseOutOfBoundsException();
        return;
    }
    ObjectHeader* old = g->members[index];
    // Locking the new object before unlocking the old one keeps the object alive when it is stored
    // into its own slot.
    RuntimeLockObject(object);
    NoteFieldWrite(group);
    g->members[index] = object;
    RuntimeUnlockObject(old);
}

extern "C" void __cdecl Group2DRemoveByIndex(ObjectHeader* group, int32_t index) {
    if (!group) return;
    GroupObject* g = AsGroup(group);
    if (index < 0 || index >= g->count) {
        RaiseOutOfBoundsException();
        return;
    }
    RemoveMember(g, index);
}

// Only the first matching slot is removed. An object that is absent changes nothing and raises
// nothing.
extern "C" void __cdecl Group2DRemoveByObject(ObjectHeader* group, ObjectHeader* object) {
    if (!group) return;
    GroupObject* g = AsGroup(group);
    for (int32_t i = 0; i < g->count; ++i)
        if (g->members[i] == object) {
            RemoveMember(g, i);
            return;
        }
}

// ---- Figure methods -------------------------------------------------------------------------------

extern "C" void __cdecl FigureShapeAddLine(ObjectHeader* figure, float x1, float y1, float x2, float y2) {
    AddCurve(figure, 0, x1, y1, x2, y2, 0, 0, 0, 0);
}

extern "C" void __cdecl FigureShapeAddQuad(ObjectHeader* figure, float x1, float y1, float x2, float y2,
                                           float cx1, float cy1) {
    AddCurve(figure, 1, x1, y1, x2, y2, cx1, cy1, 0, 0);
}

extern "C" void __cdecl FigureShapeAddCubic(ObjectHeader* figure, float x1, float y1, float x2, float y2,
                                            float cx1, float cy1, float cx2, float cy2) {
    AddCurve(figure, 2, x1, y1, x2, y2, cx1, cy1, cx2, cy2);
}

// ---- Hit test -------------------------------------------------------------------------------------

extern "C" int32_t __cdecl RectShapeContains(ObjectHeader* shape, double x, double y) {
    uint32_t tag = ShapeTag(shape);
    if (!IsRectFamilyTag(tag)) return 0;
    const RectShapeObject* r = reinterpret_cast<const RectShapeObject*>(shape);
    double lx = x - r->base.x, ly = y - r->base.y;
    double rot = r->base.rotation;
    if (!(rot > -0.00001 && rot < 0.00001)) {
        double c = std::cos(-rot), s = std::sin(-rot);
        double tx = lx * c - ly * s;
        ly = lx * s + ly * c;
        lx = tx;
    }
    lx /= r->base.scale;
    ly /= r->base.scale;
    double w = r->width, h = r->height;
    bool inside;
    switch (tag) {
    case kTagOvalShape: inside = InsideOval(lx, ly, w, h); break;
    case kTagArcShape: inside = InsideArc(reinterpret_cast<const ArcShapeObject*>(shape), lx, ly); break;
    case kTagRoundRectShape:
        inside = InsideRoundRect(reinterpret_cast<const RoundRectShapeObject*>(shape), lx, ly);
        break;
    default: inside = -w / 2 < lx && lx < w / 2 && -h / 2 < ly && ly < h / 2; break;
    }
    return inside ? 1 : 0;
}

// ---- PixmapShape constructors -------------------------------------------------------------------------

extern "C" void __cdecl PixmapShapeConstructor(ObjectHeader* shape) {}

extern "C" void __cdecl PixmapShapeConstructorImage(ObjectHeader* shape, ObjectHeader* image) {
    if (!shape) return;
    PixmapShapeObject* p = reinterpret_cast<PixmapShapeObject*>(shape);
    RuntimeLockUnlockObjects(image, p->image);
    NoteFieldWrite(shape);
    p->image = image;
    // Made from a picture, the shape shows all of it at its own size.
    ClassRecord* picture = ClassOfDefinition(PictureDefinition());
    // The size is copied only from a picture with a positive width. Otherwise the source rectangle
    // and size keep their values. A 640x480 picture gives source (0,0,640,480) and a rect of
    // 640x480.
    if (image && picture && RuntimeObjectIsa(image, picture) && pictureWidthGetter(image, 0) > 0) {
        p->sourceLeft = p->sourceTop = 0;
        p->sourceWidth = pictureWidthGetter(image, 0);
        p->sourceHeight = pictureHeightGetter(image, 0);
        p->rect.width = p->sourceWidth;
        p->rect.height = p->sourceHeight;
    }
}
