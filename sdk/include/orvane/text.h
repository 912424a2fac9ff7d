// Text for module code: a byte view of a string value, number reading, a
// text builder and an interning table, over the runtime's entry points.
//
//   TextView line(text);                        // bytes, length, encoding
//   int32_t at = line.FindCaseless(keyword);    // ASCII letters folded, -1 for none
//   TextView radius = line.From(at + 6).Field(';', 1);
//   double r = ReadNumber(radius);              // exactly what StringVal reads
//
//   TextBuilder out;                            // pieces in, one string out
//   out.Format(ORVANE_STR(kLengthLine), metres, first, last);   // "{}" takes the next value
//   Text report = out.Finish();
//
// Positions in a view are 0-based byte offsets; -1 means not found. Every
// answer is the one the runtime's string functions give for the same text:
// where bytes alone cannot be sure of it (an end that may be blank, a number
// that is not plain digits), the view asks the runtime.
#pragma once

#include "orvane/owners.h"

namespace orvane {

inline bool IsByteEncoding(uint32_t e) { return e == kEncodingASCII || e == kEncodingUTF8; }
inline uint8_t AsciiLower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

class TextView {
public:
    TextView() = default;
    TextView(const uint8_t* bytes, int32_t length, uint32_t encoding)
        : bytes_(bytes), length_(length > 0 ? length : 0), encoding_(encoding) {}
    // The text of s; nil is the empty ASCII text.
    explicit TextView(StringValue* s)
        : bytes_(s ? s->text + 1 : nullptr), length_(s ? s->length : 0), encoding_(s ? s->encoding : kEncodingASCII) {}
    explicit TextView(const Text& t) : TextView(t.Get()) {}

    const uint8_t* Bytes() const { return bytes_; }
    int32_t Length() const { return length_; }
    uint32_t Encoding() const { return encoding_; }
    bool IsEmpty() const { return length_ == 0; }
    uint8_t operator[](int32_t i) const { return bytes_[i]; }
    // The same bytes in the same encoding.
    bool SameAs(const TextView& other) const {
        if (length_ != other.length_ || encoding_ != other.encoding_) return false;
        for (int32_t i = 0; i < length_; ++i)
            if (bytes_[i] != other.bytes_[i]) return false;
        return true;
    }

    // count bytes from from, both cut to the view.
    TextView Sub(int32_t from, int32_t count) const {
        if (from < 0) from = 0;
        if (from > length_) from = length_;
        if (count > length_ - from) count = length_ - from;
        return TextView(bytes_ + from, count, encoding_);
    }
    TextView From(int32_t from) const { return Sub(from, length_); }
    TextView Before(int32_t at) const { return Sub(0, at); }

    // Whether every byte is below 0x80.
    bool IsAscii() const {
        for (int32_t i = 0; i < length_; ++i)
            if (bytes_[i] & 0x80) return false;
        return true;
    }
    bool HasAsciiUpper() const {
        for (int32_t i = 0; i < length_; ++i)
            if (bytes_[i] >= 'A' && bytes_[i] <= 'Z') return true;
        return false;
    }

    int32_t Find(uint8_t c, int32_t from = 0) const {
        for (int32_t i = from < 0 ? 0 : from; i < length_; ++i)
            if (bytes_[i] == c) return i;
        return -1;
    }
    // Byte-exact, as StringInStrB searches.
    int32_t Find(const TextView& what, int32_t from = 0) const { return Search(what, from, false); }
    // With ASCII letters folded on both sides: how the runtime's search that
    // ignores case finds an ASCII keyword in ASCII or UTF-8 text.
    int32_t FindCaseless(const TextView& what, int32_t from = 0) const { return Search(what, from, true); }

    // The n-th (1-based) delimiter-separated field; the empty view beyond the last.
    TextView Field(uint8_t delimiter, int32_t n) const {
        int32_t start = 0;
        for (int32_t k = 1; k < n; ++k) {
            const int32_t at = Find(delimiter, start);
            if (at < 0) return TextView(bytes_ + length_, 0, encoding_);
            start = at + 1;
        }
        const int32_t end = Find(delimiter, start);
        return Sub(start, (end < 0 ? length_ : end) - start);
    }
    // Whether the n-th field exists (n - 1 delimiters are there).
    bool HasField(uint8_t delimiter, int32_t n) const {
        int32_t start = 0;
        for (int32_t k = 1; k < n; ++k) {
            const int32_t at = Find(delimiter, start);
            if (at < 0) return false;
            start = at + 1;
        }
        return true;
    }

    // Without blanks (" ") at either end.
    TextView WithoutSpaces() const {
        int32_t a = 0, z = length_;
        while (a < z && bytes_[a] == ' ') ++a;
        while (z > a && bytes_[z - 1] == ' ') --z;
        return Sub(a, z - a);
    }

    // A string value of the bytes, with the view's encoding; nil when empty.
    Text ToText() const { return Text::Adopt(length_ ? StringFromBytes(bytes_, length_, encoding_) : nullptr); }

private:
    int32_t Search(const TextView& what, int32_t from, bool fold) const {
        const int32_t m = what.length_;
        if (from < 0) from = 0;
        if (m == 0) return from <= length_ ? from : -1;
        const uint8_t first = fold ? AsciiLower(what.bytes_[0]) : what.bytes_[0];
        for (int32_t i = from; i + m <= length_; ++i) {
            if ((fold ? AsciiLower(bytes_[i]) : bytes_[i]) != first) continue;
            int32_t k = 1;
            if (fold)
                while (k < m && AsciiLower(bytes_[i + k]) == AsciiLower(what.bytes_[k])) ++k;
            else
                while (k < m && bytes_[i + k] == what.bytes_[k]) ++k;
            if (k == m) return i;
        }
        return -1;
    }

    const uint8_t* bytes_ = nullptr;
    int32_t length_ = 0;
    uint32_t encoding_ = kEncodingASCII;
};

// ---- Shapes of bytes, each answered here once ----------------------------------------

// Blanks between the words of route and command texts: space and tab.
inline bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetterOrDigit(uint8_t c) { return IsDigit(c) || (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z'); }

// The view without blanks (space, tab) at either end.
inline TextView WithoutBlanks(const TextView& v) {
    int32_t a = 0, z = v.Length();
    while (a < z && IsBlank(v[a])) ++a;
    while (z > a && IsBlank(v[z - 1])) --z;
    return v.Sub(a, z - a);
}

// Comparisons with ASCII letters folded.
inline bool StartsCaseless(const TextView& v, const TextView& prefix) {
    return v.Length() >= prefix.Length() && v.Before(prefix.Length()).FindCaseless(prefix) == 0;
}
inline bool EndsCaseless(const TextView& v, const TextView& suffix) {
    return v.Length() >= suffix.Length() && StartsCaseless(v.From(v.Length() - suffix.Length()), suffix);
}
inline bool SameCaseless(const TextView& a, const TextView& b) { return a.Length() == b.Length() && StartsCaseless(a, b); }

// The position of the ")" that closes the "(" at open; -1 for none.
inline int32_t ClosingParenthesis(const TextView& v, int32_t open) {
    int32_t depth = 0;
    for (int32_t i = open; i < v.Length(); ++i) {
        if (v[i] == '(') ++depth;
        if (v[i] == ')' && --depth == 0) return i;
    }
    return -1;
}

// The length of the decimal at the start of v: an optional sign, digits with
// an optional point, at least one digit ("8400", "8400.", "-2.5", ".5"); 0
// when there is none.
inline int32_t DecimalLength(const TextView& v) {
    int32_t i = 0, digits = 0;
    if (i < v.Length() && (v[i] == '-' || v[i] == '+')) ++i;
    while (i < v.Length() && IsDigit(v[i])) ++i, ++digits;
    if (i < v.Length() && v[i] == '.')
        for (++i; i < v.Length() && IsDigit(v[i]); ++i) ++digits;
    return digits > 0 ? i : 0;
}
// Whether v is a decimal and nothing else.
inline bool IsDecimal(const TextView& v) { return v.Length() > 0 && DecimalLength(v) == v.Length(); }
// Whether v is a number as written: a decimal with an optional exponent
// ("1e5", "-2.5E-3"), nothing else.
inline bool IsNumberText(const TextView& v) {
    int32_t i = DecimalLength(v);
    if (i == 0) return false;
    if (i < v.Length() && (v[i] == 'e' || v[i] == 'E')) {
        if (++i < v.Length() && (v[i] == '+' || v[i] == '-')) ++i;
        const int32_t digits = i;
        while (i < v.Length() && IsDigit(v[i])) ++i;
        if (i == digits) return false;
    }
    return i == v.Length();
}
// The same between blanks.
inline bool IsWrittenNumber(const TextView& v) { return IsNumberText(WithoutBlanks(v)); }

// The encodings module code converts to and from (getTextEncoding's base,
// variant, format).
constexpr int32_t kUnicodeBase = 0x0100, kUtf8Format = 2, kShiftJisBase = 0x0A01;
// The UTF-8 encoding, one reference.
inline Object Utf8Encoding() { return Object::Adopt(getTextEncoding(kUnicodeBase, 0, kUtf8Format)); }
// The text in UTF-8 (borrowed when it is ASCII or UTF-8 already).
inline Text AsUtf8(StringValue* text) {
    if (!text || IsByteEncoding(text->encoding)) return Text::Borrow(text);
    Object utf8 = Utf8Encoding();
    return Text::Adopt(StringConvertEncoding(text, utf8.Get()));
}

// runTrim of the text. Blanks (" ") come off here; when what is left begins
// or ends with a control character (which the runtime may count as blank) or
// the text is not ASCII or UTF-8, the runtime trims it.
inline Text Trimmed(const TextView& v) {
    const TextView t = v.WithoutSpaces();
    const bool sure = IsByteEncoding(v.Encoding()) && (t.IsEmpty() || (t[0] >= ' ' && t[t.Length() - 1] >= ' '));
    if (sure) return t.ToText();
    Text whole = v.ToText();
    return Text::Adopt(runTrim(whole.Get()));
}

// The same trim as a view: of v's own bytes where they allow, else of the
// runtime's trim, kept in *kept.
inline TextView TrimmedView(const TextView& v, Text* kept) {
    const TextView t = v.WithoutSpaces();
    if (IsByteEncoding(v.Encoding()) && (t.IsEmpty() || (t[0] >= ' ' && t[t.Length() - 1] >= ' '))) return t;
    *kept = Trimmed(v);
    return TextView(kept->Get());
}

// StringLCase of the text: ASCII text is lowered here, any other by the runtime.
inline Text Lowered(const TextView& v) {
    Text t = v.ToText();
    if (!v.HasAsciiUpper() && v.IsAscii() && IsByteEncoding(v.Encoding())) return t;
    return Text::Adopt(StringLCase(t.Get()));
}

// The number StringVal reads from the text. Optional blanks, an optional "-"
// and one to nine digits are read here (exact in a double, whatever reads
// them); any other text is read by the runtime.
inline double ReadNumber(const TextView& v) {
    if (IsByteEncoding(v.Encoding())) {
        int32_t i = 0;
        const int32_t n = v.Length();
        while (i < n && v[i] == ' ') ++i;
        const bool negative = i < n && v[i] == '-';
        if (negative) ++i;
        const int32_t digits = n - i;
        if (n == 0) return 0;
        if (digits >= 1 && digits <= 9) {
            int32_t value = 0;
            for (; i < n && v[i] >= '0' && v[i] <= '9'; ++i) value = value * 10 + (v[i] - '0');
            if (i == n) return negative ? -double(value) : double(value);
        }
    }
    Text t = v.ToText();
    return StringVal(t.Get());
}

// Builds one string value from many pieces, as luaL_Buffer does: bytes of
// ASCII and UTF-8 pieces are gathered in a buffer that starts in the builder
// and doubles in working memory; a piece in another encoding is joined by
// the runtime, in order, so the result is what joining every piece with
// RuntimeAddString gives.
class TextBuilder {
public:
    TextBuilder() = default;
    ~TextBuilder() { Drop(); }
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    void Add(const TextView& v) {
        if (v.IsEmpty()) return;
        if (!IsByteEncoding(v.Encoding()) || !Reserve(v.Length())) {
            Text piece = v.ToText();
            AddJoined(piece.Get());
            return;
        }
        encoding_ = used_ ? (encoding_ == v.Encoding() ? encoding_ : kEncodingUTF8) : v.Encoding();
        uint8_t* to = buffer_ + used_;
        const uint8_t* from = v.Bytes();
        for (int32_t i = 0; i < v.Length(); ++i) to[i] = from[i];
        used_ += v.Length();
    }
    void Add(StringValue* s) { Add(TextView(s)); }
    void Add(const Text& t) { Add(TextView(t.Get())); }
    // The number as StringStr writes it.
    void AddNumber(double v) {
        Text t = Text::Adopt(StringStr(v));
        Add(t);
    }

    // The pattern with each "{}" replaced by the next value (a number, a
    // string value, a Text or a view), in order.
    template <class... Values>
    void Format(StringValue* pattern, const Values&... values) {
        const TextView p(pattern);
        int32_t at = 0;
        (FormatOne(p, &at, values), ...);
        Add(p.From(at));
    }

    int32_t Length() const { return joinedLength_ + used_; }

    // The text built; the builder is empty again.
    Text Finish() {
        FlushBuffer();
        while (parts_ >= 2) Merge();
        Text all = parts_ ? static_cast<Text&&>(part_[0]) : Text();
        part_[0] = Text();
        parts_ = 0;
        joinedLength_ = 0;
        return all;
    }

private:
    static constexpr int32_t kInline = 256;
    static constexpr int32_t kMaxParts = 40;  // sizes halve from part to part: 2^32 bytes need 33

    void AddValue(double v) { AddNumber(v); }
    void AddValue(int32_t v) { AddNumber(double(v)); }
    void AddValue(StringValue* s) { Add(s); }
    void AddValue(const Text& t) { Add(t); }
    void AddValue(const TextView& v) { Add(v); }

    template <class Value>
    void FormatOne(const TextView& p, int32_t* at, const Value& value) {
        int32_t open = p.Find('{', *at);
        while (open >= 0 && (open + 1 >= p.Length() || p[open + 1] != '}')) open = p.Find('{', open + 1);
        if (open < 0) return;  // more values than places: the rest are left out
        Add(p.Sub(*at, open - *at));
        AddValue(value);
        *at = open + 2;
    }

    // Room for n more bytes in the buffer; false when it cannot grow.
    bool Reserve(int32_t n) {
        if (n <= capacity_ - used_) return true;
        if (n > 0x3FFFFFFF - used_) return false;
        int32_t capacity = capacity_;
        while (capacity - used_ < n) capacity *= 2;
        uint8_t* grown = static_cast<uint8_t*>(RuntimeNewMemory(capacity));
        if (!grown) return false;
        for (int32_t i = 0; i < used_; ++i) grown[i] = buffer_[i];
        if (buffer_ != inline_) RuntimeDisposeMemory(buffer_);
        buffer_ = grown;
        capacity_ = capacity;
        return true;
    }

    void FlushBuffer() {
        if (!used_) return;
        Text bytes = Text::Adopt(StringFromBytes(buffer_, used_, encoding_));
        joinedLength_ += used_;
        used_ = 0;
        Push(static_cast<Text&&>(bytes));
    }

    void AddJoined(StringValue* piece) {
        FlushBuffer();
        joinedLength_ += piece ? piece->length : 0;
        Push(Text::Borrow(piece));
    }

    // Parts are joined pairwise when the newer has grown to half the older,
    // so every byte is copied a logarithmic number of times.
    void Push(Text&& t) {
        if (t.IsEmpty()) return;
        if (parts_ == kMaxParts) Merge();
        part_[parts_++] = static_cast<Text&&>(t);
        while (parts_ >= 2 && part_[parts_ - 2].Length() <= 2 * part_[parts_ - 1].Length()) Merge();
    }

    void Merge() {
        Text joined = Join(part_[parts_ - 2].Get(), part_[parts_ - 1].Get());
        part_[parts_ - 1] = Text();
        part_[parts_ - 2] = static_cast<Text&&>(joined);
        --parts_;
    }

    void Drop() {
        if (buffer_ != inline_) RuntimeDisposeMemory(buffer_);
        buffer_ = inline_;
        capacity_ = kInline;
        used_ = 0;
    }

    uint8_t inline_[kInline];
    uint8_t* buffer_ = inline_;
    int32_t capacity_ = kInline;
    int32_t used_ = 0;
    uint32_t encoding_ = kEncodingASCII;  // of the bytes in the buffer
    Text part_[kMaxParts];
    int32_t parts_ = 0;
    int32_t joinedLength_ = 0;
};

// Equal texts (the same bytes and encoding) interned as one string value,
// each with a number the caller keeps beside it (a measured width, a count).
// The table lives in working memory and doubles when half full.
class TextInterner {
public:
    struct Entry {
        StringValue* text;  // one reference; nil in a free slot
        int32_t value;
        uint32_t hash;
    };

    TextInterner() = default;
    ~TextInterner() { Clear(); }
    TextInterner(const TextInterner&) = delete;
    TextInterner& operator=(const TextInterner&) = delete;

    // The entry of a text equal to text, made (with value 0 and *added set)
    // when there is none; nil for nil text or when no memory can be had.
    Entry* Intern(StringValue* text, bool* added) {
        *added = false;
        if (!text || text->length <= 0) return nullptr;
        if (2 * (count_ + 1) > size_ && !Grow()) return nullptr;
        const TextView t(text);
        const uint32_t hash = Hash(t);
        Entry* e = Slot(t, hash);
        if (e->text) return e;
        RuntimeLockString(text);
        e->text = text;
        e->value = 0;
        e->hash = hash;
        ++count_;
        *added = true;
        return e;
    }

    // The entry of a text equal to t, or nil.
    Entry* Find(const TextView& t) const {
        if (!size_ || t.IsEmpty()) return nullptr;
        Entry* e = Slot(t, Hash(t));
        return e->text ? e : nullptr;
    }

    int32_t Count() const { return count_; }

    void Clear() {
        for (int32_t i = 0; i < size_; ++i) RuntimeUnlockString(slots_[i].text);
        RuntimeDisposeMemory(slots_);
        slots_ = nullptr;
        size_ = count_ = 0;
    }

private:
    static uint32_t Hash(const TextView& t) {
        uint32_t h = 2166136261u ^ t.Encoding();
        for (int32_t i = 0; i < t.Length(); ++i) h = (h ^ t[i]) * 16777619u;
        return h;
    }

    static bool Same(const Entry& e, const TextView& t, uint32_t hash) {
        if (e.hash != hash || e.text->length != t.Length() || e.text->encoding != t.Encoding()) return false;
        const uint8_t* b = e.text->text + 1;
        for (int32_t i = 0; i < t.Length(); ++i)
            if (b[i] != t[i]) return false;
        return true;
    }

    // The slot that holds t, or the free slot where it would go.
    Entry* Slot(const TextView& t, uint32_t hash) const {
        uint32_t i = hash & uint32_t(size_ - 1);
        while (slots_[i].text && !Same(slots_[i], t, hash)) i = (i + 1) & uint32_t(size_ - 1);
        return &slots_[i];
    }

    bool Grow() {
        const int32_t size = size_ ? 2 * size_ : 256;
        if (size > (1 << 24)) return false;
        Entry* slots = static_cast<Entry*>(RuntimeNewMemory(size * int32_t(sizeof(Entry))));
        if (!slots) return false;
        Entry* old = slots_;
        const int32_t oldSize = size_;
        slots_ = slots;
        size_ = size;
        for (int32_t i = 0; i < oldSize; ++i)
            if (old[i].text) *Slot(TextView(old[i].text), old[i].hash) = old[i];
        RuntimeDisposeMemory(old);
        return true;
    }

    Entry* slots_ = nullptr;
    int32_t size_ = 0;  // a power of two, or 0
    int32_t count_ = 0;
};

}  // namespace orvane
