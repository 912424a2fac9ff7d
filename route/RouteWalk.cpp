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
        distance_ = model.DistanceOf(s);
        if (s.Holds(kPitchStatement) && in_.index) IndexGradient(model, s);
        if (distance_ < startDistance_)
            Skip(model, s);
        else
            Draw(model, s);
    }

private:
    // A transition curve is drawn as arcs of the curvature it has on
    // average over each, at most this long; shorter where the curvature
    // changes fast, so that the track stays within a few centimetres of the
    // transition's own line (the error grows with the change of curvature
    // times the square of the piece's length). At most kMostPieces for one
    // stretch, whatever its length.
    static constexpr double kLongestPiece = 25;
    static constexpr double kPieceTolerance = 0.02;  // metres
    static constexpr int32_t kMostPieces = 1024;

    double Since(double from) const { return distance_ - from; }

    // The curve's piece from this statement on: a constant radius, or a
    // transition.
    void TakeCurve(const RouteModel& model, const Statement& s) {
        AsRail(rail_)->radius = model.ArgumentOf(s, kCurveStatement).number;
        easing_ = s.Holds(kEaseStatement);
        if (easing_) ease_ = model.EaseOf(s);
    }

    // The gradients as the pointer's help tag reads them: in a transition,
    // the gradient at every sixteenth of it.
    void IndexGradient(const RouteModel& model, const Statement& s) {
        if (!s.Holds(kEaseStatement)) {
            in_.index->AddGradient(distance_, model.ArgumentOf(s, kPitchStatement).number);
            return;
        }
        const Ease& e = model.EaseOf(s);
        for (int32_t k = 0; k < 16; ++k) {
            const double d = e.from + e.Length() * k / 16;
            in_.index->AddGradient(d, e.At(d + e.Length() / 32));
        }
    }

    // Before the start distance nothing is drawn: curves turn the start
    // direction, gradients carry the height.
    void Skip(const RouteModel& model, const Statement& s) {
        CurveRailObject* r = AsRail(rail_);
        if (s.Holds(kCurveStatement) || s.Holds(kTurnStatement)) {
            if (easing_) {
                r->endDirection += ease_.Integral(segmentStart_, distance_);
            } else {
                r->startDirection = r->endDirection;
                r->length = Since(segmentStart_);
                CurveRailCalculateVertex(rail_);
            }
            if (s.Holds(kCurveStatement)) TakeCurve(model, s);
            if (s.Holds(kTurnStatement)) r->endDirection += model.ArgumentOf(s, kTurnStatement).number;
            segmentStart_ = distance_;
            r->endX = in_.startX / marks_.scale;
            r->endY = in_.startY / marks_.scale;
        }
        if (s.Holds(kPitchStatement)) TakeGradient(model, s);
    }

    void TakeGradient(const RouteModel& model, const Statement& s) {
        if (s.Holds(kEaseStatement))
            heights_.Ease(distance_, model.EaseOf(s));
        else
            heights_.Change(distance_, model.ArgumentOf(s, kPitchStatement).number);
    }

    // One drawn stretch of constant radius from segmentStart_ on, `length`
    // long.
    void AddPiece(double from, double length) {
        ChainRail(rail_);
        AsRail(rail_)->length = length;
        AppendRailCopy(marks_.group, rail_);
        if (in_.box) in_.box->AddRail(rail_);
        if (in_.index) in_.index->AddSegment(rail_, from);
    }

    void Close() {
        if (!easing_) {
            AddPiece(segmentStart_, Since(segmentStart_));
            return;
        }
        // A transition: arcs of its mean curvature over each piece, so that
        // the heading at every joint is the transition's own.
        const double length = Since(segmentStart_);
        const double change = ease_.end - ease_.start;
        const double fastest = (change < 0 ? -change : change) * (ease_.shape == Ease::kHalfSine ? kPi / 2 : 1);
        double piece = fastest > 0 ? RuntimeSqrt(12 * kPieceTolerance / fastest) : kLongestPiece;
        if (piece > kLongestPiece) piece = kLongestPiece;
        double n = length > 0 ? RuntimeCeil(length / piece) : 1;
        if (n > kMostPieces) n = kMostPieces;
        if (n < 1) n = 1;
        const int32_t pieces = int32_t(n);
        CurveRailObject* r = AsRail(rail_);
        for (int32_t k = 0; k < pieces; ++k) {
            const double a = segmentStart_ + length * k / pieces;
            const double b = k + 1 == pieces ? distance_ : segmentStart_ + length * (k + 1) / pieces;
            const double turn = ease_.Integral(a, b);
            r->radius = turn == 0 || b == a ? 0 : (b - a) / turn;
            AddPiece(a, b - a);
        }
    }

    // A label as the shapes keep it: one record for equal texts.
    StringValue* Label(const TextView& text) {
        label_ = Text();
        return widths_.Label(text, &label_);
    }

    void Draw(const RouteModel& model, const Statement& s) {
        CurveRailObject* r = AsRail(rail_);
        if (segmentStart_ < startDistance_)
            segmentStart_ = model.MapGrammar() ? startDistance_ : double(SaturatedInteger(startDistance_));
        const bool mark = !(s.flags & Statement::kNoMark);
        if (in_.limit && s.Holds(kLimitStatement)) {
            Close();
            AddLimitMark(marks_, rail_, Label(model.ArgumentText(s, kLimitStatement)));
            segmentStart_ = distance_;
        }
        if (s.Holds(kCurveStatement)) {
            Close();
            TakeCurve(model, s);
            if (in_.curve && mark) AddCurveMark(marks_, rail_, Label(model.ArgumentText(s, kCurveStatement)));
            segmentStart_ = distance_;
        }
        if (s.Holds(kTurnStatement)) {
            Close();
            r->endDirection += model.ArgumentOf(s, kTurnStatement).number;
            segmentStart_ = distance_;
        }
        if (in_.pitch && s.Holds(kPitchStatement)) {
            if (mark) {
                Close();
                const double height = heights_.At(distance_);
                Text trimmed;
                const Argument& pitch = model.ArgumentOf(s, kPitchStatement);
                AddGradientMark(marks_, rail_, Label(orvane::TrimmedView(model.View(pitch.text), &trimmed)), height);
                segmentStart_ = distance_;
            }
            TakeGradient(model, s);
        }
        if (in_.sta && s.Holds(kStaStatement)) {
            Close();
            AddStationMark(marks_, rail_, Label(model.ArgumentText(s, kStaStatement)), distance_);
            segmentStart_ = distance_;
        }
        if (in_.freeObj && s.Holds(kFreeObjStatement)) {
            if (easing_) {
                Close();
                segmentStart_ = distance_;
            }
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
    double distance_ = 0;       // of the statement in hand (whole metres but in the newer grammar)
    double segmentStart_ = 0;
    bool easing_ = false;       // the curve is in a transition
    Ease ease_;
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
