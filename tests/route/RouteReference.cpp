/*
 * Reads route text into one "distance,statement" line per statement, then walks those lines to
 * draw the route as a group of rail copies and marks. GetField is the field splitter that every
 * step uses. Normaliser carries the last explicit distance across lines and appends to result_,
 * and AnalyzeRouteFile feeds every converted line of a file through it. DrawRoute consumes the
 * normalised text from the front. It first skips lines before the start distance while tracking
 * radius and height, then closes a rail segment and adds a mark at each statement that changes the
 * track.
 */
#include "route/RouteEncoding.h"
#include "tests/route/RouteReference.h"

#include "route/CurveRail.h"
#include "route/MapMarks.h"
#include "route/MapShapes.h"
#include "route/RouteText.h"
#include "tests/route/RouteCheck.h"
#include "route/RouteNumbers.h"

namespace reference {

using route::Join;
using route::Object;
using route::Text;

// Appends one delimiter so that the last field is also ended by one, then searches forward n - 1
// times. With n = 1, it takes the text from the start up to the first delimiter.
StringValue* GetField(StringValue* text, StringValue* delimiter, int32_t n) {
    Text t = Join(text, delimiter);
    const int32_t l = StringLen(delimiter);
    int32_t p = -l;
    for (int32_t i = 1; i < n; ++i) {
        p = StringInStrB(p + l, t.Get(), delimiter);
        RuntimeBackgroundTask();
    }
    const int32_t q = StringInStrB(p + l, t.Get(), delimiter);
    return StringMid3(t.Get(), p + l, q - p - l);
}

void Normaliser::AddLine(StringValue* raw) {
    Text line = Text::Borrow(raw);
    Text first = Text::Adopt(GetField(line.Get(), L(","), 1));
    // A first field counts as a distance when it reads as a non-zero number or contains "0".
    // "0,.sta x" and "150,.curve 600" set the distance; ",.pitch 5" does not.
    if (StringVal(first.Get()) != 0 || StringInStrB(1, first.Get(), L("0")) != 0) {
        distance_ = first;
    } else {
        // A continuation loses its leading spaces and gets the last distance in front, so "
        // ,.pitch 5" after distance 120 becomes "120,.pitch 5".
        Text trimmed = Text::Adopt(runLTrim(line.Get()));
        line = Join(distance_.Get(), trimmed.Get());
    }
    const int32_t count = StringCountFields(line.Get(), L(","));
    // Field 1 is the distance, and each non-empty later field becomes its own line, so "120,.limit
    // 45;,.limit 60;" yields two lines. Empty fields such as the one inside ",," are dropped.
    for (int32_t i = 2; i <= count; ++i) {
        Text f = Text::Adopt(GetField(line.Get(), L(","), i));
        if (RuntimeStringCompare(f.Get(), nullptr) != 0) {
            Text a = Join(distance_.Get(), L(","));
            Text b = Join(a.Get(), f.Get());
            Text c = Text::Adopt(RuntimeEndOfLineAddRight(nullptr, b.Get()));
            // result_ is rebuilt by a join for every statement.
            result_ = Join(result_.Get(), c.Get());
        }
        RuntimeBackgroundTask();
    }
}

route::AnalysisOutcome AnalyzeRouteFile(ObjectHeader* file, Text* result) {
    Object converter = route::ShiftJisToUtf8();
    if (!file) return route::AnalysisOutcome::kNoFile;
    Object stream = Object::Adopt(FolderItemOpenTextFile(file));
    if (!stream) return route::AnalysisOutcome::kNotOpened;
    Normaliser n;
    // Reads, converts and adds a line before testing for end of file, so every opened file gives
    // at least one line.
    for (;;) {
        Text raw = Text::Adopt(TextInputStreamReadLine(stream.Get(), nullptr));
        Text line = Text::Adopt(textConverterConvert(converter.Get(), raw.Get()));
        n.AddLine(line.Get());
        RuntimeBackgroundTask();
        if (TextInputStreamEOF(stream.Get(), 0)) break;
    }
    TextInputStreamClose(stream.Get());
    *result = n.Finish();
    return route::AnalysisOutcome::kDone;
}

namespace {

using route::kPi;

Text Lower(StringValue* line) { return Text::Adopt(StringLCase(line)); }
bool Has(StringValue* line, StringValue* keyword) { return StringInStrB(1, Lower(line).Get(), keyword) != 0; }

// StringNthField(StringNthField(line, keyword, 2), ";", n)
Text Nth(StringValue* line, StringValue* keyword, int32_t n) {
    Text a = Text::Adopt(StringNthField(line, keyword, 2));
    return Text::Adopt(StringNthField(a.Get(), L(";"), n));
}
Text Trim(const Text& t) { return Text::Adopt(runTrim(t.Get())); }
// GetField(GetField(GetField(lower-cased line, keyword, 2), ",", 1), ";", 1)
Text Lowered(StringValue* line, StringValue* keyword) {
    Text a = Text::Adopt(GetField(Lower(line).Get(), keyword, 2));
    Text b = Text::Adopt(GetField(a.Get(), L(","), 1));
    return Text::Adopt(GetField(b.Get(), L(";"), 1));
}

}  // namespace

Object DrawRoute(StringValue* routeData, const route::WalkInputs& in) {
    // P1 - P5
    const double scale = RuntimePow(10, double(in.scaleValue) / 100);
    const double startDirection = route::SaneNumber(StringVal(in.startDirectionText)) * 3.14159265358979 / 180;
    Object group = Object::Adopt(RuntimeNewObject(route::Group2DClass()));
    Text remaining = Text::Borrow(routeData);
    Object rail = route::NewCurveRail();
    const double startDistance = route::SaneNumber(StringVal(in.startDistanceText));
    route::CurveRailObject* r = route::AsRail(rail.Get());
    // The start point and border width are divided by scale, and the same scale is stored on the
    // group at the end.
    r->radius = 99999999.0;
    r->endDirection = startDirection;
    r->endX = in.startX / scale;
    r->endY = in.startY / scale;
    r->borderWidth = 1 / scale;
    int32_t segmentStart = 0, gradientStart = 0;
    double height = 0, gradient = 0;
    const route::MarkTarget marks{group.Get(), in.measure, scale, nullptr};
    StringValue* eol = L("\r\n");

    // Starts the next segment where the last one ended, with a length from segmentStart to
    // distance, and appends a copy of the computed rail to the group. Callers then move
    // segmentStart to distance.
    auto close = [&](int32_t distance) {
        r->startDirection = r->endDirection;
        r->startX = r->endX;
        r->startY = r->endY;
        r->length = double(distance) - double(segmentStart);
        Object computed = Object::Adopt(route::CurveRailGetRail(rail.Get()));
        Object copy = Object::Adopt(route::CurveRailCopy(computed.Get()));
        Group2DAppend(group.Get(), copy.Get());
    };

    for (;;) {
        // W1
        Text line = Text::Adopt(GetField(remaining.Get(), eol, 1));
        // Rebuilds remaining without the taken line and its CR LF. The loop ends after the line
        // that leaves no CR LF, so a trailing piece without one is not walked.
        Text taken = Join(line.Get(), eol);
        remaining = Text::Adopt(StringReplaceB(remaining.Get(), taken.Get(), nullptr));
        // W2
        Text first = Text::Adopt(StringNthField(line.Get(), L(","), 1));
        const int32_t distance = route::SaturatedInteger(StringVal(first.Get()));
        // W3
        if (double(distance) < startDistance) {
            if (Has(line.Get(), L(".curve"))) {
                r->startDirection = r->endDirection;
                r->length = double(distance) - double(segmentStart);
                route::CurveRailCalculateVertex(rail.Get());
                r->radius = route::SaneNumber(StringVal(Trim(Nth(line.Get(), L(".curve"), 1)).Get()));
                segmentStart = distance;
                r->endX = in.startX / scale;
                r->endY = in.startY / scale;
            }
            if (Has(line.Get(), L(".pitch"))) {
                // Run times gradient per thousand: distance 300, gradientStart 100 and gradient 10
                // add 200 * 10 / 1000 = 2.
                height = height + (double(distance) - double(gradientStart)) * gradient / 1000;
                gradientStart = distance;
                gradient = route::SaneNumber(StringVal(Lowered(line.Get(), L(".pitch")).Get()));
            }
            if (StringInStrB(1, remaining.Get(), eol) == 0) break;  // the text ran out
            continue;
        }
        // W4
        if (double(segmentStart) < startDistance) segmentStart = route::SaturatedInteger(startDistance);
        // W5
        if (in.limit && Has(line.Get(), L(".limit"))) {
            // A limit closes the segment up to this distance before placing its mark on the rail.
            close(distance);
            route::AddLimitMark(marks, rail.Get(), Trim(Nth(line.Get(), L(".limit"), 1)).Get());
            segmentStart = distance;
        }
        // Curves always split the rail and take their new radius, whatever in.curve says; in.curve
        // decides only whether a mark is drawn.
        if (Has(line.Get(), L(".curve"))) {
            r->startDirection = r->endDirection;
            r->startX = r->endX;
            r->startY = r->endY;
            Text text = Trim(Lowered(line.Get(), L(".curve")));
            r->length = double(distance) - double(segmentStart);
            Object computed = Object::Adopt(route::CurveRailGetRail(rail.Get()));
            Object copy = Object::Adopt(route::CurveRailCopy(computed.Get()));
            Group2DAppend(group.Get(), copy.Get());
            // The radius changes only after the closed segment is appended, so it applies from
            // this distance on.
            r->radius = route::SaneNumber(StringVal(text.Get()));
            if (in.curve) route::AddCurveMark(marks, rail.Get(), text.Get());
            segmentStart = distance;
        }
        // When in.pitch is off, gradient and height stop updating past the start distance.
        if (in.pitch && Has(line.Get(), L(".pitch"))) {
            r->startDirection = r->endDirection;
            r->startX = r->endX;
            r->startY = r->endY;
            Text text = Trim(Lowered(line.Get(), L(".pitch")));
            r->length = double(distance) - double(segmentStart);
            Object computed = Object::Adopt(route::CurveRailGetRail(rail.Get()));
            Object copy = Object::Adopt(route::CurveRailCopy(computed.Get()));
            Group2DAppend(group.Get(), copy.Get());
            // The mark gets the height reached at this distance, before the new gradient is read.
            height = height + (double(distance) - double(gradientStart)) * gradient / 1000;
            route::AddGradientMark(marks, rail.Get(), text.Get(), height);
            segmentStart = distance;
            gradientStart = distance;
            gradient = route::SaneNumber(StringVal(Lowered(line.Get(), L(".pitch")).Get()));
        }
        if (in.sta && Has(line.Get(), L(".sta"))) {
            close(distance);
            route::AddStationMark(marks, rail.Get(), Trim(Nth(line.Get(), L(".sta"), 1)).Get(), distance);
            segmentStart = distance;
        }
        if (in.freeObj && Has(line.Get(), L(".freeobj"))) {
            // Sets the length to this distance so the object is drawn at that point, with no
            // segment appended to the group here.
            r->length = double(distance) - double(segmentStart);
            const double offset = route::SaneNumber(StringVal(Nth(line.Get(), L(".freeobj"), 3).Get()));
            route::DrawFreeObjAt(marks, offset, rail.Get());
            segmentStart = distance;
        }
        // W6, W7
        RuntimeBackgroundTask();
        if (StringInStrB(1, remaining.Get(), eol) == 0) break;
    }
    // Stores the scale that all coordinates were divided by on the group.
    route::SetDouble(group.Get(), orvane::shape::kScaleAt, scale);
    return group;
}

}  // namespace reference
