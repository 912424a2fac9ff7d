// The vocabulary of route files shared by the analysis, the walk, the survey
// and the marks: the statement keywords, what counts as a distance, how
// numbers read from a file are kept sane, and the height that gradients
// give. Texts are read with the SDK's byte views (orvane/text.h).
#pragma once

#include "orvane/text.h"

namespace route {

using orvane::Join;
using orvane::Object;
using orvane::Text;
using orvane::TextView;

// The value of pi of the route code (slightly below the double nearest to pi).
constexpr double kPi = 3.14159265358979;

// The largest magnitude a number read from a route keeps: the 32-bit range.
constexpr double kNumberLimit = 2147483647.0;

// NaN is 0; infinities and larger magnitudes saturate at kNumberLimit.
double SaneNumber(double v);
// What StringVal reads from the text, as a sane number.
inline double ReadSaneNumber(const TextView& v) { return SaneNumber(orvane::ReadNumber(v)); }
// Truncated toward zero into the 32-bit range; NaN is 0.
int32_t SaturatedInteger(double v);

// Whether the text holds a number: it reads as a number other than 0, or it
// holds the digit 0 ("0", "00", "0.0"); in *value what StringVal reads from
// it. A file line whose first field holds a number is a distance line.
bool ReadsAsNumber(const TextView& text, double* value);

// The height the gradients give along the line: gradient per mille from
// start on, height the height at start.
struct Heights {
    double height = 0, gradient = 0, start = 0;

    double At(double distance) const { return height + (distance - start) * gradient / 1000; }
    // A new gradient from distance on.
    void Change(double distance, double newGradient) {
        height = At(distance);
        start = distance;
        gradient = newGradient;
    }
};

// Calls see(field) for every non-empty field behind the first "," of a file
// line (its statements), each taken once by its position, and yields to the
// event loop after every field.
template <class See>
void ForEachStatement(const TextView& line, See see) {
    for (int32_t start = line.Find(','); start >= 0;) {
        const int32_t next = line.Find(',', start + 1);
        const TextView field = line.Sub(start + 1, (next >= 0 ? next : line.Length()) - start - 1);
        if (!field.IsEmpty()) see(field);
        RuntimeBackgroundTask();
        start = next;
    }
}

// Literals shared by analysis, walk and marks.
StringValue* CommaText();       // ","
StringValue* EndOfLineText();   // CR LF
StringValue* CurveKeyword();    // ".curve"
StringValue* PitchKeyword();    // ".pitch"
StringValue* LimitKeyword();    // ".limit"
StringValue* StaKeyword();      // ".sta"
StringValue* FreeObjKeyword();  // ".freeobj"

// The text as ASCII or UTF-8 (converted from any other encoding), so that
// every question can be answered from its bytes.
Text AsByteText(StringValue* text);

}  // namespace route
