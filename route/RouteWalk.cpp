#include "route/RouteWalk.h"

#include "route/CurveRail.h"
#include "route/LabelWidths.h"
#include "route/MapMarks.h"
#include "route/MapShapes.h"
#include "route/TrackBox.h"
#include "route/TrackIndex.h"
#include "route/Heights.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

// All state of one walk: what it reads, the running segment, the marks'
// target with its label widths, the distances and the height. Owned by the
// DrawRoute call that makes it.
class Walk {
public:
    Walk(const WalkInputs& in, ObjectHeader* group, ObjectHeader* rail)
        : in_(in), rail_(rail), widths_(in.measure), marks_{group, in.measure, ScaleOfSlider(in.scaleValue), &widths_} {
        const double s = marks_.scale;
        startDistance_ = SaneNumber(StringVal(in.startDistanceText));
        CurveRailObject* r = AsRail(rail);
        r->radius = kStraightRadius;
        r->endDirection = SaneNumber(StringVal(in.startDirectionText)) * kPi / 180;
        r->endX = in.startX / s;
        r->endY = in.startY / s;
        r->borderWidth = 1 / s;
    }

    void Take(const RouteModel& model, const Statement& s) {
        if (s.flags & Statement::kNoStatement) return;
        distance_ = s.distance;
        if (s.Holds(kPitchStatement) && in_.index) in_.index->AddGradient(distance_, model.ArgumentOf(s, kPitchStatement).number);
        if (double(distance_) < startDistance_)
            Skip(model, s);
        else
            Draw(model, s);
    }

private:
    double Since(int32_t from) const { return double(distance_) - double(from); }

    // Before the start distance nothing is drawn: curves turn the start
    // direction, gradients carry the height.
    void Skip(const RouteModel& model, const Statement& s) {
        CurveRailObject* r = AsRail(rail_);
        if (s.Holds(kCurveStatement)) {
            r->startDirection = r->endDirection;
            r->length = Since(segmentStart_);
            CurveRailCalculateVertex(rail_);
            r->radius = model.ArgumentOf(s, kCurveStatement).number;
            segmentStart_ = distance_;
            r->endX = in_.startX / marks_.scale;
            r->endY = in_.startY / marks_.scale;
        }
        if (s.Holds(kPitchStatement)) heights_.Change(distance_, model.ArgumentOf(s, kPitchStatement).number);
    }

    void Close() {
        ChainRail(rail_);
        AsRail(rail_)->length = Since(segmentStart_);
        AppendRailCopy(marks_.group, rail_);
        if (in_.box) in_.box->AddRail(rail_);
        if (in_.index) in_.index->AddSegment(rail_, segmentStart_);
    }

    // A label as the shapes keep it: one record for equal texts.
    StringValue* Label(const TextView& text) {
        label_ = Text();
        return widths_.Label(text, &label_);
    }

    void Draw(const RouteModel& model, const Statement& s) {
        CurveRailObject* r = AsRail(rail_);
        if (double(segmentStart_) < startDistance_) segmentStart_ = SaturatedInteger(startDistance_);
        if (in_.limit && s.Holds(kLimitStatement)) {
            Close();
            AddLimitMark(marks_, rail_, Label(model.ArgumentText(s, kLimitStatement)));
            segmentStart_ = distance_;
        }
        if (s.Holds(kCurveStatement)) {
            Close();
            r->radius = model.ArgumentOf(s, kCurveStatement).number;
            if (in_.curve) AddCurveMark(marks_, rail_, Label(model.ArgumentText(s, kCurveStatement)));
            segmentStart_ = distance_;
        }
        if (in_.pitch && s.Holds(kPitchStatement)) {
            Close();
            const double height = heights_.At(distance_);
            Text trimmed;
            const Argument& pitch = model.ArgumentOf(s, kPitchStatement);
            AddGradientMark(marks_, rail_, Label(orvane::TrimmedView(model.View(pitch.text), &trimmed)), height);
            segmentStart_ = distance_;
            heights_.Change(distance_, pitch.number);
        }
        if (in_.sta && s.Holds(kStaStatement)) {
            Close();
            AddStationMark(marks_, rail_, Label(model.ArgumentText(s, kStaStatement)), distance_);
            segmentStart_ = distance_;
        }
        if (in_.freeObj && s.Holds(kFreeObjStatement)) {
            r->length = Since(segmentStart_);
            DrawFreeObjAt(marks_, model.ArgumentOf(s, kFreeObjStatement).number, rail_);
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
    Text label_;  // the last label made, until the mark holds it
};

}  // namespace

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
    if (!made_ || routeData != data_.Get()) return false;
    const bool switches[5] = {in.curve, in.pitch, in.limit, in.sta, in.freeObj};
    for (int32_t i = 0; i < 5; ++i)
        if (switches[i] != switches_[i]) return false;
    return in.scaleValue == scaleValue_ && in.startX == startX_ && in.startY == startY_ &&
           TextView(in.startDistanceText).SameAs(TextView(startDistance_)) &&
           TextView(in.startDirectionText).SameAs(TextView(startDirection_));
}

Object DrawRoute(const RouteModel& model, const WalkInputs& in) {
    Object group = NewGroup();
    Object rail = NewCurveRail();
    if (!group || !rail) return Object();
    Walk walk(in, group.Get(), rail.Get());
    for (int32_t i = 0; i < model.Count(); ++i) {
        walk.Take(model, model[i]);
        GrowGeometrically(group.Get());
    }
    SetDouble(group.Get(), orvane::shape::kScaleAt, ScaleOfSlider(in.scaleValue));
    return group;
}

}  // namespace route
