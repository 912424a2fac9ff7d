// The module text toolkit (orvane/text.h) against the runtime's own string
// functions: every answer of a byte view, the builder and the interner must
// be the one the entry points give for the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvane/text.h"
#include "tests/TestStrings.h"

namespace {

using orvane::Text;
using orvane::TextView;

// Nil reads as the empty text, which lets ExpectSame treat nil and empty alike.
std::string BytesOf(StringValue* s) { return s ? std::string(reinterpret_cast<char*>(s->text + 1), size_t(s->length)) : ""; }

// The same bytes and encoding (nil and the empty text are one).
void ExpectSame(StringValue* got, StringValue* want, const std::string& what) {
    EXPECT_EQ(BytesOf(got), BytesOf(want)) << what;
    // Encodings are compared only when both strings exist; nil has no encoding to compare.
    if (got && want) {
        EXPECT_EQ(got->encoding, want->encoding) << what;
    }
}

// Texts a route file can hand the toolkit: blanks and control characters at
// the ends, Japanese text, numbers of every form, capitals.
std::vector<StringHandle> Samples() {
    // The list includes blank-only text, invalid UTF-8 bytes, full-width letters, and the same
    // words in ASCII and in UTF-8.
    return {Utf8(""),         Utf8("  600 "),     Utf8("\t600\t"),      Utf8(" \x01x\x02 "),   Utf8("湯ノ沢"),
            Utf8(" 湯ノ沢　"), Utf8("1e3"),        Utf8("-40.5"),        Utf8("  -123456789"), Utf8("1234567890"),
            Utf8("12 "),      Utf8("0x1F"),       Utf8("nan"),          Utf8("-"),            Utf8(".Curve 600;0"),
            Utf8("ＡＢＣ"),    Ascii(" plain "),   Ascii("MiXeD Case"),  Utf8("\x80\xff"),     Utf8("   ")};
}

TEST(TextToolkit, TrimmedIsRunTrim) {
    for (const StringHandle& s : Samples()) {
        Text want = Text::Adopt(runTrim(s.Get()));
        Text got = orvane::Trimmed(TextView(s.Get()));
        // The brackets in the message show blanks at the ends of a failing sample.
        ExpectSame(got.Get(), want.Get(), "[" + Bytes(s) + "]");
    }
}

TEST(TextToolkit, SameAsWantsTheSameBytesInTheSameEncoding) {
    struct Case {
        StringHandle a, b;
        bool same;
    } cases[] = {
        {Utf8("600"), Utf8("600"), true},
        {Utf8(""), StringHandle(), true},
        {Utf8("湯ノ沢"), Utf8("湯ノ沢"), true},
        {Utf8("600"), Utf8("601"), false},
        {Utf8("600"), Utf8("6000"), false},
        {Utf8("600"), Ascii("600"), false},
        {Utf8("Sta"), Utf8("sta"), false},
    };
    for (const Case& c : cases) {
        // Both orders are checked, so SameAs must be symmetric. Equal bytes in ASCII and in UTF-8
        // are not the same, and a default handle matches the empty text.
        EXPECT_EQ(TextView(c.a.Get()).SameAs(TextView(c.b.Get())), c.same) << BytesOf(c.a.Get()) << " / " << BytesOf(c.b.Get());
        EXPECT_EQ(TextView(c.b.Get()).SameAs(TextView(c.a.Get())), c.same) << BytesOf(c.b.Get()) << " / " << BytesOf(c.a.Get());
    }
}

TEST(TextToolkit, LoweredIsStringLCase) {
    for (const StringHandle& s : Samples()) {
        Text want = Text::Adopt(StringLCase(s.Get()));
        Text got = orvane::Lowered(TextView(s.Get()));
        ExpectSame(got.Get(), want.Get(), "[" + Bytes(s) + "]");
    }
}

TEST(TextToolkit, ReadNumberIsStringVal) {
    for (const StringHandle& s : Samples()) {
        const double want = StringVal(s.Get()), got = orvane::ReadNumber(TextView(s.Get()));
        // Only NaN differs from itself; then the toolkit must give NaN too, because EXPECT_EQ
        // would fail on two NaNs.
        if (want != want)
            EXPECT_NE(got, got) << Bytes(s);
        else
            EXPECT_EQ(got, want) << "[" + Bytes(s) + "]";
    }
}

TEST(TextToolkit, FieldIsStringNthFieldAndHasFieldCountsThem) {
    const StringHandle comma = Ascii(",");
    for (const char* t : {"", "a", "a,b", ",x,", "1000,.curve 600;0,,.pitch 5", "湯,ノ,沢,"}) {
        const StringHandle s = Utf8(t);
        const int32_t fields = StringCountFields(s.Get(), comma.Get());
        // n goes one past the field count, so the field after the last one is compared as well.
        for (int32_t n = 1; n <= fields + 1; ++n) {
            Text want = Text::Adopt(StringNthField(s.Get(), comma.Get(), n));
            Text got = TextView(s.Get()).Field(',', n).ToText();
            ExpectSame(got.Get(), want.Get(), std::string(t) + " field " + std::to_string(n));
            // HasField holds up to the field count. When the count is 0, as for the empty text,
            // field 1 still counts as present.
            EXPECT_EQ(TextView(s.Get()).HasField(',', n), n <= (fields ? fields : 1)) << t << " " << n;
        }
    }
}

TEST(TextToolkit, FindCaselessFindsAsciiKeywordsAsTheRuntimeDoes) {
    struct Row {
        const char* text;
        const char* keyword;
        int32_t exact, caseless;  // 0-based, -1 for none
    };
    // Offsets are in bytes, so each Japanese character counts 3. In the second row ";" sits at 15
    // and the exact ".sta" at 16. Full-width letters take 9 bytes and don't match the ASCII
    // keyword even caselessly.
    const Row rows[] = {
        {"1000,.Curve 600", ".curve", -1, 5},
        {"x.STA 湯ノ沢;.sta b", ".sta", 16, 1},
        {"", ".sta", -1, -1},
        {".sta", ".sta", 0, 0},
        {".st", ".sta", -1, -1},
        {"ＳＴＡ.sTa", ".sta", -1, 9},
    };
    for (const Row& r : rows) {
        const StringHandle t = Utf8(r.text), k = Ascii(r.keyword);
        EXPECT_EQ(TextView(t.Get()).Find(TextView(k.Get())), r.exact) << r.text;
        EXPECT_EQ(TextView(t.Get()).FindCaseless(TextView(k.Get())), r.caseless) << r.text;
        // The runtime's field cut ignoring case starts where the caseless search found the keyword.
        Text after = Text::Adopt(StringNthField(t.Get(), k.Get(), 2));
        if (r.caseless >= 0) {
            // Starts just past the found keyword. For ".sta" in ".sta" that is offset 4, which
            // leaves the empty text.
            const TextView rest = TextView(t.Get()).From(r.caseless + int32_t(std::string(r.keyword).size()));
            const int32_t next = rest.FindCaseless(TextView(k.Get()));
            Text mine = (next >= 0 ? rest.Before(next) : rest).ToText();
            ExpectSame(mine.Get(), after.Get(), r.text);
        }
    }
}

TEST(TextToolkit, BuilderGivesWhatJoiningEveryPieceGives) {
    // Byte pieces of both encodings, then a UTF-16 piece in the middle, and
    // enough bytes to leave the builder's own buffer several times.
    std::vector<StringHandle> pieces = {Ascii("route: "), Utf8("湯ノ沢"), Ascii(","), Wide(u"港町"), Ascii("x")};
    // Pieces of 1 to 37 letters, 300 of them, take the total far past any small fixed buffer.
    for (int i = 0; i < 300; ++i) pieces.push_back(Utf8(std::string(size_t(i % 37 + 1), char('a' + i % 26))));
    orvane::TextBuilder b;
    StringHandle want;
    for (const StringHandle& p : pieces) {
        b.Add(p.Get());
        // The reference join starts from nil and builds one new string per piece.
        want = StringHandle::Adopt(RuntimeAddString(want.Get(), p.Get()));
    }
    // Length is checked before Finish, so it must be right while the builder is still collecting.
    EXPECT_EQ(b.Length(), want.Length());
    Text got = b.Finish();
    ExpectSame(got.Get(), want.Get(), "joined");
    // Finish leaves the builder empty, so a second Finish gives the empty text.
    EXPECT_TRUE(b.Finish().IsEmpty()) << "the builder is empty again";
}

TEST(TextToolkit, BuilderOfAsciiPiecesStaysAscii) {
    orvane::TextBuilder b;
    b.Add(Ascii("a").Get());
    b.Add(Ascii("b").Get());
    Text t = b.Finish();
    EXPECT_EQ(BytesOf(t.Get()), "ab");
    // Joining only ASCII pieces must not widen the encoding to UTF-8.
    EXPECT_EQ(t.Encoding(), kEncodingASCII);
}

TEST(TextToolkit, FormatPutsEachValueInItsPlace) {
    const StringHandle pattern = Utf8("length: {} m (from {} to {}) {x} {");
    orvane::TextBuilder b;
    const StringHandle name = Utf8("港町");
    // Values fill the "{}" places in order; "{x}" and the lone "{" are copied as they are. Here
    // 1500.5 is written without trailing zeros.
    b.Format(pattern.Get(), 1500.5, int32_t(-3), name.Get());
    Text t = b.Finish();
    EXPECT_EQ(BytesOf(t.Get()), "length: 1500.5 m (from -3 to 港町) {x} {");
    // Fewer places than values: the rest are left out; fewer values: the places stay.
    const StringHandle one = Utf8("a{}b");
    // The extra value 2.0 has no place and is dropped. The next call, with no values, keeps every
    // place as written, and both calls go into one result.
    b.Format(one.Get(), 1.0, 2.0);
    b.Format(pattern.Get());
    Text u = b.Finish();
    EXPECT_EQ(BytesOf(u.Get()), "a1blength: {} m (from {} to {}) {x} {");
}

TEST(TextToolkit, InternerSharesEqualTextsAndReleasesThem) {
    const StringHandle a = Utf8("600"), b = Utf8("600"), c = Ascii("600"), d = Utf8("700");
    {
        orvane::TextInterner table;
        bool added = false;
        auto* ea = table.Intern(a.Get(), &added);
        ASSERT_NE(ea, nullptr);
        EXPECT_TRUE(added);
        // value is a payload kept with the interned text; later lookups of an equal text must see
        // it.
        ea->value = 42;
        EXPECT_EQ(a.Get()->refCount, 2) << "the table holds a reference";
        auto* eb = table.Intern(b.Get(), &added);
        EXPECT_FALSE(added);
        EXPECT_EQ(eb->text, a.Get()) << "an equal text gives the first record";
        EXPECT_EQ(eb->value, 42);
        // Interning an equal text gives back the existing entry and takes no reference to the new
        // string.
        EXPECT_EQ(b.Get()->refCount, 1) << "an equal text is not held";
        table.Intern(c.Get(), &added);
        EXPECT_TRUE(added) << "another encoding is another text";
        // Find only looks up; it never adds the text it is given.
        EXPECT_EQ(table.Find(TextView(d.Get())), nullptr);
        // Far past the first table size: every text is still found.
        std::vector<StringHandle> many;
        for (int i = 0; i < 3000; ++i) many.push_back(Utf8("label " + std::to_string(i)));
        for (const StringHandle& m : many) table.Intern(m.Get(), &added);
        // 3002 counts a, c and the 3000 labels; b joined a's entry.
        EXPECT_EQ(table.Count(), 3002);
        for (const StringHandle& m : many) {
            auto* e = table.Find(TextView(m.Get()));
            ASSERT_NE(e, nullptr) << Bytes(m);
            EXPECT_EQ(e->text, m.Get());
        }
        EXPECT_EQ(table.Find(TextView(a.Get()))->value, 42);
        // Nil is never interned and gives no entry.
        EXPECT_EQ(table.Intern(nullptr, &added), nullptr);
    }
    // Leaving the scope destroys the table, which releases every reference it took.
    EXPECT_EQ(a.Get()->refCount, 1) << "the table gave its references back";
    EXPECT_EQ(c.Get()->refCount, 1);
}

TEST(TextToolkit, NewEntryPointsRefuseWhatTheyCannotMake) {
    // A zero or negative length, or no bytes, gives nil rather than an empty string.
    EXPECT_EQ(StringFromBytes("abc", 0, kEncodingUTF8), nullptr);
    EXPECT_EQ(StringFromBytes("abc", -5, kEncodingUTF8), nullptr);
    EXPECT_EQ(StringFromBytes(nullptr, 3, kEncodingUTF8), nullptr);
    // The zero byte inside is kept; the length counts all four bytes given.
    Text t = Text::Adopt(StringFromBytes("ab\0c", 4, kEncodingUTF16));
    EXPECT_EQ(t.Length(), 4);
    EXPECT_EQ(t.Encoding(), kEncodingUTF16);
    EXPECT_EQ(RuntimeNewMemory(0), nullptr);
    EXPECT_EQ(RuntimeNewMemory(-1), nullptr);
    // 0x7FFFFFFF is the largest 32-bit signed size; the request is refused along with zero and
    // negative sizes.
    EXPECT_EQ(RuntimeNewMemory(0x7FFFFFFF), nullptr);
    auto* p = static_cast<uint8_t*>(RuntimeNewMemory(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0) << "zeroed";
    RuntimeDisposeMemory(p);
    // Disposing nil is allowed and does nothing visible.
    RuntimeDisposeMemory(nullptr);
}

}  // namespace

namespace {

// The shapes of bytes that route and command texts are read by.
TEST(TextToolkit, NumberShapesAsTheLayoutsTheSurveyAndTheOptionsReadThem) {
    const struct {
        const char* text;
        bool decimal, number, written;
    } cases[] = {
        {"8400", true, true, true},     {"8400.", true, true, true},      {".5", true, true, true},
        {"-2.5", true, true, true},     {"+7", true, true, true},         {".", false, false, false},
        {"-", false, false, false},     {"", false, false, false},        {"1e5", false, true, true},
        {"-2.5E-3", false, true, true}, {"1e", false, false, false},      {"1e+", false, false, false},
        {" 12\t", false, false, true},  {"\t-3e2 ", false, false, true},  {"12 a", false, false, false},
        {"0x1F", false, false, false},  {"1,5", false, false, false},     {"   ", false, false, false},
    };
    // The cases show three levels. IsDecimal takes a sign, digits and a point but no exponent.
    // IsNumberText also takes an exponent with digits after it. IsWrittenNumber also allows blanks
    // at the ends. None accepts hex, a comma or trailing words.
    for (const auto& c : cases) {
        const StringHandle s = Utf8(c.text);
        const TextView v(s.Get());
        EXPECT_EQ(orvane::IsDecimal(v), c.decimal) << "[" << c.text << "]";
        EXPECT_EQ(orvane::IsNumberText(v), c.number) << "[" << c.text << "]";
        EXPECT_EQ(orvane::IsWrittenNumber(v), c.written) << "[" << c.text << "]";
    }
}

TEST(TextToolkit, BlanksAndCaselessComparisons) {
    const StringHandle padded = Utf8(" \t With Track\t ");
    // Spaces and tabs go from both ends; the space inside stays.
    EXPECT_EQ(BytesOf(orvane::WithoutBlanks(TextView(padded.Get())).ToText().Get()), "With Track");
    const StringHandle name = Utf8("Line.RW"), rw = Ascii(".rw"), with = Ascii("with"), line = Ascii("LINE.rw");
    EXPECT_TRUE(orvane::EndsCaseless(TextView(name.Get()), TextView(rw.Get())));
    EXPECT_FALSE(orvane::StartsCaseless(TextView(name.Get()), TextView(rw.Get())));
    EXPECT_TRUE(orvane::SameCaseless(TextView(name.Get()), TextView(line.Get())));
    EXPECT_FALSE(orvane::SameCaseless(TextView(name.Get()), TextView(rw.Get())));
    const StringHandle statement = Utf8("With track");
    EXPECT_TRUE(orvane::StartsCaseless(TextView(statement.Get()), TextView(with.Get())));
    // A suffix longer than the text never matches.
    EXPECT_FALSE(orvane::EndsCaseless(TextView(rw.Get()), TextView(name.Get()))) << "longer than the text";
}

TEST(TextToolkit, ClosingParenthesisCountsNesting) {
    const struct {
        const char* text;
        int32_t open, close;
    } cases[] = {{"f(a)", 1, 3}, {"f(a(b)c)d", 1, 7}, {"f(a(b)", 1, -1}, {"(", 0, -1}, {"()", 0, 1}};
    for (const auto& c : cases) {
        const StringHandle s = Utf8(c.text);
        // open is the index of "(" and the result is the index of its matching ")", or -1 when the
        // text ends first. For "f(a(b)c)d" the inner pair at 3 and 5 is skipped and 7 is found.
        EXPECT_EQ(orvane::ClosingParenthesis(TextView(s.Get()), c.open), c.close) << c.text;
    }
}

}  // namespace
