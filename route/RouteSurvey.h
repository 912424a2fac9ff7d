// A summary of a route file, line by line as the file has them: length,
// stations, statements of each kind, the smallest radius, the steepest
// gradient, the heights the gradients give, and its problems, each as
// "line N: <kind>: <the line>":
//   - distance out of order: a distance line whose distance is lower than
//     the previous distance line's (in the distance layout only: the
//     simulator's layouts are read in the order of their positions);
//   - no argument: a .curve, .pitch, .limit or .sta statement whose first
//     ";" field behind the keyword is blank;
//   - not a number: a radius or gradient that is given but is not a written
//     number, or a .freeobj offset (third ";" field) given and not one.
#pragma once

#include "route/Heights.h"
#include "route/RouteModel.h"

namespace route {

// Its tables (profile points, stations) live in working memory it owns.
class RouteSurvey {
public:
    // The survey of the route's statements, in the order of the walk.
    explicit RouteSurvey(const RouteModel& model);
    ~RouteSurvey();
    RouteSurvey(const RouteSurvey&) = delete;
    RouteSurvey& operator=(const RouteSurvey&) = delete;

    static constexpr int32_t kMaxStations = 256;
    static constexpr int32_t kMaxPoints = 4096;   // profile points kept (evenly thinned beyond)

    int32_t ProblemCount() const { return problemCount_; }
    // Problem i as the report lists it (without its line end), and the
    // distance of its line.
    StringValue* ProblemText(int32_t i) const { return problemTexts_[i]; }
    double ProblemDistance(int32_t i) const { return problemDistances_[i]; }

    // The summary as text, lines ending in LF.
    Text Report() const;

    struct Point {
        double distance, height, gradient;
        bool change;  // a gradient set here (not a point inside a vertical transition)
    };
    struct Station {
        StringValue* name;  // one reference, released with the survey
        double distance;
    };
    int32_t PointCount() const { return points_; }
    const Point& PointAt(int32_t i) const { return point_[i]; }
    int32_t StationCount() const { return stations_; }
    const Station& StationAt(int32_t i) const { return station_[i]; }
    bool HasDistances() const { return hasDistance_; }
    double FirstDistance() const { return first_; }
    double LastDistance() const { return last_; }

private:
    // Where a problem is found: the line's number, its file, its text.
    struct Place {
        int32_t number;
        StringValue* file;
        TextView line;
    };
    void Take(const RouteModel& model, const Statement& s);
    void See(const RouteModel& model, const Statement& s, const Place& at);
    void Problem(const Place& at, StringValue* kind);
    void Distance();  // distance_ is the line's distance
    void AddPoint(double distance, double gradient, bool change = true);
    // The number in a radius or gradient, with the problem listed when it
    // is blank or not a written number.
    double Written(const TextView& text, double number, const Place& at);

    double distance_ = 0;
    double previous_ = 0;
    bool checkedWhenRead_ = false;  // the newer grammar: arguments checked, distances exact
    bool hasDistance_ = false, hasPrevious_ = false;
    double first_ = 0, last_ = 0;
    int32_t curves_ = 0, pitches_ = 0, limits_ = 0, stationsSeen_ = 0, objects_ = 0, others_ = 0;
    bool hasRadius_ = false, hasGradient_ = false;
    double smallestRadius_ = 0, steepest_ = 0;
    Heights heights_;
    orvane::Memory<Point> point_;      // kMaxPoints, or nil when no memory could be had
    int32_t points_ = 0, pointStride_ = 1, pointSkip_ = 0;
    orvane::Memory<Station> station_;  // kMaxStations, or nil
    int32_t stations_ = 0;
    orvane::TextList problemTexts_;
    orvane::Array<double> problemDistances_;
    int32_t problemCount_ = 0;
};

// Prints the survey's report on standard output.
void PrintRouteReport(const RouteSurvey& survey, StringValue* path);

}  // namespace route
