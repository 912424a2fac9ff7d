/*
 * Defines what the route header declares: the statement keywords as shared literals, the clamping
 * of numbers read from a file into the 32-bit range, the test that a field holds a number, and the
 * conversion of any text into a form whose bytes can be read.
 */
#include "routeviewer/RouteText.h"

#include "orvane/literal.h"

namespace route {

namespace {
ORVANE_ASCII_LITERAL(kComma, ",");
ORVANE_ASCII_LITERAL(kEndOfLine, "\r\n");
ORVANE_ASCII_LITERAL(kCurve, ".curve");
ORVANE_ASCII_LITERAL(kPitch, ".pitch");
ORVANE_ASCII_LITERAL(kLimit, ".limit");
ORVANE_ASCII_LITERAL(kSta, ".sta");
ORVANE_ASCII_LITERAL(kFreeObj, ".freeobj");

constexpr int32_t kUnicodeBase = 0x0100;
constexpr int32_t kUtf8Format = 2;
}  // namespace

StringValue* CommaText() { return ORVANE_STR(kComma); }
StringValue* EndOfLineText() { return ORVANE_STR(kEndOfLine); }
StringValue* CurveKeyword() { return ORVANE_STR(kCurve); }
StringValue* PitchKeyword() { return ORVANE_STR(kPitch); }
StringValue* LimitKeyword() { return ORVANE_STR(kLimit); }
StringValue* StaKeyword() { return ORVANE_STR(kSta); }
StringValue* FreeObjKeyword() { return ORVANE_STR(kFreeObj); }

// v != v holds only for NaN, which becomes 0. For example, 3e9 becomes 2147483647 and minus
// infinity becomes -2147483647.
double SaneNumber(double v) {
    if (v != v) return 0;
    if (v > kNumberLimit) return kNumberLimit;
    if (v < -kNumberLimit) return -kNumberLimit;
    return v;
}

// The bounds are tested before the cast, because the conversion is defined only in range. Inside
// the range it truncates toward zero, so -2.7 gives -2 and 2.9 gives 2.
int32_t SaturatedInteger(double v) {
    if (v != v) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int32_t(v);
}

bool ReadsAsNumber(const TextView& text, double* value) {
    *value = orvane::ReadNumber(text);
    // A read of 0 is ambiguous, so the '0' test decides it: "0.0" counts as a number, while a text
    // that reads 0 and holds no '0' does not.
    return *value != 0 || text.Find('0') >= 0;
}

Text AsByteText(StringValue* text) {
    // Nil and byte-encoded texts are borrowed as they are. Any other encoding gets a converted
    // copy that the returned Text owns.
    if (!text || orvane::IsByteEncoding(text->encoding)) return Text::Borrow(text);
    Object utf8 = Object::Adopt(getTextEncoding(kUnicodeBase, 0, kUtf8Format));
    return Text::Adopt(StringConvertEncoding(text, utf8.Get()));
}

}  // namespace route
