// The words of route files the route code looks for: the statement keywords
// (lower case: they are found in the lower-cased line) and the separators of
// the normalised text.
#pragma once

#include "route/RouteText.h"

namespace route {

StringValue* CommaText();       // ","
StringValue* EndOfLineText();   // CR LF
StringValue* CurveKeyword();    // ".curve"
StringValue* PitchKeyword();    // ".pitch"
StringValue* LimitKeyword();    // ".limit"
StringValue* StaKeyword();      // ".sta"
StringValue* FreeObjKeyword();  // ".freeobj"

}  // namespace route
