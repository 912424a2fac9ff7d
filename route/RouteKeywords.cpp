/*
 * Defines each route keyword and separator once as an ASCII literal and hands it out as a
 * StringValue through its accessor, so the reader, the builder and the line walk all search for
 * the same text.
 */
#include "route/RouteKeywords.h"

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
}  // namespace

StringValue* CommaText() { return ORVANE_STR(kComma); }
StringValue* EndOfLineText() { return ORVANE_STR(kEndOfLine); }
StringValue* CurveKeyword() { return ORVANE_STR(kCurve); }
StringValue* PitchKeyword() { return ORVANE_STR(kPitch); }
StringValue* LimitKeyword() { return ORVANE_STR(kLimit); }
StringValue* StaKeyword() { return ORVANE_STR(kSta); }
StringValue* FreeObjKeyword() { return ORVANE_STR(kFreeObj); }

}  // namespace route
