// The route analysis and walk exactly as first described, kept to check the
// fast path against: the remaining text is rebuilt for every line, the
// result re-copied for every statement and the group grown by its fixed
// step, so both are quadratic in the route's length. Only the two mends are
// in: the skip phase ends when the text runs out, and numbers are read sane.
#pragma once

#include "route/RouteReading.h"
#include "route/RouteWalk.h"

namespace reference {

// The n-th delimiter-separated field of text (1-based), byte-exact; the
// empty text one past the last field. Yields in every search step.
StringValue* GetField(StringValue* text, StringValue* delimiter, int32_t n);

class Normaliser {
public:
    void AddLine(StringValue* line);
    route::Text Finish() { return static_cast<route::Text&&>(result_); }

private:
    route::Text distance_;
    route::Text result_;
};

route::AnalysisOutcome AnalyzeRouteFile(ObjectHeader* file, route::Text* result);
route::Object DrawRoute(StringValue* routeData, const route::WalkInputs& in);

}  // namespace reference
