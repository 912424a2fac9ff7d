#include "route/TrackIndex.h"

#include "route/CurveRail.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

constexpr double kTurn = 2 * kPi;
// Radii from this on are drawn as straights (the walk draws a straight with kStraightRadius).
constexpr double kStraightFrom = 9999999.0;
// Points this close count as one (where two segments meet).
constexpr double kSamePoint = 1e-6;
// Cell coordinates stay well inside 32 bits, whatever the map holds.
constexpr double kCellLimit = 1073741823.0;

bool Finite(double v) { return v - v == 0; }

int32_t CellOf(double v, double cell) {
    double c = RuntimeFloor(v / cell);
    if (!(c > -kCellLimit)) c = -kCellLimit;
    if (c > kCellLimit) c = kCellLimit;
    return int32_t(c);
}

double Hypot(double x, double y) { return RuntimeSqrt(x * x + y * y); }

}  // namespace

void TrackIndex::Clear() {
    segments_.Clear();
    gradients_.Clear();
    cells_.Clear();
    buckets_.Clear();
    cell_ = 0;
}

void TrackIndex::Swap(TrackIndex& other) {
    segments_.Swap(other.segments_);
    gradients_.Swap(other.gradients_);
    cells_.Swap(other.cells_);
    buckets_.Swap(other.buckets_);
    const double cell = cell_;
    const int32_t mask = bucketMask_;
    cell_ = other.cell_, bucketMask_ = other.bucketMask_;
    other.cell_ = cell, other.bucketMask_ = mask;
}

void TrackIndex::AddSegment(ObjectHeader* rail, double from) {
    const CurveRailObject* r = AsRail(rail);
    const Segment s = {r->x, r->y, r->radius, r->startAngle, r->arcAngle, from, r->length, gradients_.Count()};
    // What cannot be drawn cannot be pointed at.
    if (!Finite(s.centreX) || !Finite(s.centreY) || !Finite(s.radius) || s.radius == 0 || !Finite(s.startAngle) ||
        !Finite(s.sweep) || !Finite(s.length) || !Finite(from))
        return;
    segments_.Add(s);
}

void TrackIndex::AddGradient(double distance, double gradient) { gradients_.Add(Gradient{distance, gradient}); }

// The segment's cells: its arc cut into pieces at most half a cell long,
// each piece's box (its ends and the sag between them) marking the cells it
// touches. The ends of the pieces are turned one from the next, so a piece
// costs no sine or cosine.
void TrackIndex::AddCells(int32_t i, orvane::Array<Cell>* cells) const {
    const Segment& s = segments_[i];
    const double r = s.radius < 0 ? -s.radius : s.radius;
    const double length = s.length < 0 ? -s.length : s.length;
    const int32_t pieces = 1 + SaturatedInteger(length / (cell_ / 2));
    const double step = s.sweep / pieces, half = (step < 0 ? -step : step) / 2;
    // The sag of an arc of angle 2h is r (1 - cos h) <= r h^2 / 2.
    const double sag = r * half * half / 2;
    const double turnCos = pieces > 1 ? RuntimeCos(step) : 1, turnSin = pieces > 1 ? RuntimeSin(step) : 0;
    double ux = RuntimeCos(s.startAngle), uy = RuntimeSin(s.startAngle);  // the radius's direction
    double ax = s.centreX + s.radius * ux, ay = s.centreY + s.radius * uy;
    const int32_t first = cells->Count();
    auto add = [&](int32_t x, int32_t y) {
        // A segment's pieces follow each other: a cell it already marked is
        // among its last few.
        for (int32_t k = cells->Count(); k-- > first && k >= cells->Count() - 8;)
            if ((*cells)[k].x == x && (*cells)[k].y == y) return;
        cells->Add(Cell{x, y, i});
    };
    for (int32_t p = 1; p <= pieces; ++p) {
        double bx, by;
        if (p == pieces || p % 64 == 0) {  // exactly now and then: turns add up their errors
            const double a = s.startAngle + (p == pieces ? s.sweep : step * p);
            ux = RuntimeCos(a), uy = RuntimeSin(a);
            bx = s.centreX + s.radius * ux, by = s.centreY + s.radius * uy;
        } else {
            const double vx = ux * turnCos - uy * turnSin, vy = ux * turnSin + uy * turnCos;
            ux = vx, uy = vy;
            bx = s.centreX + s.radius * ux, by = s.centreY + s.radius * uy;
        }
        double minX = ax < bx ? ax : bx, maxX = ax < bx ? bx : ax;
        double minY = ay < by ? ay : by, maxY = ay < by ? by : ay;
        if (half >= kPi / 4 || sag >= r) {  // a wide piece: the whole circle
            minX = s.centreX - r, maxX = s.centreX + r, minY = s.centreY - r, maxY = s.centreY + r;
        } else {
            // Ends turned one from the next drift a little (micrometres at
            // most): a millimetre more.
            const double margin = sag + 1e-3;
            minX -= margin, maxX += margin, minY -= margin, maxY += margin;
        }
        const int32_t x0 = CellOf(minX, cell_), x1 = CellOf(maxX, cell_);
        const int32_t y0 = CellOf(minY, cell_), y1 = CellOf(maxY, cell_);
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y) add(x, y);
        ax = bx, ay = by;
    }
}

int32_t TrackIndex::BucketOf(int32_t x, int32_t y) const {
    return int32_t((uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) & uint32_t(bucketMask_));
}

void TrackIndex::Finish(double reach) {
    cells_.Clear();
    buckets_.Clear();
    const int32_t n = segments_.Count();
    if (n == 0) return;
    // Cells as wide as the average segment is long (so that the pieces, and
    // the cells they mark, stay a few per segment) and never narrower than
    // the reach (so that a point's neighbourhood covers a few cells).
    double total = 0;
    for (int32_t i = 0; i < n; ++i) total += segments_[i].length < 0 ? -segments_[i].length : segments_[i].length;
    double cell = total / n;
    if (!(cell >= reach)) cell = reach;
    if (!Finite(cell)) cell = 1e12;    // lengths or a reach beyond any map: big cells
    if (!(cell >= 1e-3)) cell = 1e-3;  // no length and no reach
    cell_ = cell;

    orvane::Array<Cell> marked;
    for (int32_t i = 0; i < n; ++i) AddCells(i, &marked);
    // The cells ordered by bucket (a counting sort): a bucket's cells lie
    // together, found from where the bucket begins.
    int32_t buckets = 16;
    while (buckets < marked.Count() && buckets < (1 << 28)) buckets *= 2;
    bucketMask_ = buckets - 1;
    if (!buckets_.Resize(buckets + 1) || !cells_.Resize(marked.Count())) {
        cells_.Clear();
        buckets_.Clear();
        return;
    }
    for (int32_t k = 0; k < marked.Count(); ++k) ++buckets_[BucketOf(marked[k].x, marked[k].y) + 1];
    for (int32_t b = 0; b < buckets; ++b) buckets_[b + 1] += buckets_[b];
    orvane::Array<int32_t> next;
    if (!next.Resize(buckets)) {
        cells_.Clear();
        buckets_.Clear();
        return;
    }
    for (int32_t b = 0; b < buckets; ++b) next[b] = buckets_[b];
    for (int32_t k = 0; k < marked.Count(); ++k) cells_[next[BucketOf(marked[k].x, marked[k].y)]++] = marked[k];
}

double TrackIndex::GradientAt(const Segment& s, double distance) const {
    for (int32_t k = s.gradients; k-- > 0;)
        if (gradients_[k].distance <= distance + kSamePoint) return gradients_[k].gradient;
    return 0;
}

void TrackIndex::NearestOn(int32_t i, double x, double y, TrackPoint* point) const {
    const Segment& s = segments_[i];
    // The point's angle about the centre, in the arc's own terms (the
    // radius carries the side the arc turns to).
    const double ux = (x - s.centreX) / s.radius, uy = (y - s.centreY) / s.radius;
    const double t = ux == 0 && uy == 0 ? s.startAngle : RuntimeATan2(uy, ux);
    // How far round from the start, in the direction the arc runs.
    double turned = t - s.startAngle;
    turned -= kTurn * RuntimeFloor(turned / kTurn);
    if (s.sweep < 0 && turned > 0) turned -= kTurn;
    double along = s.sweep == 0 ? 0 : turned / s.sweep;
    auto at = [&](double f, double* px, double* py) {
        const double a = s.startAngle + s.sweep * f;
        *px = s.centreX + s.radius * RuntimeCos(a);
        *py = s.centreY + s.radius * RuntimeSin(a);
    };
    double px, py;
    if (!(along <= 1)) {  // beyond the arc: the nearer of its ends
        double sx, sy, ex, ey;
        at(0, &sx, &sy);
        at(1, &ex, &ey);
        along = Hypot(x - sx, y - sy) <= Hypot(x - ex, y - ey) ? 0 : 1;
    }
    at(along, &px, &py);
    point->x = px;
    point->y = py;
    point->offset = Hypot(x - px, y - py);
    point->distance = s.from + along * s.length;
    point->radius = (s.radius < 0 ? -s.radius : s.radius) >= kStraightFrom ? 0 : s.radius;
    point->gradient = GradientAt(s, point->distance);
}

// Takes segment i's point when it lies within reach and nearer than *best
// (or as near, the segment coming later in the walk).
void TrackIndex::Consider(int32_t i, double x, double y, double reach, TrackPoint* best, int32_t* bestSegment) const {
    TrackPoint p;
    NearestOn(i, x, y, &p);
    if (!(p.offset <= reach)) return;
    const bool better = *bestSegment < 0 || p.offset < best->offset - kSamePoint ||
                        (p.offset <= best->offset + kSamePoint && i > *bestSegment);
    if (!better) return;
    *best = p;
    *bestSegment = i;
}

bool TrackIndex::Nearest(double x, double y, double reach, TrackPoint* found) const {
    if (cells_.Count() == 0 || !Finite(x) || !Finite(y) || !(reach >= 0)) return false;
    TrackPoint best;
    int32_t bestSegment = -1;
    const int32_t x0 = CellOf(x - reach, cell_), x1 = CellOf(x + reach, cell_);
    const int32_t y0 = CellOf(y - reach, cell_), y1 = CellOf(y + reach, cell_);
    // A reach far beyond the cells': looking at every segment is cheaper.
    if ((int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > int64_t(cells_.Count()))
        return NearestBySearch(x, y, reach, found);
    for (int32_t cx = x0; cx <= x1; ++cx)
        for (int32_t cy = y0; cy <= y1; ++cy) {
            const int32_t b = BucketOf(cx, cy);
            for (int32_t k = buckets_[b]; k < buckets_[b + 1]; ++k)
                if (cells_[k].x == cx && cells_[k].y == cy) Consider(cells_[k].segment, x, y, reach, &best, &bestSegment);
        }
    if (bestSegment < 0) return false;
    *found = best;
    return true;
}

bool TrackIndex::NearestBySearch(double x, double y, double reach, TrackPoint* found) const {
    if (!Finite(x) || !Finite(y) || !(reach >= 0)) return false;
    TrackPoint best;
    int32_t bestSegment = -1;
    for (int32_t i = 0; i < segments_.Count(); ++i) Consider(i, x, y, reach, &best, &bestSegment);
    if (bestSegment < 0) return false;
    *found = best;
    return true;
}

}  // namespace route
