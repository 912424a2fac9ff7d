/*
 * Builds a route summary by walking a RouteModel once in the constructor: the reading problems
 * first, then each statement through Take, which keeps the running distance and passes statements
 * to See for counting and checks. Problem formats each finding with its line, cut to 160 bytes,
 * and records the distance in force when it was found. Profile points and stations go into fixed
 * tables allocated by the constructor, and the profile table halves its density each time it
 * fills. Report and PrintRouteReport render the collected state as text afterwards.
 */
#include "route/RouteSurvey.h"

#include "orvane/literal.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

ORVANE_LITERAL(kOutOfOrder, "distance out of order");
// Chosen when a line's distance reads as 0 but its distance text is not a written number.
ORVANE_LITERAL(kOutOfOrderAtZero, "distance out of order (the line is read as distance 0)");
ORVANE_LITERAL(kNoArgument, "no argument");
ORVANE_LITERAL(kNotANumber, "not a number");
// Line number, problem kind, the shown line, then "..." or nothing when the line was not cut; the
// included form puts the file name first.
ORVANE_LITERAL(kProblemEntry, "line {}: {}: {}{}");
ORVANE_LITERAL(kIncludedProblemEntry, "{} line {}: {}: {}{}");
ORVANE_LITERAL(kMore, "...");
// What reading found (route::ReadProblem), in its order.
ORVANE_LITERAL(kUnreadableText, "statement not understood");
ORVANE_LITERAL(kUnsetVariableText, "variable used before it is set");
ORVANE_LITERAL(kMissingFileText, "file not found");
ORVANE_LITERAL(kTooDeepText, "include too deep or too much");
ORVANE_LITERAL(kIncludesItselfText, "file includes itself");

// The default case covers kIncludesItself and any kind value not listed.
StringValue* ReadProblemKind(int32_t kind) {
    switch (kind) {
    case kUnreadableStatement: return ORVANE_STR(kUnreadableText);
    case kUnsetVariable: return ORVANE_STR(kUnsetVariableText);
    case kMissingFile: return ORVANE_STR(kMissingFileText);
    case kNotANumberArgument: return ORVANE_STR(kNotANumber);
    case kMissingArgument: return ORVANE_STR(kNoArgument);
    case kTooDeep: return ORVANE_STR(kTooDeepText);
    default: return ORVANE_STR(kIncludesItselfText);
    }
}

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

RouteSurvey::RouteSurvey(const RouteModel& model) : point_(kMaxPoints), station_(kMaxStations) {
    // What reading found first, in the order of the files.
    for (int32_t i = 0; i < model.ProblemCount(); ++i) {
        const RouteModel::Problem& p = model.ProblemAt(i);
        // Set so that Problem records each reading problem's own distance.
        distance_ = p.distance;
        Problem(Place{p.number, model.FileName(p.file), TextView(model.ProblemLine(i))}, ReadProblemKind(p.kind));
    }
    // Reset so the statement walk starts from distance 0.
    distance_ = 0;
    checkedWhenRead_ = model.MapGrammar();
    for (int32_t i = 0; i < model.Count(); ++i) Take(model, model[i]);
}

RouteSurvey::~RouteSurvey() {
    // Releases the name reference each kept station took in See.
    for (int32_t i = 0; i < stations_; ++i) RuntimeUnlockString(station_[i].name);
}

void RouteSurvey::Problem(const Place& at, StringValue* kind) {
    ++problemCount_;
    bool cut = false;
    const TextView line = Shown(at.line, &cut);
    orvane::TextBuilder entry;
    if (at.file)
        entry.Format(ORVANE_STR(kIncludedProblemEntry), at.file, at.number, kind, line, cut ? ORVANE_STR(kMore) : nullptr);
    else
        entry.Format(ORVANE_STR(kProblemEntry), at.number, kind, line, cut ? ORVANE_STR(kMore) : nullptr);
    const Text text = entry.Finish();
    // The distance is added only when the text was added, which keeps the two lists parallel;
    // problemCount_ counts every problem, so Report's count can exceed the texts it lists.
    if (problemTexts_.Add(text.Get())) problemDistances_.Add(double(SaturatedInteger(distance_)));
}

void RouteSurvey::AddPoint(double distance, double gradient, bool change) {
    // With no memory for the table, points are silently not kept.
    if (!point_) return;
    if (pointSkip_ > 0) {
        --pointSkip_;
        return;
    }
    // For example, on the 4097th point entries 0, 2, …, 4094 move to 0…2047, points_ becomes 2048
    // and the stride becomes 2, so that from then on only every second point is taken.
    if (points_ == kMaxPoints) {
        // Keep every other point and take half as many from now on.
        for (int32_t i = 0; 2 * i < kMaxPoints; ++i) point_[i] = point_[2 * i];
        points_ = kMaxPoints / 2;
        pointStride_ *= 2;
    }
    // The height comes from heights_ as it stands now, which See updates before calling here.
    point_[points_++] = Point{distance, heights_.At(distance), gradient, change};
    pointSkip_ = pointStride_ - 1;
}

double RouteSurvey::Written(const TextView& argument, double number, const Place& at) {
    // The newer grammar's arguments were checked as they were read.
    if (checkedWhenRead_) return number;
    Text kept;
    // A blank argument lists "no argument" and yields 0. A non-number lists "not a number" but
    // still yields the number read.
    if (orvane::TrimmedView(argument, &kept).IsEmpty()) {
        Problem(at, ORVANE_STR(kNoArgument));
        return 0;
    }
    if (!orvane::IsWrittenNumber(argument)) Problem(at, ORVANE_STR(kNotANumber));
    return number;
}

void RouteSurvey::See(const RouteModel& model, const Statement& s, const Place& at) {
    // In the older grammar distances count as whole metres, so 100.7 is taken as 100.
    const double d = checkedWhenRead_ ? distance_ : double(SaturatedInteger(distance_));
    Text kept;
    if (s.Holds(kCurveStatement)) {
        ++curves_;
        const Argument& curve = model.ArgumentOf(s, kCurveStatement);
        const double r = Written(model.View(curve.text), curve.number, at);
        // Radius 0 is skipped. Radii compare by magnitude but keep their sign, so -300 followed by
        // 400 keeps -300.
        if (r != 0 && (!hasRadius_ || Magnitude(r) < Magnitude(smallestRadius_))) {
            hasRadius_ = true;
            smallestRadius_ = r;
        }
    } else if (s.Holds(kPitchStatement)) {
        ++pitches_;
        const Argument& pitch = model.ArgumentOf(s, kPitchStatement);
        const double g = Written(model.View(pitch.text), pitch.number, at);
        // The first gradient is always taken, even 0.
        if (!hasGradient_ || Magnitude(g) > Magnitude(steepest_)) {
            hasGradient_ = true;
            steepest_ = g;
        }
        if (s.Holds(kEaseStatement)) {
            // A vertical transition: its line in eight pieces.
            const Ease& e = model.EaseOf(s);
            // heights_ learns the transition before the points are added, so their heights follow
            // it.
            heights_.Ease(d, e);
            // Eight evenly spaced points from e.from onwards; only the first is marked as a
            // change.
            for (int32_t k = 0; k < 8; ++k) AddPoint(e.from + e.Length() * k / 8, e.At(e.from + e.Length() * k / 8), k == 0);
        } else {
            heights_.Change(d, g);
            AddPoint(d, g);
        }
    } else if (s.Holds(kLimitStatement)) {
        ++limits_;
        if (model.ArgumentText(s, kLimitStatement).IsEmpty() && !checkedWhenRead_) Problem(at, ORVANE_STR(kNoArgument));
    } else if (s.Holds(kStaStatement)) {
        ++stationsSeen_;
        const TextView name = model.ArgumentText(s, kStaStatement);
        if (name.IsEmpty() && !checkedWhenRead_) Problem(at, ORVANE_STR(kNoArgument));
        // Stations beyond kMaxStations are still counted in stationsSeen_ but not kept.
        if (station_ && stations_ < kMaxStations) station_[stations_++] = Station{name.ToText().Release(), d};
    } else if (s.Holds(kFreeObjStatement)) {
        ++objects_;
        // The offset may be left out; one that is given must be a number.
        const TextView offset = model.ArgumentText(s, kFreeObjStatement);
        // A blank offset is accepted; only a given offset that is not a written number is a
        // problem.
        if (!checkedWhenRead_ && !orvane::TrimmedView(offset, &kept).IsEmpty() && !orvane::IsWrittenNumber(offset))
            Problem(at, ORVANE_STR(kNotANumber));
    } else if (!orvane::TrimmedView(model.StatementText(s), &kept).IsEmpty()) {
        ++others_;
    }
}

void RouteSurvey::Take(const RouteModel& model, const Statement& s) {
    // Placed statements take their distance without the out-of-order check.
    if (model.Placed()) {
        // The simulator's layouts: every statement placed at its position,
        // shown as the statement.
        distance_ = SaneNumber(s.read);
        Distance();
        See(model, s, Place{s.number, model.FileName(s.file), model.StatementText(s)});
        return;
    }
    // The distance layout: problems show the file's line.
    const Text source = orvane::AsUtf8(model.SourceLine(s.number));
    // The file's source line as UTF-8, or the model's copy of the line when none is available.
    const TextView line = source.IsEmpty() ? model.View(s.line) : TextView(source);
    const Place at{s.number, nullptr, line};
    if (s.flags & Statement::kDistanceLine) {
        distance_ = SaneNumber(s.read);
        // The first distance line has no previous line, so it is never out of order.
        if (hasPrevious_ && distance_ < previous_)
            Problem(at, s.read == 0 && !orvane::IsWrittenNumber(model.DistanceText(s)) ? ORVANE_STR(kOutOfOrderAtZero)
                                                                               : ORVANE_STR(kOutOfOrder));
        Distance();
    }
    if (!(s.flags & Statement::kNoStatement)) See(model, s, at);
}

void RouteSurvey::Distance() {
    previous_ = distance_;
    hasPrevious_ = true;
    // Distances 100, 50 and 200 give first_ 50 and last_ 200, and a reported length of 150.
    if (!hasDistance_ || distance_ < first_) first_ = distance_;
    if (!hasDistance_ || distance_ > last_) last_ = distance_;
    hasDistance_ = true;
}

Text RouteSurvey::Report() const {
    orvane::TextBuilder out;
    if (hasDistance_)
        out.Format(ORVANE_STR(kLengthLine), last_ - first_, first_, last_);
    else
        out.Add(ORVANE_STR(kNoLengthLine));
    out.Format(ORVANE_STR(kStatementsLine), curves_ + pitches_ + limits_ + stationsSeen_ + objects_ + others_, curves_,
               pitches_, limits_, stationsSeen_, objects_, others_);
    out.Format(ORVANE_STR(kStationsLine), stationsSeen_);
    for (int32_t i = 0; i < stations_; ++i) out.Format(ORVANE_STR(kStationLine), station_[i].distance, station_[i].name);
    // "..." shows that more stations were seen than the table kept.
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
    for (int32_t i = 0; i < problemTexts_.Count(); ++i) {
        out.Add(problemTexts_[i]);
        out.Add(ORVANE_STR(kNewLine));
    }
    return out.Finish();
}

void PrintRouteReport(const RouteSurvey& survey, StringValue* path) {
    orvane::TextBuilder out;
    // The route's path heads the report, which is written to standard output in one piece.
    out.Format(ORVANE_STR(kRouteLine), path);
    out.Add(survey.Report());
    Text text = out.Finish();
    RuntimeStdOutWrite(text.Get());
}

}  // namespace route
