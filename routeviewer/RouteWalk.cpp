/*
 * Draws a route as curve-rail shapes gathered in a group. DrawRoute converts the route text to
 * bytes, splits it into lines and hands each parsed line to one Walk. The Walk reuses one rail
 * object as its running segment. Lines before the start distance only turn the start direction and
 * carry the height. Later lines close the segment at each enabled statement, keep a copy of it and
 * leave a mark, and they also feed the optional box and track index. WalkMemo records the inputs
 * of one drawing so that a caller can ask whether new inputs match them.
 */
#include "routeviewer/RouteWalk.h"

#include "routeviewer/CurveRail.h"
#include "routeviewer/LabelWidths.h"
#include "routeviewer/MapMarks.h"
#include "routeviewer/MapShapes.h"
#include "routeviewer/RouteLine.h"
#include "routeviewer/RouteNavigation.h"
#include "routeviewer/TrackIndex.h"

namespace route {

namespace {

// All state of one walk: what it reads, the running segment, the marks'
// target with its label widths, the distances and the height. Owned by the
// DrawRoute call that makes it.
class Walk {
public:
    // The rail starts straight, with a very large radius, at the start point. The direction is
    // given in degrees and turned into radians. Point and border are divided by the scale, so the
    // border stays one unit wide at any zoom.
    Walk(const WalkInputs& in, ObjectHeader* group, ObjectHeader* rail)
        : in_(in), rail_(rail), widths_(in.measure), marks_{group, in.measure, ScaleOfSlider(in.scaleValue), &widths_} {
        const double s = marks_.scale;
        startDistance_ = SaneNumber(StringVal(in.startDistanceText));
        CurveRailObject* r = AsRail(rail);
        r->radius = 99999999.0;
        r->endDirection = SaneNumber(StringVal(in.startDirectionText)) * kPi / 180;
        r->endX = in.startX / s;
        r->endY = in.startY / s;
        r->borderWidth = 1 / s;
    }

    void Line(const RouteLine& line) {
        distance_ = line.Distance();
        // The gradient is read once: the height, the mark and the index take it.
        Pitch pitch;
        if (line.Has(PitchKeyword())) {
            pitch.present = true;
            pitch.text = line.Argument(PitchKeyword(), &pitch.gradient);
            pitch.gradient = SaneNumber(pitch.gradient);
            // The index receives every gradient, including those before the start distance, so it
            // covers the whole profile and not only the drawn part.
            if (in_.index) in_.index->AddGradient(distance_, pitch.gradient);
        }
        // distance_ is a whole number while the start distance may have a fraction. Every line
        // below the start only turns and climbs; every line from the start on is drawn.
        if (double(distance_) < startDistance_)
            Skip(line, pitch);
        else
            Draw(line, pitch);
    }

private:
    struct Pitch {
        bool present = false;
        double gradient = 0;  // per mille, sane
        Text text;            // as written
    };

    // The length of the running segment in route distance. For example, at 1250 a segment begun at
    // 1000 is 250 long.
    double Since(int32_t from) const { return double(distance_) - double(from); }

    // Before the start distance nothing is drawn: curves turn the start
    // direction, gradients carry the height.
    void Skip(const RouteLine& line, const Pitch& pitch) {
        CurveRailObject* r = AsRail(rail_);
        // A curve before the start is closed into a vertex only to learn its end direction. The
        // end point is then put back at the start point, so only the direction carries over into
        // the first drawn segment.
        if (line.Has(CurveKeyword())) {
            r->startDirection = r->endDirection;
            r->length = Since(segmentStart_);
            CurveRailCalculateVertex(rail_);
            r->radius = ReadSaneNumber(TextView(line.FieldAfter(CurveKeyword(), 1, true)));
            segmentStart_ = distance_;
            r->endX = in_.startX / marks_.scale;
            r->endY = in_.startY / marks_.scale;
        }
        // Change keeps the height continuous, because the new gradient starts from the height
        // reached here.
        if (pitch.present) heights_.Change(distance_, pitch.gradient);
    }

    void Close() {
        // Ends the running segment at the current distance and keeps a copy in the group, the box
        // and the index. The rail object itself then goes on as the next segment.
        ChainRail(rail_);
        AsRail(rail_)->length = Since(segmentStart_);
        AppendRailCopy(marks_.group, rail_);
        if (in_.box) in_.box->AddRail(rail_);
        if (in_.index) in_.index->AddSegment(rail_, segmentStart_);
    }

    // A label text as the shapes keep it: one record for equal texts.
    StringValue* Shared(const Text& text) { return widths_.Shared(text.Get()); }

    void Draw(const RouteLine& line, const Pitch& pitch) {
        CurveRailObject* r = AsRail(rail_);
        // On the first drawn line the segment start moves up to the start distance, so the first
        // length counts from there. For example, a start of 1000.4 with segmentStart_ 0 gives
        // 1000.
        if (double(segmentStart_) < startDistance_) segmentStart_ = SaturatedInteger(startDistance_);
        // Each enabled statement closes the segment here, and the next one starts at this
        // distance. The order is limit, curve, gradient, station. When several stand on one line,
        // every later one closes a segment of length 0.
        if (in_.limit && line.Has(LimitKeyword())) {
            Close();
            Text text = line.FieldAfter(LimitKeyword(), 1, true);
            AddLimitMark(marks_, rail_, Shared(text));
            segmentStart_ = distance_;
        }
        // A curve always splits the segment and sets the new radius, because the drawn shape
        // depends on it. Only the mark depends on the curve switch.
        if (line.Has(CurveKeyword())) {
            Text text = line.Argument(CurveKeyword());
            Close();
            r->radius = ReadSaneNumber(TextView(text));
            if (in_.curve) AddCurveMark(marks_, rail_, Shared(text));
            segmentStart_ = distance_;
        }
        if (in_.pitch && pitch.present) {
            Close();
            // The mark shows the height reached under the old gradient. For example, with height 0
            // and gradient 10 from 100, at 300 it is 0 + 200 × 10 / 1000 = 2. Change then starts
            // the new gradient from that same height.
            const double height = heights_.At(distance_);
            AddGradientMark(marks_, rail_, Shared(pitch.text), height);
            segmentStart_ = distance_;
            heights_.Change(distance_, pitch.gradient);
        }
        if (in_.sta && line.Has(StaKeyword())) {
            Close();
            Text name = line.FieldAfter(StaKeyword(), 1, true);
            AddStationMark(marks_, rail_, Shared(name), distance_);
            segmentStart_ = distance_;
        }
        // A free object does not close the segment. The rail gets its length up to here for
        // DrawFreeObjAt and the box, and then the segment restarts at this distance with no copy
        // kept in the group.
        if (in_.freeObj && line.Has(FreeObjKeyword())) {
            r->length = Since(segmentStart_);
            DrawFreeObjAt(marks_, line.FieldNumber(FreeObjKeyword(), 3), rail_);
            if (in_.box) in_.box->AddRail(rail_);
            segmentStart_ = distance_;
        }
        RuntimeBackgroundTask();
    }

    const WalkInputs& in_;
    ObjectHeader* rail_;
    LabelWidths widths_;
    MarkTarget marks_;
    double startDistance_ = 0;
    int32_t distance_ = 0;
    int32_t segmentStart_ = 0;
    Heights heights_;
};

}  // namespace

// Ten to the power value/100, so each 100 steps multiply the scale by ten. For example, 0 gives 1,
// 100 gives 10 and -100 gives 0.1.
double ScaleOfSlider(int32_t value) { return RuntimePow(10, double(value) / 100); }

// made_ marks a memo that holds inputs, and Same rejects any other. The texts are borrowed so that
// they stay alive for later comparisons.
WalkMemo::WalkMemo(StringValue* routeData, const WalkInputs& in)
    : made_(true),
      data_(Text::Borrow(routeData)),
      startDistance_(Text::Borrow(in.startDistanceText)),
      startDirection_(Text::Borrow(in.startDirectionText)),
      switches_{in.curve, in.pitch, in.limit, in.sta, in.freeObj},
      scaleValue_(in.scaleValue),
      startX_(in.startX),
      startY_(in.startY) {}

bool WalkMemo::Same(StringValue* routeData, const WalkInputs& in) const {
    // The route data is compared by identity, the two start texts by SameAs, and the switches,
    // scale and position by value.
    if (!made_ || routeData != data_.Get()) return false;
    const bool switches[5] = {in.curve, in.pitch, in.limit, in.sta, in.freeObj};
    for (int32_t i = 0; i < 5; ++i)
        if (switches[i] != switches_[i]) return false;
    return in.scaleValue == scaleValue_ && in.startX == startX_ && in.startY == startY_ &&
           TextView(in.startDistanceText).SameAs(TextView(startDistance_)) &&
           TextView(in.startDirectionText).SameAs(TextView(startDirection_));
}

Object DrawRoute(StringValue* routeData, const WalkInputs& in) {
    Object group = NewGroup();
    Object rail = NewCurveRail();
    // Without a group or a rail nothing can be drawn, and an empty object is returned.
    if (!group || !rail) return Object();
    Walk walk(in, group.Get(), rail.Get());
    // Held for the whole walk: whatever happens while the walk yields, the
    // text it reads stays alive.
    const Text data = AsByteText(routeData);
    const TextView text(data);
    // The callback returns true to keep walking. The group is grown after every line.
    ForEachRouteLine(text, [&](const TextView& line) {
        walk.Line(RouteLine(line));
        GrowGeometrically(group.Get());
        return true;
    });
    // The group records the scale of the slider value it was drawn with.
    SetDouble(group.Get(), orvane::shape::kScaleAt, ScaleOfSlider(in.scaleValue));
    return group;
}

}  // namespace route
