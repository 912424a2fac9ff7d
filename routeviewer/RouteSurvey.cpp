#include "routeviewer/RouteSurvey.h"

#include "orvane/literal.h"
#include "routeviewer/RouteLine.h"

namespace route {

namespace {

ORVANE_LITERAL(kNoArgument, " without its argument");
ORVANE_LITERAL(kNotRead, "a number that could not be read: ");
ORVANE_LITERAL(kOutOfRange, "a number beyond the 32-bit range: ");
ORVANE_LITERAL(kOutOfOrder, "distance out of order: ");
ORVANE_LITERAL(kOutOfOrderDetail, "{} after {}");
ORVANE_LITERAL(kSuspiciousEntry, "  line {}: {}{}\n");

ORVANE_LITERAL(kRouteLine, "route: {}\n");
ORVANE_LITERAL(kLengthLine, "length: {} m (from {} to {})\n");
ORVANE_LITERAL(kNoLengthLine, "length: no distances\n");
ORVANE_LITERAL(kStatementsLine, "statements: {} (curve {}, pitch {}, limit {}, sta {}, freeobj {}, other {})\n");
ORVANE_LITERAL(kStationsLine, "stations: {}\n");
ORVANE_LITERAL(kStationLine, "  {} m {}\n");
ORVANE_LITERAL(kMoreLine, "  ...\n");
ORVANE_LITERAL(kRadiusLine, "smallest curve radius: {} m\n");
ORVANE_LITERAL(kNoRadiusLine, "smallest curve radius: none\n");
ORVANE_LITERAL(kSteepestLine, "steepest gradient: {} per mille\n");
ORVANE_LITERAL(kNoGradientLine, "steepest gradient: none\n");
ORVANE_LITERAL(kSuspiciousLine, "suspicious lines: {}\n");

void SurveyLine(void* context, StringValue* line, int32_t number, StringValue*) {
    static_cast<RouteSurvey*>(context)->AddLine(line, number);
}

bool InRange(double v) { return v == v && v <= kNumberLimit && v >= -kNumberLimit; }

double Magnitude(double v) { return v < 0 ? -v : v; }

}  // namespace

RouteSurvey::RouteSurvey() : point_(kMaxPoints), station_(kMaxStations) {}

RouteSurvey::~RouteSurvey() {
    for (int32_t i = 0; i < stations_; ++i) RuntimeUnlockString(station_[i].name);
}

LineObserver RouteSurvey::Observer() {
    LineObserver o;
    o.see = &SurveyLine;
    o.context = this;
    return o;
}

void RouteSurvey::Suspicious(int32_t number, StringValue* what, const TextView& detail) {
    if (++suspiciousCount_ > kMaxSuspicious) return;
    suspicious_.Format(ORVANE_STR(kSuspiciousEntry), number, what, detail);
}

void RouteSurvey::AddPoint(double distance, double gradient) {
    if (!point_) return;
    if (pointSkip_ > 0) {
        --pointSkip_;
        return;
    }
    if (points_ == kMaxPoints) {
        // Keep every other point and take half as many from now on.
        for (int32_t i = 0; 2 * i < kMaxPoints; ++i) point_[i] = point_[2 * i];
        points_ = kMaxPoints / 2;
        pointStride_ *= 2;
    }
    point_[points_++] = Point{distance, heights_.height, gradient};
    pointSkip_ = pointStride_ - 1;
}

double RouteSurvey::Argument(const TextView& argument, int32_t number, StringValue* keyword) {
    const Text shown = orvane::Trimmed(argument);
    if (shown.IsEmpty()) {
        Suspicious(number, keyword, TextView(ORVANE_STR(kNoArgument)));
        return 0;
    }
    double v;
    if (!ReadsAsNumber(argument, &v)) Suspicious(number, ORVANE_STR(kNotRead), TextView(shown));
    else if (!InRange(v)) Suspicious(number, ORVANE_STR(kOutOfRange), TextView(shown));
    return SaneNumber(v);
}

void RouteSurvey::Statement(const TextView& field, int32_t number) {
    const RouteLine line(field);
    const double d = double(SaturatedInteger(distance_));
    if (line.Has(CurveKeyword())) {
        ++curves_;
        const Text a = line.Argument(CurveKeyword());
        const double r = Argument(TextView(a), number, CurveKeyword());
        if (r != 0 && (!hasRadius_ || Magnitude(r) < Magnitude(smallestRadius_))) {
            hasRadius_ = true;
            smallestRadius_ = r;
        }
    } else if (line.Has(PitchKeyword())) {
        ++pitches_;
        const Text a = line.UntrimmedArgument(PitchKeyword());
        const double g = Argument(TextView(a), number, PitchKeyword());
        if (!hasGradient_ || Magnitude(g) > Magnitude(steepest_)) {
            hasGradient_ = true;
            steepest_ = g;
        }
        heights_.Change(d, g);
        AddPoint(d, g);
    } else if (line.Has(LimitKeyword())) {
        ++limits_;
        if (line.FieldAfter(LimitKeyword(), 1, true).IsEmpty())
            Suspicious(number, LimitKeyword(), TextView(ORVANE_STR(kNoArgument)));
    } else if (line.Has(StaKeyword())) {
        ++stationsSeen_;
        Text name = line.FieldAfter(StaKeyword(), 1, true);
        if (name.IsEmpty()) Suspicious(number, StaKeyword(), TextView(ORVANE_STR(kNoArgument)));
        if (station_ && stations_ < kMaxStations) station_[stations_++] = Station{name.Release(), d};
    } else if (line.Has(FreeObjKeyword())) {
        ++objects_;
        const Text a = line.FieldAfter(FreeObjKeyword(), 3, false);
        Argument(TextView(a), number, FreeObjKeyword());
    } else if (!orvane::Trimmed(field).IsEmpty()) {
        ++others_;
    }
}

void RouteSurvey::AddLine(StringValue* raw, int32_t number) {
    const Text bytes = AsByteText(raw);
    const TextView line(bytes);
    const TextView first = line.Field(',', 1);
    double v;
    if (ReadsAsNumber(first, &v)) {
        if (!InRange(v)) Suspicious(number, ORVANE_STR(kOutOfRange), first);
        distance_ = SaneNumber(v);
        if (hasPrevious_ && distance_ < previous_) {
            orvane::TextBuilder detail;
            detail.Format(ORVANE_STR(kOutOfOrderDetail), first, previous_);
            const Text text = detail.Finish();
            Suspicious(number, ORVANE_STR(kOutOfOrder), TextView(text));
        }
        previous_ = distance_;
        hasPrevious_ = true;
        if (!hasDistance_ || distance_ < first_) first_ = distance_;
        if (!hasDistance_ || distance_ > last_) last_ = distance_;
        hasDistance_ = true;
    }
    ForEachStatement(line, [&](const TextView& field) { Statement(field, number); });
}

Text RouteSurvey::Report() {
    orvane::TextBuilder out;
    if (hasDistance_)
        out.Format(ORVANE_STR(kLengthLine), last_ - first_, first_, last_);
    else
        out.Add(ORVANE_STR(kNoLengthLine));
    out.Format(ORVANE_STR(kStatementsLine), curves_ + pitches_ + limits_ + stationsSeen_ + objects_ + others_, curves_,
               pitches_, limits_, stationsSeen_, objects_, others_);
    out.Format(ORVANE_STR(kStationsLine), stationsSeen_);
    for (int32_t i = 0; i < stations_; ++i) out.Format(ORVANE_STR(kStationLine), station_[i].distance, station_[i].name);
    if (stationsSeen_ > stations_) out.Add(ORVANE_STR(kMoreLine));
    if (hasRadius_)
        out.Format(ORVANE_STR(kRadiusLine), smallestRadius_);
    else
        out.Add(ORVANE_STR(kNoRadiusLine));
    if (hasGradient_)
        out.Format(ORVANE_STR(kSteepestLine), steepest_);
    else
        out.Add(ORVANE_STR(kNoGradientLine));
    out.Format(ORVANE_STR(kSuspiciousLine), suspiciousCount_);
    out.Add(suspicious_.Finish());
    if (suspiciousCount_ > kMaxSuspicious) out.Add(ORVANE_STR(kMoreLine));
    return out.Finish();
}

void PrintRouteReport(RouteSurvey& survey, StringValue* path) {
    orvane::TextBuilder out;
    out.Format(ORVANE_STR(kRouteLine), path);
    out.Add(survey.Report());
    Text text = out.Finish();
    RuntimeStdOutWrite(text.Get());
}

}  // namespace route
