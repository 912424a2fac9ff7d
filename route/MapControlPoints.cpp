#include "orvane/literal.h"
#include "route/MapStatements.h"
#include "route/PositionSort.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

ORVANE_LITERAL(kLimitEndLabel, "解除");

bool IsCurvePoint(MapOp op) { return op >= MapOp::kCurveTransition && op <= MapOp::kLegacyCurve; }
bool IsGradientPoint(MapOp op) { return op >= MapOp::kGradientTransition && op <= MapOp::kLegacyPitch; }
double Inverse(double v) { return v == 0 ? 0 : 1 / v; }

// A control point resolved: the value from it on (a curvature in 1/m, a
// gradient in per mille) and the piece to the next point of its kind.
struct Point {
    double value = 0;
    Ease ease;             // the piece, when it is a transition
    bool gradual = false;
};

// The values of the control points, in the order of distance: a point's
// value is the one it gives, or the one in force; the piece from one point
// to the next changes gradually when it begins at a BeginTransition or ends
// at an Interpolate, and steps at the next point otherwise.
class ControlPoints {
public:
    explicit ControlPoints(int32_t count) : points_(count) {}
    bool Made() const { return count_ == 0 || points_.Get(); }

    void Resolve(const orvane::Array<MapStatement>& all) {
        count_ = all.Count();
        int32_t lastCurve = -1, lastGradient = -1;
        double curvature = 0, gradient = 0;
        int32_t shape = Ease::kLinear;
        for (int32_t i = 0; i < all.Count(); ++i) {
            const MapStatement& s = all[i];
            if (s.op == MapOp::kCurveFunction) {
                shape = s.given && s.value == 0 ? Ease::kHalfSine : Ease::kLinear;
            } else if (IsCurvePoint(s.op)) {
                curvature = CurvatureAt(s, curvature);
                Link(all, lastCurve, i, curvature, MapOp::kCurveTransition, MapOp::kCurveInterpolate);
                points_[i].ease.shape = shape;
                lastCurve = i;
            } else if (IsGradientPoint(s.op)) {
                gradient = GradientAt(s, gradient);
                Link(all, lastGradient, i, gradient, MapOp::kGradientTransition, MapOp::kGradientInterpolate);
                lastGradient = i;
            }
        }
    }

    const Point& operator[](int32_t i) const { return points_[i]; }

private:
    static double CurvatureAt(const MapStatement& s, double inForce) {
        switch (s.op) {
        case MapOp::kCurveTransition: return inForce;
        case MapOp::kCurveEnd: return 0;
        case MapOp::kCurveInterpolate: return s.given ? Inverse(s.value) : inForce;
        default: return Inverse(s.value);
        }
    }
    static double GradientAt(const MapStatement& s, double inForce) {
        switch (s.op) {
        case MapOp::kGradientTransition: return inForce;
        case MapOp::kGradientEnd: return 0;
        case MapOp::kGradientInterpolate: return s.given ? s.value : inForce;
        default: return s.value;
        }
    }

    // Point i (value v) follows point last of its kind: the piece between.
    void Link(const orvane::Array<MapStatement>& all, int32_t last, int32_t i, double v, MapOp transition,
              MapOp interpolate) {
        points_[i].value = v;
        if (last < 0) return;
        Point& p = points_[last];
        p.gradual = all[last].op == transition || all[i].op == interpolate;
        p.ease.from = all[last].position;
        p.ease.to = all[i].position;
        p.ease.start = p.value;
        p.ease.end = v;
    }

    orvane::Memory<Point> points_;
    int32_t count_ = 0;
};

// Whether a curve point shows its radius: where a circular curve or an
// interpolated radius begins.
bool CurveMark(const MapStatement& s) {
    switch (s.op) {
    case MapOp::kCurveBegin:
    case MapOp::kCurveChange:
    case MapOp::kLegacyCurve: return s.value != 0;
    case MapOp::kCurveInterpolate: return s.given && s.value != 0;
    default: return false;
    }
}

// Whether a gradient point shows its gradient: where one begins or ends.
bool GradientMark(const MapStatement& s) {
    switch (s.op) {
    case MapOp::kGradientBegin:
    case MapOp::kGradientEnd:
    case MapOp::kLegacyPitch: return true;
    case MapOp::kGradientInterpolate: return s.given;
    default: return false;
    }
}

}  // namespace

void AddMapStatements(orvane::Array<MapStatement>* statements, const TextView& texts, const orvane::TextList& names,
                      RouteModelBuilder* out) {
    SortByPosition(statements);
    const orvane::Array<MapStatement>& all = *statements;
    ControlPoints points(all.Count());
    if (!points.Made()) return;
    points.Resolve(all);
    out->Expect(all.Count());
    Text distanceText;  // the last distance worked out, as text
    double distanceOf = 0;
    for (int32_t i = 0; i < all.Count(); ++i) {
        const MapStatement& s = all[i];
        TextView distance = texts.Sub(s.distanceText, s.distanceLength);
        if (s.distanceLength == 0) {
            if (distanceText.IsEmpty() || s.position != distanceOf) {
                distanceText = Text::Adopt(StringStr(s.position));
                distanceOf = s.position;
            }
            distance = TextView(distanceText);
        }
        const bool curve = IsCurvePoint(s.op), gradient = IsGradientPoint(s.op);
        const bool mark = (curve && CurveMark(s)) || (gradient && GradientMark(s));
        out->AddGiven(distance, s.position, texts.Sub(s.text, s.length), s.file, s.line,
                      (curve || gradient) && !mark ? Statement::kNoMark : 0);
        const Point& p = points[i];
        // A value as written, else worked out.
        Text made;
        auto written = [&](double v) {
            if (s.valueLength > 0) return texts.Sub(s.valueText, s.valueLength);
            made = Text::Adopt(StringStr(v));
            return TextView(made);
        };
        TextView label;
        if (mark) label = s.op == MapOp::kGradientEnd ? TextView(ORVANE_TEXT("0")) : written(s.value);
        if (curve) out->Give(kCurveStatement, label, Inverse(p.value));
        if (gradient) out->Give(kPitchStatement, label, p.value);
        if ((curve || gradient) && p.gradual && p.ease.Length() > 0) out->GiveEase(p.ease);
        switch (s.op) {
        case MapOp::kLegacyTurn: out->Give(kTurnStatement, TextView(), RuntimeATan(s.value)); break;
        case MapOp::kLimitBegin: out->Give(kLimitStatement, written(s.value), 0); break;
        case MapOp::kLimitEnd: out->Give(kLimitStatement, TextView(ORVANE_STR(kLimitEndLabel)), 0); break;
        case MapOp::kStation: out->Give(kStaStatement, TextView(s.key >= 0 && s.key < names.Count() ? names[s.key] : nullptr), 0); break;
        case MapOp::kStructure: out->Give(kFreeObjStatement, written(s.value), s.value == 0 ? 0 : -s.value); break;
        default: break;
        }
        RuntimeBackgroundTask();
    }
}

}  // namespace route
