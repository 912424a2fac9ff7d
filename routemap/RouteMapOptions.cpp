/*
 * Turns the split arguments into MapOptions. Each argument is matched byte for byte against the
 * option names. A value option takes the next argument and checks it with a small parser: integer,
 * size, origin, layout or number. The first problem stops parsing with a one-line message built by
 * Refuse. Paths and texts are borrowed from the arguments. The start point is settled only after
 * the loop, so --origin may appear anywhere.
 */
#include "routemap/RouteMapOptions.h"

#include "orvane/literal.h"
#include "route/MapScale.h"
#include "routemap/BmpWriter.h"

namespace route {

namespace {

ORVANE_ASCII_LITERAL(kZeroText, "0");
ORVANE_ASCII_LITERAL(kSize, "--size");
ORVANE_ASCII_LITERAL(kScale, "--scale");
ORVANE_ASCII_LITERAL(kStart, "--start");
ORVANE_ASCII_LITERAL(kAngle, "--angle");
ORVANE_ASCII_LITERAL(kNoCurve, "--no-curve");
ORVANE_ASCII_LITERAL(kNoPitch, "--no-pitch");
ORVANE_ASCII_LITERAL(kNoLimit, "--no-limit");
ORVANE_ASCII_LITERAL(kNoSta, "--no-sta");
ORVANE_ASCII_LITERAL(kFreeObj, "--freeobj");
ORVANE_ASCII_LITERAL(kProfile, "--profile");
ORVANE_ASCII_LITERAL(kReport, "--report");
ORVANE_ASCII_LITERAL(kFit, "--fit");
ORVANE_ASCII_LITERAL(kOrigin, "--origin");
ORVANE_ASCII_LITERAL(kHelp, "--help");
ORVANE_ASCII_LITERAL(kLayout, "--layout");
ORVANE_LITERAL(kTooMany, "too many arguments");
ORVANE_LITERAL(kUnknown, "unknown option: ");
ORVANE_LITERAL(kNeedsValue, "a value is missing after ");
ORVANE_LITERAL(kBadSize, "--size wants WIDTHxHEIGHT, each 1 to 8192, not: ");
ORVANE_LITERAL(kBadScale, "--scale wants an integer from -200 to 50, not: ");
ORVANE_LITERAL(kBadNumber, "a number is wanted, not: ");
ORVANE_LITERAL(kMissingPaths, "a route file and an output image are needed");
ORVANE_LITERAL(kExtra, "one route file and one output image only; unexpected: ");
ORVANE_LITERAL(kEmptyPath, "an empty path was given");
ORVANE_LITERAL(kBadOrigin, "--origin wants X,Y in pixels, each -100000 to 100000, not: ");
ORVANE_LITERAL(kBadLayout, "--layout wants auto, lines, csv, rw or map, not: ");

// Byte-exact equality through the runtime (literal records are read by the
// runtime only).
bool Same(StringValue* a, StringValue* b) {
    // Equal lengths plus a first match at position 1 mean the two strings are byte-identical; a
    // null on either side never matches.
    return a && b && StringLen(a) == StringLen(b) && StringInStrB(1, a, b) == 1;
}

// [+-]digits, within limits; the value in *out.
bool ParseInteger(const uint8_t* b, int32_t n, int32_t low, int32_t high, int32_t* out) {
    int32_t i = 0;
    bool negative = false;
    if (i < n && (b[i] == '+' || b[i] == '-')) negative = b[i++] == '-';
    // A lone sign, or nothing at all, is not a number.
    if (i == n) return false;
    int32_t v = 0;
    for (; i < n; ++i) {
        if (!orvane::IsDigit(b[i])) return false;
        v = v * 10 + (b[i] - '0');
        if (v > 100000) return false;
    }
    v = negative ? -v : v;
    if (v < low || v > high) return false;
    *out = v;
    return true;
}

// [+-]digits[.digits][e[+-]digits], as the viewer's fields would read it.
bool IsNumber(StringValue* s) { return orvane::IsNumberText(orvane::TextView(s)); }

bool ParseSize(StringValue* s, int32_t* w, int32_t* h) {
    if (!s) return false;
    // The bytes begin at text + 1, the same offset the option test in ParseMapOptions reads from.
    const uint8_t* b = s->text + 1;
    // Splits at the first x in either case: 800x600 gives 800 and 600, while x600 fails on its
    // empty width.
    for (int32_t x = 0; x < s->length; ++x)
        if (b[x] == 'x' || b[x] == 'X')
            return ParseInteger(b, x, 1, kBmpMaxSide, w) &&
                   ParseInteger(b + x + 1, s->length - x - 1, 1, kBmpMaxSide, h);
    return false;
}

// X,Y: the start point in pixels.
bool ParseOrigin(StringValue* s, int32_t* x, int32_t* y) {
    if (!s) return false;
    const uint8_t* b = s->text + 1;
    // -20,300 gives x -20 and y 300; a value without a comma is refused.
    for (int32_t i = 0; i < s->length; ++i)
        if (b[i] == ',')
            return ParseInteger(b, i, -100000, 100000, x) && ParseInteger(b + i + 1, s->length - i - 1, -100000, 100000, y);
    return false;
}

// Always returns false, so a caller can record the problem and return in one statement.
bool Refuse(Text* problem, StringValue* a, StringValue* b = nullptr) {
    *problem = Join(a, b);
    return false;
}

// auto, lines, csv, rw or map (the names in the order of RouteLayout), in any case.
bool ParseLayout(StringValue* v, RouteLayout* layout) {
    StringValue* const names[] = {ORVANE_TEXT("auto"), ORVANE_TEXT("lines"), ORVANE_TEXT("csv"), ORVANE_TEXT("rw"),
                                  ORVANE_TEXT("map")};
    constexpr int32_t kNames = int32_t(sizeof names / sizeof names[0]);
    // The index into names is cast straight to RouteLayout, so the list must follow the enum's
    // order; the assert catches a missing name.
    static_assert(kNames == int32_t(RouteLayout::kMap) + 1, "a name for every layout");
    for (int32_t i = 0; i < kNames; ++i)
        if (v && RuntimeStringCompare(v, names[i]) == 0) {
            *layout = RouteLayout(i);
            return true;
        }
    return false;
}

}  // namespace

bool ParseMapOptions(const CommandArguments& args, MapOptions* o, Text* problem) {
    // Parse keeps at most kMaxArguments, so reaching that many here is also refused as too many.
    if (args.Count() >= CommandArguments::kMaxArguments) return Refuse(problem, ORVANE_STR(kTooMany));
    // Start distance and direction default to the text 0 and, like their given values, are kept as
    // text.
    o->walk.startDistanceText = ORVANE_STR(kZeroText);
    o->walk.startDirectionText = ORVANE_STR(kZeroText);
    int32_t paths = 0;
    for (int32_t i = 0; i < args.Count(); ++i) {
        StringValue* a = args.At(i);
        // --help ends parsing at once, even with the paths missing; only an error in an earlier
        // argument can stop it first.
        if (Same(a, ORVANE_STR(kHelp))) {
            o->help = true;
            return true;
        }
        // An argument is an option only when it begins with two dashes, so -x is taken as a path.
        const bool option = a && a->length >= 2 && a->text[1] == '-' && a->text[2] == '-';
        if (!option) {
            if (!a) return Refuse(problem, ORVANE_STR(kEmptyPath));
            if (paths == 2) return Refuse(problem, ORVANE_STR(kExtra), a);
            (paths++ == 0 ? o->routePath : o->imagePath) = a;
            continue;
        }
        if (Same(a, ORVANE_STR(kNoCurve))) { o->walk.curve = false; continue; }
        if (Same(a, ORVANE_STR(kNoPitch))) { o->walk.pitch = false; continue; }
        if (Same(a, ORVANE_STR(kNoLimit))) { o->walk.limit = false; continue; }
        if (Same(a, ORVANE_STR(kNoSta))) { o->walk.sta = false; continue; }
        if (Same(a, ORVANE_STR(kFreeObj))) { o->walk.freeObj = true; continue; }
        if (Same(a, ORVANE_STR(kReport))) { o->report = true; continue; }
        if (Same(a, ORVANE_STR(kFit))) { o->fit = true; continue; }
        const bool takesValue = Same(a, ORVANE_STR(kSize)) || Same(a, ORVANE_STR(kScale)) ||
                                Same(a, ORVANE_STR(kStart)) || Same(a, ORVANE_STR(kAngle)) ||
                                Same(a, ORVANE_STR(kProfile)) || Same(a, ORVANE_STR(kLayout)) ||
                                Same(a, ORVANE_STR(kOrigin));
        if (!takesValue) return Refuse(problem, ORVANE_STR(kUnknown), a);
        // A value option must be followed by another argument, which is taken as its value even
        // when it starts with --.
        if (i + 1 >= args.Count()) return Refuse(problem, ORVANE_STR(kNeedsValue), a);
        StringValue* v = args.At(++i);
        if (Same(a, ORVANE_STR(kSize))) {
            if (!ParseSize(v, &o->width, &o->height)) return Refuse(problem, ORVANE_STR(kBadSize), v);
        } else if (Same(a, ORVANE_STR(kScale))) {
            // The scale is limited to the slider's range, kSliderMinimum to kSliderMaximum.
            if (!v || !ParseInteger(v->text + 1, v->length, kSliderMinimum, kSliderMaximum, &o->walk.scaleValue))
                return Refuse(problem, ORVANE_STR(kBadScale), v);
        } else if (Same(a, ORVANE_STR(kOrigin))) {
            if (!ParseOrigin(v, &o->originX, &o->originY)) return Refuse(problem, ORVANE_STR(kBadOrigin), v);
            o->origin = true;
        } else if (Same(a, ORVANE_STR(kLayout))) {
            if (!ParseLayout(v, &o->layout)) return Refuse(problem, ORVANE_STR(kBadLayout), v);
        } else if (Same(a, ORVANE_STR(kProfile))) {
            if (!v) return Refuse(problem, ORVANE_STR(kEmptyPath));
            o->profilePath = v;
        } else {
            if (!IsNumber(v)) return Refuse(problem, ORVANE_STR(kBadNumber), v);
            (Same(a, ORVANE_STR(kStart)) ? o->walk.startDistanceText : o->walk.startDirectionText) = v;
        }
    }
    if (paths < 2) return Refuse(problem, ORVANE_STR(kMissingPaths));
    o->walk.startX = o->origin ? o->originX : 50;
    // Without --origin the start point is (50, (height + 53) / 2), so the default height 465 gives
    // (50, 259). Run may still replace it for --fit.
    o->walk.startY = o->origin ? o->originY : (o->height + kWindowExtraHeight) / 2;
    return true;
}

}  // namespace route
