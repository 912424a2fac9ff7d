// A summary of a route file, line by line as the file has them: length,
// stations, statements of each kind, the smallest radius, the steepest
// gradient, the heights the gradients give, and the lines that look wrong
// (distances out of order, numbers that could not be read, statements
// without their argument).
#pragma once

#include "routeviewer/RouteAnalysis.h"

namespace route {

// Its tables (profile points, stations) live in working memory it owns.
class RouteSurvey {
public:
    RouteSurvey();
    ~RouteSurvey();
    RouteSurvey(const RouteSurvey&) = delete;
    RouteSurvey& operator=(const RouteSurvey&) = delete;

    static constexpr int32_t kMaxStations = 256;
    static constexpr int32_t kMaxPoints = 4096;   // profile points kept (evenly thinned beyond)
    static constexpr int32_t kMaxSuspicious = 100;  // listed; the rest only counted

    // An observer for AnalyzeRouteFile that feeds this survey.
    LineObserver Observer();
    void AddLine(StringValue* line, int32_t number);

    // The summary as text, lines ending in LF.
    Text Report();

    struct Point {
        double distance, height, gradient;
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
    void Statement(const TextView& field, int32_t number);
    void Suspicious(int32_t number, StringValue* what, const TextView& detail);
    void AddPoint(double distance, double gradient);
    // The number in an argument (trimmed for the report), with the lines
    // that hold none or an unreadable one listed.
    double Argument(const TextView& argument, int32_t number, StringValue* keyword);

    double distance_ = 0;
    double previous_ = 0;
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
    orvane::TextBuilder suspicious_;
    int32_t suspiciousCount_ = 0;
};

// Prints the survey's report on standard output.
void PrintRouteReport(RouteSurvey& survey, StringValue* path);

}  // namespace route
