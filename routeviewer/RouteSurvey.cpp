/*
 * Gathers figures and problems from a route as its lines are handed in one at a time through the
 * observer from Observer, which sends placed lines to AddPlaced and the others to AddLine. Each of
 * these sets distance_ and records it in Distance, then passes each statement to Statement.
 * Statement counts the statement by its first matching keyword and checks its arguments. Problems
 * are kept as text together with the distance where they occurred, for Report to list, and station
 * names stay held until the destructor. Report builds the summary text, and PrintRouteReport
 * writes it after the route's path.
 */
#include "routeviewer/RouteSurvey.h"

#include "orvane/literal.h"
#include "routeviewer/RouteLine.h"

namespace route {

namespace {

ORVANE_LITERAL(kOutOfOrder, "distance out of order");
ORVANE_LITERAL(kOutOfOrderAtZero, "distance out of order (the line is read as distance 0)");
ORVANE_LITERAL(kNoArgument, "no argument");
ORVANE_LITERAL(kNotANumber, "not a number");
// Filled with the line number, the problem, the shown line, and "..." when the line was cut; the
// included form also names the file.
ORVANE_LITERAL(kProblemEntry, "line {}: {}: {}{}");
ORVANE_LITERAL(kIncludedProblemEntry, "line {} of {}: {}: {}{}");
ORVANE_LITERAL(kMore, "...");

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
ORVANE_LITERAL(kProblemsLine, "problems: {}\n");
ORVANE_LITERAL(kNewLine, "\n");

void SurveyLine(void* context, StringValue* line, int32_t number, StringValue* file, bool placed) {
    RouteSurvey* survey = static_cast<RouteSurvey*>(context);
    if (placed)
        survey->AddPlaced(line, number, file);
    else
        survey->AddLine(line, number);
}

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A written number: blanks, an optional sign, digits with an optional
// fraction (at least one digit), an optional exponent, blanks.
bool IsWrittenNumber(const TextView& v) {
    int32_t i = 0, n = v.Length(), digits = 0;
    while (i < n && IsBlank(v[i])) ++i;
    while (n > i && IsBlank(v[n - 1])) --n;
    if (i < n && (v[i] == '+' || v[i] == '-')) ++i;
    while (i < n && IsDigit(v[i])) ++i, ++digits;
    if (i < n && v[i] == '.') {
        ++i;
        while (i < n && IsDigit(v[i])) ++i, ++digits;
    }
    // A sign or point alone, such as "-" or ".", has no digit and fails.
    if (digits == 0) return false;
    if (i < n && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < n && (v[i] == '+' || v[i] == '-')) ++i;
        int32_t exponent = 0;
        while (i < n && IsDigit(v[i])) ++i, ++exponent;
        // An exponent mark needs digits: "1e" and "1e+" fail, while "1e5" passes.
        if (exponent == 0) return false;
    }
    return i == n;
}

double Magnitude(double v) { return v < 0 ? -v : v; }

// A line as a problem shows it: at most kShownBytes of it (cut between two
// characters), and "..." when it is longer; a line of many statements with
// a problem in each is not written out once per problem.
TextView Shown(const TextView& line, bool* cut) {
    constexpr int32_t kShownBytes = 160;
    *cut = line.Length() > kShownBytes;
    if (!*cut) return line;
    int32_t n = kShownBytes;
    while (n > 0 && (line[n] & 0xC0) == 0x80) --n;
    return line.Before(n);
}

}  // namespace

// Both buffers are sized to their bound up front; AddPoint and Statement test them and store
// nothing into a null one.
RouteSurvey::RouteSurvey() : point_(kMaxPoints), station_(kMaxStations) {}

RouteSurvey::~RouteSurvey() {
    // Only the first stations_ entries hold names, and those are unlocked here.
    for (int32_t i = 0; i < stations_; ++i) RuntimeUnlockString(station_[i].name);
}

LineObserver RouteSurvey::Observer() {
    LineObserver o;
    o.see = &SurveyLine;
    o.context = this;
    return o;
}

void RouteSurvey::Problem(const Place& at, StringValue* kind) {
    // The count grows for every problem, even when its text cannot be kept below.
    ++problemCount_;
    bool cut = false;
    const TextView line = Shown(at.line, &cut);
    orvane::TextBuilder entry;
    if (at.file)
        entry.Format(ORVANE_STR(kIncludedProblemEntry), at.number, at.file, kind, line, cut ? ORVANE_STR(kMore) : nullptr);
    else
        entry.Format(ORVANE_STR(kProblemEntry), at.number, kind, line, cut ? ORVANE_STR(kMore) : nullptr);
    const Text text = entry.Finish();
    // A distance is added only together with its text, so entry i of both lists belongs to the
    // same problem.
    if (problemTexts_.Add(text.Get())) problemDistances_.Add(double(SaturatedInteger(distance_)));
}

void RouteSurvey::AddPoint(double distance, double gradient) {
    if (!point_) return;
    if (pointSkip_ > 0) {
        --pointSkip_;
        return;
    }
    // With N = kMaxPoints, the N kept points become the N/2 at even indexes and the stride
    // doubles. After a first thinning only every second pitch is stored, and after a second only
    // every fourth.
    if (points_ == kMaxPoints) {
        // Keep every other point and take half as many from now on.
        for (int32_t i = 0; 2 * i < kMaxPoints; ++i) point_[i] = point_[2 * i];
        points_ = kMaxPoints / 2;
        pointStride_ *= 2;
    }
    point_[points_++] = Point{distance, heights_.height, gradient};
    // With a stride of 4, three pitches are skipped before the next one is stored.
    pointSkip_ = pointStride_ - 1;
}

double RouteSurvey::Argument(const TextView& argument, const Place& at) {
    if (orvane::Trimmed(argument).IsEmpty()) {
        Problem(at, ORVANE_STR(kNoArgument));
        return 0;
    }
    // Text that is not a written number is reported but still read, and its value is used.
    if (!IsWrittenNumber(argument)) Problem(at, ORVANE_STR(kNotANumber));
    return SaneNumber(orvane::ReadNumber(argument));
}

void RouteSurvey::Statement(const TextView& field, const Place& at) {
    const RouteLine line(field);
    const double d = double(SaturatedInteger(distance_));
    // The first keyword found in this order decides, so a field holding both the curve and pitch
    // keywords counts only as a curve.
    if (line.Has(CurveKeyword())) {
        ++curves_;
        const Text a = line.Argument(CurveKeyword());
        const double r = Argument(TextView(a), at);
        // A radius of 0 is ignored, and radii compare by magnitude with the sign kept: -300
        // replaces 400.
        if (r != 0 && (!hasRadius_ || Magnitude(r) < Magnitude(smallestRadius_))) {
            hasRadius_ = true;
            smallestRadius_ = r;
        }
    } else if (line.Has(PitchKeyword())) {
        ++pitches_;
        const Text a = line.UntrimmedArgument(PitchKeyword());
        const double g = Argument(TextView(a), at);
        if (!hasGradient_ || Magnitude(g) > Magnitude(steepest_)) {
            hasGradient_ = true;
            steepest_ = g;
        }
        // AddPoint reads heights_.height after this Change, so each point carries the height
        // following its pitch.
        heights_.Change(d, g);
        AddPoint(d, g);
    } else if (line.Has(LimitKeyword())) {
        ++limits_;
        if (line.FieldAfter(LimitKeyword(), 1, true).IsEmpty()) Problem(at, ORVANE_STR(kNoArgument));
    } else if (line.Has(StaKeyword())) {
        ++stationsSeen_;
        Text name = line.FieldAfter(StaKeyword(), 1, true);
        if (name.IsEmpty()) Problem(at, ORVANE_STR(kNoArgument));
        // stationsSeen_ counts every station, but only the first kMaxStations are kept. The name's
        // ownership passes to the array, and the destructor unlocks it.
        if (station_ && stations_ < kMaxStations) station_[stations_++] = Station{name.Release(), d};
    } else if (line.Has(FreeObjKeyword())) {
        ++objects_;
        // The offset may be left out; one that is given must be a number.
        const Text offset = line.FieldAfter(FreeObjKeyword(), 3, false);
        // A blank or absent offset passes; anything else must be a written number.
        if (!orvane::Trimmed(TextView(offset)).IsEmpty() && !IsWrittenNumber(TextView(offset)))
            Problem(at, ORVANE_STR(kNotANumber));
    } else if (!orvane::Trimmed(field).IsEmpty()) {
        ++others_;
    }
}

void RouteSurvey::AddLine(StringValue* raw, int32_t number) {
    const Text bytes = AsByteText(raw);
    const TextView line(bytes);
    const Place at{number, nullptr, line};
    const TextView first = line.Field(',', 1);
    double v;
    if (ReadsAsNumber(first, &v)) {
        distance_ = SaneNumber(v);
        if (hasPrevious_ && distance_ < previous_)
            Problem(at, v == 0 && !IsWrittenNumber(first) ? ORVANE_STR(kOutOfOrderAtZero) : ORVANE_STR(kOutOfOrder));
        Distance();
    }
    // The statements of a continuation line are surveyed at the distance last set.
    ForEachStatement(line, [&](const TextView& field) { Statement(field, at); });
}

void RouteSurvey::AddPlaced(StringValue* raw, int32_t number, StringValue* file) {
    const Text bytes = AsByteText(raw);
    const TextView line(bytes);
    const int32_t comma = line.Find(',');
    // A placed line without a comma has no statement and is skipped.
    if (comma < 0) return;
    distance_ = SaneNumber(orvane::ReadNumber(line.Before(comma)));
    Distance();
    // The problem's shown line is the statement alone, without its distance.
    Statement(line.From(comma + 1), Place{number, file, line.From(comma + 1)});
}

void RouteSurvey::Distance() {
    previous_ = distance_;
    hasPrevious_ = true;
    if (!hasDistance_ || distance_ < first_) first_ = distance_;
    if (!hasDistance_ || distance_ > last_) last_ = distance_;
    hasDistance_ = true;
}

Text RouteSurvey::Report() {
    orvane::TextBuilder out;
    // Length is the span between the least and greatest distance seen, so distances 100 and 2500,
    // in either order, give 2400.
    if (hasDistance_)
        out.Format(ORVANE_STR(kLengthLine), last_ - first_, first_, last_);
    else
        out.Add(ORVANE_STR(kNoLengthLine));
    out.Format(ORVANE_STR(kStatementsLine), curves_ + pitches_ + limits_ + stationsSeen_ + objects_ + others_, curves_,
               pitches_, limits_, stationsSeen_, objects_, others_);
    out.Format(ORVANE_STR(kStationsLine), stationsSeen_);
    for (int32_t i = 0; i < stations_; ++i) out.Format(ORVANE_STR(kStationLine), station_[i].distance, station_[i].name);
    // More stations were seen than were kept, and the listing marks this with a line of dots.
    if (stationsSeen_ > stations_) out.Add(ORVANE_STR(kMoreLine));
    if (hasRadius_)
        out.Format(ORVANE_STR(kRadiusLine), smallestRadius_);
    else
        out.Add(ORVANE_STR(kNoRadiusLine));
    if (hasGradient_)
        out.Format(ORVANE_STR(kSteepestLine), steepest_);
    else
        out.Add(ORVANE_STR(kNoGradientLine));
    out.Format(ORVANE_STR(kProblemsLine), problemCount_);
    // Only the problem texts that were kept are listed, so the list can be shorter than the count
    // above it.
    for (int32_t i = 0; i < problemTexts_.Count(); ++i) {
        out.Add(problemTexts_[i]);
        out.Add(ORVANE_STR(kNewLine));
    }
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
