/*
 * Evaluates map-file expressions by recursive descent. Sum handles + and -, Product handles *, /
 * and %, Unary handles the prefix signs, Primary handles literals, variables, names and
 * parentheses, and Call handles the built-in functions. A value is a number or a text: + joins
 * when either side is text, and every other operator reads both sides as numbers. Variables live
 * in slots found through an interner keyed by the lowercased name. Read must start each
 * expression, since it sets the token stream, the distance, the unset flag and the depth that the
 * other methods share.
 */
#include "route/MapExpressions.h"

#include "orvane/literal.h"
#include "route/RouteNumbers.h"

namespace route {

namespace {

// Nesting deeper than this is not read: a file of a million "(" must not
// take the stack.
constexpr int32_t kDeepestExpression = 200;
// Texts are joined up to this length: "$a = $a + $a;" a few dozen times
// over must not take all memory.
constexpr int32_t kLongestText = 1 << 16;

// A number as a "+" with a text joins it: whole numbers as integers.
Text NumberText(double v) {
    // Only finite whole values between -1e15 and 1e15 are printed digit by digit, so 3 joins as
    // "3". v == v rules out NaN, and the range check comes before the int64 conversion is relied
    // on.
    if (v == v && v > -1e15 && v < 1e15 && v == double(int64_t(v))) {
        char digits[24];
        int32_t n = 0;
        int64_t w = int64_t(v);
        const bool negative = w < 0;
        uint64_t u = negative ? uint64_t(-w) : uint64_t(w);
        do {
            digits[n++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        char out[24];
        int32_t k = 0;
        if (negative) out[k++] = '-';
        while (n) out[k++] = digits[--n];
        return Text::Adopt(StringFromBytes(out, k, kEncodingASCII));
    }
    return Text::Adopt(StringStr(v));
}

bool Named(const TextView& name, StringValue* what) { return orvane::SameCaseless(name, TextView(what)); }

}  // namespace

// A text gives the number read from it after trimming; a number is returned as stored.
double MapValue::Number() const {
    if (!isText) return number;
    Text kept;
    return orvane::ReadNumber(orvane::TrimmedView(TextView(text), &kept));
}

TextView LowerName(const TextView& name, Text* lowered) {
    // One encoding for equal bytes: the interners compare it too.
    const uint32_t encoding = name.IsAscii() ? kEncodingASCII : kEncodingUTF8;
    // A name with no ASCII capital that is already in the chosen encoding is returned as it is, so
    // the common lowercase name makes no new string.
    if (!name.HasAsciiUpper() && name.Encoding() == encoding) return name;
    orvane::Memory<uint8_t> bytes(name.Length());
    if (!bytes) return name;
    for (int32_t i = 0; i < name.Length(); ++i) bytes[i] = orvane::AsciiLower(name[i]);
    *lowered = Text::Adopt(StringFromBytes(bytes.Get(), name.Length(), encoding));
    return TextView(*lowered);
}

MapVariables::~MapVariables() {
    for (int32_t i = 0; i < slots_.Count(); ++i) RuntimeUnlockString(slots_[i].text);
}

void MapVariables::Set(const TextView& name, const MapValue& value) {
    Text lowered;
    const TextView key = LowerName(name, &lowered);
    orvane::TextInterner::Entry* e = names_.Find(key);
    if (!e) {
        const Text made = lowered.IsEmpty() ? key.ToText() : lowered;
        bool added = false;
        e = names_.Intern(made.Get(), &added);
        if (!e) return;
        if (added) {
            if (!slots_.Add(Slot{0, nullptr, false})) return;
            e->value = slots_.Count() - 1;
        }
    }
    Slot& slot = slots_[e->value];
    // The new text is retained before the old one is released, so assigning a variable its own
    // text keeps it.
    StringValue* old = slot.text;
    slot.text = value.isText ? value.text.Retained() : nullptr;
    slot.isText = value.isText;
    slot.number = value.isText ? 0 : value.number;
    RuntimeUnlockString(old);
}

bool MapVariables::Get(const TextView& name, MapValue* value) const {
    Text lowered;
    const orvane::TextInterner::Entry* e = names_.Find(LowerName(name, &lowered));
    if (!e) return false;
    const Slot& slot = slots_[e->value];
    value->isText = slot.isText;
    value->text = Text::Borrow(slot.text);
    value->number = slot.number;
    value->empty = false;
    return true;
}

// distance is what the name distance yields; unset is where a missing variable is reported.
bool MapExpressions::Read(MapTokens* t, double distance, MapValue* out, bool* unset) {
    t_ = t;
    distance_ = distance;
    unset_ = unset;
    depth_ = 0;
    return Sum(out);
}

bool MapExpressions::Sum(MapValue* out) {
    if (!Product(out)) return false;
    // Evaluation runs left to right: 1 + 2 + 'x' gives the text "3x", while 'x' + 1 + 2 gives
    // "x12". A minus always reads both sides as numbers.
    while (t_->At('+') || t_->At('-')) {
        const bool plus = t_->Take().punct == '+';
        MapValue right;
        if (!Product(&right)) return false;
        if (plus && (out->isText || right.isText)) {
            const Text a = out->isText ? out->text : NumberText(out->number);
            const Text b = right.isText ? right.text : NumberText(right.number);
            // Fails the expression instead of joining texts beyond kLongestText.
            if (a.Length() + b.Length() > kLongestText) return false;
            out->text = Join(a.Get(), b.Get());
            out->isText = true;
        } else {
            out->number = plus ? out->Number() + right.Number() : out->Number() - right.Number();
            out->isText = false;
            out->text = Text();
        }
        out->empty = false;
    }
    return true;
}

bool MapExpressions::Product(MapValue* out) {
    if (!Unary(out)) return false;
    while (t_->At('*') || t_->At('/') || t_->At('%')) {
        const uint8_t op = t_->Take().punct;
        MapValue right;
        if (!Unary(&right)) return false;
        const double a = out->Number(), b = right.Number();
        if (op == '*') out->number = a * b;
        else if (op == '/') out->number = a / b;
        else out->number = b == 0 ? 0 / b : a - b * (a / b < 0 ? RuntimeCeil(a / b) : RuntimeFloor(a / b));
        out->isText = out->empty = false;
        out->text = Text();
    }
    return true;
}

bool MapExpressions::Unary(MapValue* out) {
    if (t_->At('+') || t_->At('-')) {
        // Each prefix sign counts a level of nesting, so a long run of signs is refused like deep
        // parentheses.
        if (++depth_ > kDeepestExpression) return false;
        const bool minus = t_->Take().punct == '-';
        if (!Unary(out)) return false;
        --depth_;
        out->number = minus ? -out->Number() : out->Number();
        out->isText = out->empty = false;
        out->text = Text();
        return true;
    }
    return Primary(out);
}

bool MapExpressions::Primary(MapValue* out) {
    const Token& next = t_->Peek();
    switch (next.kind) {
    case TokenKind::kNumber:
        out->number = t_->Take().number;
        return true;
    case TokenKind::kText: {
        const Token text = t_->Take();
        out->text = t_->Bytes(text).ToText();  // nil for '': still a text
        out->isText = true;
        // An unclosed quote still consumes its token but fails the expression.
        return !text.open;
    }
    case TokenKind::kVariable: {
        const Token v = t_->Take();
        // A variable never set reads as 0 and raises *unset instead of failing the expression.
        if (!variables_->Get(t_->Bytes(v), out)) {
            *unset_ = true;
            out->number = 0;
        }
        return true;
    }
    case TokenKind::kName: {
        const TextView name = t_->Bytes(t_->Take());
        if (t_->At('(')) return Call(name, out);
        // A bare name not followed by "(" must be distance or null, in any case.
        if (Named(name, ORVANE_TEXT("distance"))) {
            out->number = distance_;
            return true;
        }
        if (Named(name, ORVANE_TEXT("null"))) {
            out->empty = true;
            return true;
        }
        return false;
    }
    case TokenKind::kPunct:
        if (next.punct == '(') {
            if (++depth_ > kDeepestExpression) return false;
            t_->Take();
            if (!Sum(out) || !t_->At(')')) return false;
            t_->Take();
            --depth_;
            return true;
        }
        return false;
    default:
        return false;
    }
}

double MapExpressions::Random() {
    // xorshift32: the same numbers at every reading.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // The top 24 bits of the state make a value in [0, 1): a state of 1u << 31 gives 2^23 / 2^24 =
    // 0.5.
    return double(random_ >> 8) / double(1u << 24);
}

bool MapExpressions::Call(const TextView& name, MapValue* out) {
    if (++depth_ > kDeepestExpression) return false;
    t_->Take();  // "("
    double a[2] = {0, 0};
    int32_t n = 0;
    if (!t_->At(')')) {
        for (;;) {
            MapValue v;
            if (!Sum(&v)) return false;
            // Only the first two arguments are kept but all are counted, so a call with three
            // arguments matches no function and fails.
            if (n < 2) a[n] = v.Number();
            ++n;
            if (t_->At(')')) break;
            if (!t_->At(',')) return false;
            t_->Take();
        }
    }
    t_->Take();  // ")"
    --depth_;
    out->isText = out->empty = false;
    out->text = Text();
    // The function is chosen by argument count, then by name in any case. rand() gives a value in
    // [0, 1) and rand(x) scales that by x; anything else fails.
    if (n == 1) {
        if (Named(name, ORVANE_TEXT("abs"))) return out->number = RuntimeAbs(a[0]), true;
        if (Named(name, ORVANE_TEXT("ceil"))) return out->number = RuntimeCeil(a[0]), true;
        if (Named(name, ORVANE_TEXT("cos"))) return out->number = RuntimeCos(a[0]), true;
        if (Named(name, ORVANE_TEXT("exp"))) return out->number = RuntimeExp(a[0]), true;
        if (Named(name, ORVANE_TEXT("floor"))) return out->number = RuntimeFloor(a[0]), true;
        if (Named(name, ORVANE_TEXT("log"))) return out->number = RuntimeLog(a[0]), true;
        if (Named(name, ORVANE_TEXT("sin"))) return out->number = RuntimeSin(a[0]), true;
        if (Named(name, ORVANE_TEXT("sqrt"))) return out->number = RuntimeSqrt(a[0]), true;
        if (Named(name, ORVANE_TEXT("rand"))) return out->number = Random() * a[0], true;
    } else if (n == 2) {
        if (Named(name, ORVANE_TEXT("atan2"))) return out->number = RuntimeATan2(a[0], a[1]), true;
        if (Named(name, ORVANE_TEXT("pow"))) return out->number = RuntimePow(a[0], a[1]), true;
    } else if (n == 0) {
        if (Named(name, ORVANE_TEXT("rand"))) return out->number = Random(), true;
    }
    return false;
}

}  // namespace route
