// Text encodings: Convert and its cache, Transcode through the code pages and
// the Japanese byte converters, joining and comparing strings of different
// encodings, the TextEncoding, _Encodings, TextConverter and EndOfLine classes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "loader/ExportTable.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/RuntimeObjectFoundation.h"
#include "orvane/exports.h"
#include "strings/JapaneseConverters.h"
#include "strings/MemoryPool.h"
#include "strings/TextEncodingUtil.h"
#include "strings/basicstr.h"
#include "strings/string.h"
#include "tests/TestStrings.h"
#include "tests/TestSupport.h"

namespace {

constexpr uint32_t kSjis = kEncodingShiftJIS;
constexpr uint32_t kEuc = kEncodingEUCJP;
constexpr uint32_t kIso = kEncodingISO2022JP;

// Japanese texts in the four encodings (ISO-2022-JP as this runtime writes it:
// ESC ( J back to single bytes).
struct JapaneseText {
    const char* what;
    std::string sjis, euc, iso, utf8;
};
const JapaneseText kTexts[] = {
    {"route line", "\x98\x48\x90\xFC", "\xCF\xA9\xC0\xFE", "\x1B$B\x4F\x29\x40\x7E\x1B(J",
     "\xE8\xB7\xAF\xE7\xB7\x9A"},
    {"curve statement", "\x8B\xC8\x90\xFC" "R=600", "\xB6\xCA\xC0\xFE" "R=600",
     "\x1B$B\x36\x4A\x40\x7E\x1B(JR=600", "\xE6\x9B\xB2\xE7\xB7\x9A" "R=600"},
    {"trail byte 0x5C", "\x95\x5C\x8E\xA6", "\xC9\xBD\xBC\xA8", "\x1B$B\x49\x3D\x3C\x28\x1B(J",
     "\xE8\xA1\xA8\xE7\xA4\xBA"},
    {"half-width katakana", "\xB1\xB2\xB3", "\x8E\xB1\x8E\xB2\x8E\xB3", "\x1B(I\x31\x32\x33\x1B(J",
     "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3"},
    {"station with reading",
     "\x93\x8C\x8B\x9E\x89\x77,0.0,\xC4\xB3\xB7\xAE\xB3",
     "\xC5\xEC\xB5\xFE\xB1\xD8,0.0,\x8E\xC4\x8E\xB3\x8E\xB7\x8E\xAE\x8E\xB3",
     "\x1B$B\x45\x6C\x35\x7E\x31\x58\x1B(J,0.0,\x1B(I\x44\x33\x37\x2E\x33\x1B(J",
     "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\xA7\x85,0.0,\xEF\xBE\x84\xEF\xBD\xB3\xEF\xBD\xB7\xEF\xBD\xAE\xEF\xBD\xB3"},
    {"line ends return to single bytes", "\x83\x5C\r\n\xB1", "\xA5\xBD\r\n\x8E\xB1",
     "\x1B$B\x25\x3D\x1B(J\r\n\x1B(I\x31\x1B(J", "\xE3\x82\xBD\r\n\xEF\xBD\xB1"},
};

// Reinterprets the handle's header as a TextEncodingObject. It is only meaningful when the object
// really is a TextEncoding, so every test checks the handle is non-null before reading fields
// through it.
TextEncodingObject* EncodingOf(const ObjectHandle& o) { return reinterpret_cast<TextEncodingObject*>(o.Get()); }

// Adopt takes over the reference the runtime call hands back, so the handle gives it back at scope
// end. Without this, TearDown's live-object count would differ and report a leak.
StringHandle Result(StringValue* s) { return StringHandle::Adopt(s); }
// Gives the raw bytes of the UTF-16 units in host order, which is little-endian on Windows. For
// example, u"ab" becomes the four bytes 'a', 0, 'b', 0, and that is how a UTF-16 string's Bytes
// read.
std::string Units(const std::u16string& u) { return std::string(reinterpret_cast<const char*>(u.data()), u.size() * 2); }


// Copies the declaration using its stored length rather than a terminator.
std::string Declaration(const PropertyEntry& p) { return std::string(StringText(p.declaration), size_t(StringLength(p.declaration))); }
// The declaration holds the name followed by '%' and more text. With no '%', find returns npos and
// substr keeps the whole declaration.
std::string PropertyName(const PropertyEntry& p) {
    std::string d = Declaration(p);
    return d.substr(0, d.find('%'));
}

// MB_ERR_INVALID_CHARS makes MultiByteToWideChar return 0 on any invalid sequence, and the null
// buffer asks only for a length. An empty string also returns 0, so it counts as invalid here.
bool IsValidUtf8(const StringHandle& h) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, h.Text(), h.Length(), nullptr, 0) > 0;
}

// The identifiers the tests ask for shared objects of.
const uint32_t kSharedIdentifiers[] = {kEncodingUTF8, kEncodingUTF16, kEncodingASCII, kSjis, kEuc, kIso, 0x0500,
                                       0x0A02};

// Each test is bracketed by a leak check: SetUp records the live object count and pooled bytes,
// and TearDown compares them. Objects the runtime builds once and keeps for the process are
// created in SetUpTestSuite, so a test that first touches them is not blamed for a leak.
class Encodings : public ::testing::Test {
protected:
    // Process-lifetime things made on first use: the shared encoding objects,
    // the class records, the line-end texts and the character tables.
    static void SetUpTestSuite() {
        // Each call creates the shared object if needed and returns a reference. Unlocking drops
        // that reference and leaves only the one the shared table keeps.
        for (uint32_t id : kSharedIdentifiers) RuntimeUnlockObject(SharedTextEncoding(id));
        RuntimeUnlockObject(GetEncodingsObject());
        RuntimeUnlockObject(RuntimeGetEndOfLineObject());
        // Asking for one converter up front means anything a converter builds on first use already
        // exists when a test takes its baseline. The Shift_JIS object is released when the handle
        // leaves scope.
        ObjectHandle sjis = ObjectHandle::Adopt(NewTextEncoding(kSjis));
        RuntimeUnlockObject(getTextConverter(sjis.Get(), sjis.Get()));
        // The line-end texts are made once and kept. Dropping the returned references leaves only
        // the runtime's own.
        RuntimeUnlockString(getMacEndOfLine(nullptr));
        RuntimeUnlockString(getWin32EndOfLine(nullptr));
        RuntimeUnlockString(getUNIXEndOfLine(nullptr));
        RuntimeUnlockString(RuntimeEndOfLine(nullptr));
        // Selecting tables for these encodings builds them before any test measures. Which tables
        // stay selected afterwards matters only to tests that select again themselves.
        for (uint32_t e : {kSjis, kEuc, 0x0500u, kEncodingUTF8}) SelectCharacterTables(e);
    }
    void SetUp() override {
        // TearDown sets the string converter to null, so every test installs the converters again
        // before it runs.
        InstallTextConverters();
        // A cache entry left by an earlier test would both hold references and serve a result
        // where a test expects a fresh conversion.
        ClearConversionCache();
        // Baseline for TearDown's leak comparison.
        live_ = RuntimeLiveObjectCount();
        pooled_ = PoolPooledBytes();
    }
    void TearDown() override {
        // The cache keeps a reference to its last result (see TheCacheKeepsItsSourceAlive). It
        // must be emptied before counting, or that reference would read as a leak.
        ClearConversionCache();
        SetStringConverter(nullptr);
        // Any object a test made and did not release changes this count.
        EXPECT_EQ(RuntimeLiveObjectCount(), live_) << "objects leaked";
        EXPECT_EQ(PoolPooledBytes(), pooled_) << "pool blocks leaked";
    }

    // A converter between two encodings of the _Encodings module, by index.
    static ObjectHeader* ConverterByIndex(int32_t from, int32_t to) {
        // EncodingsGetter indexes run from 1 to 92; 0 and 93 give nil (see the _Encodings test).
        // The two encoding objects are released when these handles go out of scope.
        ObjectHandle encodings = ObjectHandle::Adopt(GetEncodingsObject());
        ObjectHandle source = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), from));
        ObjectHandle destination = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), to));
        // The converter keeps the source and destination codes itself
        // (TheClassRecordOfTextConverter reads them), so it stays usable after both encoding
        // objects are gone. The caller owns the returned reference.
        return getTextConverter(source.Get(), destination.Get());
    }

private:
    // Live object count taken in SetUp.
    int32_t live_ = 0;
    // Pooled bytes taken in SetUp.
    int64_t pooled_ = 0;
};

// Property indexes of _Encodings. The 92-properties test checks them against the names UTF8,
// UTF16, ShiftJIS and DOSJapanese.
constexpr int32_t kIndexUTF8 = 1, kIndexUTF16 = 2, kIndexShiftJIS = 89, kIndexDOSJapanese = 73;

// ---- Platform and code pages ----------------------------------------------------------------

TEST_F(Encodings, TheJapaneseCodePagesAreUsable) {
    EXPECT_TRUE(IsValidCodePage(932)) << "the Wine prefix needs code page 932";
    // 0x0420 is the base the _Encodings table gives DOSJapanese. Each listed encoding must map to
    // something the platform can convert.
    for (uint32_t e : {kSjis, kEuc, kIso, kEncodingUTF8, kEncodingUTF16, 0x0420u})
        EXPECT_TRUE(EncodingIsUsable(e)) << std::hex << e;
    EXPECT_FALSE(EncodingIsUsable(0x0A02)) << "KOI8-R has no code page";
    // Script numbers map to encoding identifiers. Script 0 gives 0x0500, the base listed for
    // WindowsLatin1 and WindowsANSI.
    EXPECT_EQ(EncodingOfSystemScript(13), kSjis);
    EXPECT_EQ(EncodingOfSystemScript(21), 0x0423u);
    EXPECT_EQ(EncodingOfSystemScript(0), 0x0500u);
}

// ---- Shift_JIS to UTF-8 -------------------------------------------------------------------------

TEST_F(Encodings, ShiftJisRouteTextConvertsToUtf8) {
    // Index 89 is ShiftJIS and index 1 is UTF8. ASSERT stops the test if either side has no code
    // page and no converter was made.
    ObjectHandle converter = ObjectHandle::Adopt(ConverterByIndex(kIndexShiftJIS, kIndexUTF8));
    ASSERT_TRUE(converter);
    for (const JapaneseText& t : kTexts) {
        // The converter decodes as Shift_JIS whatever tag the line carries.
        for (uint32_t tag : {kSjis, kEncodingUnknown, kEncodingASCII}) {
            StringHandle line = Make(t.sjis, tag);
            // Each conversion returns a new reference that Result adopts.
            StringHandle out = Result(textConverterConvert(converter.Get(), line.Get()));
            EXPECT_EQ(Bytes(out), t.utf8) << t.what;
            // The result carries the destination's tag whatever tag the input had.
            EXPECT_EQ(out.Encoding(), kEncodingUTF8) << t.what;
        }
    }
}

// Each broken sequence sits between a valid character and ",線". The checks show that one bad spot
// costs neither the text before it nor the text after it.
TEST_F(Encodings, BytesCodePage932CannotDecodeBecomeReplacementsAndTheRestSurvives) {
    ObjectHandle converter = ObjectHandle::Adopt(ConverterByIndex(kIndexShiftJIS, kIndexUTF8));
    const std::string head = "\x98\x48", tail = "\x90\xFC";  // 路 ... 線
    // 0x20 and 0x7F fall outside the Shift_JIS trail ranges, so the pairs break. 0xFF and 0xA0
    // stand alone.
    const char* const kBroken[] = {"\x82\x20", "\xFF", "\xA0", "\x87\x7F"};
    for (const char* broken : kBroken) {
        // Gives the head, then the bad bytes, then a comma, then the tail.
        StringHandle line = Make(head + broken + "," + tail, kSjis);
        StringHandle out = Result(textConverterConvert(converter.Get(), line.Get()));
        std::string bytes = Bytes(out);
        ASSERT_FALSE(out.IsEmpty()) << "a bad byte does not lose the line";
        EXPECT_TRUE(IsValidUtf8(out));
        // The first three bytes must be the UTF-8 form of the head character.
        EXPECT_EQ(bytes.substr(0, 3), "\xE8\xB7\xAF");
        // The last four bytes are the comma plus the three UTF-8 bytes of the tail.
        EXPECT_EQ(bytes.substr(bytes.size() - 4), ",\xE7\xB7\x9A") << "the text after the bad byte survives";
        // With nothing in its place the output would be 3 + 1 + 3 = 7 bytes. More than 7 shows
        // something replaced the bad bytes.
        EXPECT_GT(bytes.size(), 7u) << "the bad byte leaves a replacement";
    }
    // A lead byte that ends the line.
    StringHandle cut = Result(textConverterConvert(converter.Get(), Make(head + tail + "\x81", kSjis).Get()));
    // A lead byte left alone at the end must not produce invalid UTF-8. Only the first six bytes,
    // the two whole characters, are pinned down; what the lone byte becomes is left open.
    EXPECT_TRUE(IsValidUtf8(cut));
    EXPECT_EQ(Bytes(cut).substr(0, 6), "\xE8\xB7\xAF\xE7\xB7\x9A");
}

TEST_F(Encodings, ShiftJisToUtf16GivesTwoBytesPerCharacter) {
    StringHandle s = Make(kTexts[4].sjis, kSjis);  // 13 characters in 16 bytes
    StringHandle wide = s.ToUtf16();
    // Lengths count bytes. All 13 characters fit one UTF-16 unit each, so 13 × 2 = 26 bytes.
    EXPECT_EQ(wide.Length(), 2 * 13);
    EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
    EXPECT_EQ(Bytes(wide).substr(0, 2), Units(u"\u6771"));
    // Going to UTF-8 directly and going through UTF-16 must give the same bytes.
    EXPECT_EQ(Bytes(s.ToUtf8()), kTexts[4].utf8);
    EXPECT_EQ(Bytes(wide.ToUtf8()), kTexts[4].utf8);
}

// ---- Convert ---------------------------------------------------------------------------------------

TEST_F(Encodings, SevenBitTextIsRetaggedNotTranscoded) {
    // 0xE9 tagged ASCII is copied as it is: code page 1252 to 932 would change it.
    struct Case {
        StringHandle s;
        // Encoding passed to ConvertString; the copy must carry it.
        uint32_t target;
        std::string bytes;
    } cases[] = {
        {Ascii("abc"), kSjis, "abc"},
        {Ascii("a\xE9"), kSjis, "a\xE9"},
        {Make("abc", kEncodingUnknown), kEncodingUTF8, "abc"},
        {Make("abc", kSjis), kEuc, "abc"},
        {Utf8("x=1"), 0x0500, "x=1"},
    };
    // Every source here is 7-bit, apart from the 0xE9 case that is tagged ASCII. ConvertString
    // only changes the tag and copies the bytes as they are.
    for (Case& c : cases) {
        StringHandle out = Result(ConvertString(c.s.Get(), c.target));
        EXPECT_EQ(Bytes(out), c.bytes);
        EXPECT_EQ(out.Encoding(), c.target);
        // The source keeps its own tag, so even identical bytes need a separate record for the new
        // tag.
        EXPECT_NE(out.Get(), c.s.Get()) << "a retagged copy";
    }
}

TEST_F(Encodings, SevenBitTextOfWideOrShiftedEncodingsIsTranscoded) {
    // Their 7-bit bytes are not ASCII text: retagging them would garble it.
    StringHandle wide = Wide(u"ab");
    // UTF-16 "ab" is four bytes with zeros, so a retag would keep the zeros. Transcoding gives the
    // two bytes "ab".
    EXPECT_EQ(Bytes(Result(ConvertString(wide.Get(), kEncodingUTF8))), "ab");
    StringHandle iso = Make(kTexts[0].iso, kIso);
    // ISO-2022-JP uses only 7-bit bytes but includes escape sequences. It must be decoded to reach
    // the Shift_JIS bytes.
    EXPECT_EQ(Bytes(Result(ConvertString(iso.Get(), kSjis))), kTexts[0].sjis);
    // The reverse direction widens: 2 ASCII bytes become 4 UTF-16 bytes.
    EXPECT_EQ(Bytes(Result(ConvertString(Ascii("ab").Get(), kEncodingUTF16))), Units(u"ab"));
}

TEST_F(Encodings, ConvertReturnsTheStringItselfWhenNothingChanges) {
    StringHandle s = Make("\x98\x48", kSjis);
    // Same tag as the target: the same record comes back with an extra reference, which Result
    // then adopts.
    EXPECT_EQ(Result(ConvertString(s.Get(), kSjis)).Get(), s.Get());
    // An unknown target means "leave as is", so the string itself is returned.
    EXPECT_EQ(Result(ConvertString(s.Get(), kEncodingUnknown)).Get(), s.Get());
    EXPECT_EQ(ConvertString(nullptr, kEncodingUTF8), nullptr);
    // A target with no code page gives nil rather than bytes in the wrong encoding.
    EXPECT_EQ(Result(ConvertString(s.Get(), 0x0A02)).Get(), nullptr) << "no code page: nil";
}

TEST_F(Encodings, TheCacheServesTheLastConversionAgain) {
    StringHandle a = Make(kTexts[0].sjis, kSjis), b = Make(kTexts[1].sjis, kSjis);
    // The first conversion fills the single cache slot with this source, target and result.
    StringHandle first = Result(ConvertString(a.Get(), kEncodingUTF8));
    StringHandle again = Result(ConvertString(a.Get(), kEncodingUTF8));
    // The second call returns the cached record itself, not an equal copy.
    EXPECT_EQ(again.Get(), first.Get()) << "one transcoding for repeated conversions";
    EXPECT_EQ(Bytes(again), kTexts[0].utf8);

    // Another target for the same source is converted anew and replaces the slot.
    StringHandle wide = Result(ConvertString(a.Get(), kEncodingUTF16));
    // Converting the same source to UTF-16 replaces the UTF-8 entry.
    EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
    // The UTF-8 entry was replaced, so this converts anew and yields a record other than first.
    EXPECT_NE(Result(ConvertString(a.Get(), kEncodingUTF8)).Get(), first.Get());

    // One slot: another source replaces it.
    StringHandle bFirst = Result(ConvertString(b.Get(), kEncodingUTF8));
    // b now owns the slot, so repeating b's conversion is served from the cache.
    EXPECT_EQ(Result(ConvertString(b.Get(), kEncodingUTF8)).Get(), bFirst.Get());
    // a was pushed out by b, so a converts anew again.
    EXPECT_NE(Result(ConvertString(a.Get(), kEncodingUTF8)).Get(), first.Get());

    // An equal text in another record is another source.
    StringHandle copy = Make(kTexts[1].sjis, kSjis);
    // The cache matches on record identity, not on content: an equal copy misses.
    EXPECT_NE(Result(ConvertString(copy.Get(), kEncodingUTF8)).Get(), bFirst.Get());
}

TEST_F(Encodings, TheCacheKeepsItsSourceAlive) {
    StringHandle result;
    {
        StringHandle source = Make(kTexts[0].sjis, kSjis);
        // The source handle ends with this block. Only the cache keeps the source record from
        // being freed.
        result = Result(ConvertString(source.Get(), kEncodingUTF8));
    }
    EXPECT_EQ(Bytes(result), kTexts[0].utf8);
    // Two references: the test's handle and the cache slot.
    EXPECT_EQ(result.Get()->refCount, 2) << "the caller's and the cache's";
    ClearConversionCache();
    // Emptying the cache drops its reference to the result, leaving only the handle's.
    EXPECT_EQ(result.Get()->refCount, 1);
}

TEST_F(Encodings, ComparingInALoopTranscodesOnce) {
    StringHandle sjis = Make(kTexts[1].sjis, kSjis);
    StringHandle utf8 = Utf8(kTexts[1].utf8);
    // Fills the cache, so the comparisons below can be served from it.
    StringHandle converted = Result(ConvertString(sjis.Get(), kEncodingUTF8));
    for (int i = 0; i < 5; ++i) {
        // RuntimeStringCompare converts the Shift_JIS side to UTF-8 before comparing.
        EXPECT_EQ(RuntimeStringCompare(sjis.Get(), utf8.Get()), 0);
        // After each comparison the slot still returns the same record. This shows the comparisons
        // reuse the cached result instead of replacing it.
        EXPECT_EQ(Result(ConvertString(sjis.Get(), kEncodingUTF8)).Get(), converted.Get());
    }
}

// ---- Joining and comparing strings of different encodings -------------------------------------------

TEST_F(Encodings, JoiningStringsOfDifferentEncodings) {
    struct Case {
        const char* what;
        // The two operands, joined in this order.
        StringHandle a, b;
        std::string bytes;
        // Expected tag of the joined string.
        uint32_t encoding;
    } cases[] = {
        {"UTF-8 and Shift_JIS", Utf8("\xE8\xB7\xAF"), Make("\x90\xFC", kSjis), "\xE8\xB7\xAF\xE7\xB7\x9A",
         kEncodingUTF8},
        {"Shift_JIS and UTF-8", Make("\x98\x48", kSjis), Utf8("\xE7\xB7\x9A"), "\xE8\xB7\xAF\xE7\xB7\x9A",
         kEncodingUTF8},
        {"UTF-16 and Shift_JIS", Wide(u"\u8DEF"), Make("\x90\xFC", kSjis), Units(u"\u8DEF\u7DDA"), kEncodingUTF16},
        {"Shift_JIS and EUC-JP", Make("\x98\x48", kSjis), Make("\xC0\xFE", kEuc), "\xE8\xB7\xAF\xE7\xB7\x9A",
         kEncodingUTF8},
        {"ISO-2022-JP and UTF-8", Make(kTexts[0].iso, kIso), Utf8("!"), kTexts[0].utf8 + "!", kEncodingUTF8},
        {"ASCII and Shift_JIS: no conversion", Ascii("R="), Make("\x98\x48", kSjis), "R=\x98\x48", kSjis},
        {"unknown and Shift_JIS: bytes as they are", Make("\x98", kEncodingUnknown), Make("\x48", kSjis), "\x98\x48",
         kEncodingUnknown},
        {"no code page: bytes as they are, unknown", Make("\xE1", 0x0A02), Utf8("\xC3\xA9"), "\xE1\xC3\xA9",
         kEncodingUnknown},
    };
    // Among these cases, a pair of known encodings joins as UTF-8, or as UTF-16 when one side is
    // UTF-16. An ASCII operand takes the other side's tag without conversion. An unknown tag, or
    // an encoding with no code page, joins the bytes as they are and tags them unknown.
    for (Case& c : cases) {
        // RuntimeAddString returns a new reference, which Result adopts.
        StringHandle joined = Result(RuntimeAddString(c.a.Get(), c.b.Get()));
        EXPECT_EQ(Bytes(joined), c.bytes) << c.what;
        EXPECT_EQ(joined.Encoding(), c.encoding) << c.what;
        // The copy shares the record with c.a. Append must produce the same bytes as
        // RuntimeAddString; its tag is not checked.
        StringHandle appended = c.a;
        appended.Append(c.b);
        EXPECT_EQ(Bytes(appended), c.bytes) << c.what;
    }
}

TEST_F(Encodings, ComparingStringsOfDifferentEncodings) {
    struct Case {
        const char* what;
        StringHandle a, b;
        // Case-insensitive, after converting both sides to a common encoding.
        int32_t runtime;  // RuntimeStringCompare
        int32_t binary;   // the handle's binary comparison
    } cases[] = {
        {"equal text", Make(kTexts[1].sjis, kSjis), Utf8(kTexts[1].utf8), 0, 0},
        {"equal text, EUC-JP and Shift_JIS", Make(kTexts[0].euc, kEuc), Make(kTexts[0].sjis, kSjis), 0, 0},
        {"letter case is ignored", Make("ABC\x90\xFC", kSjis), Utf8("abc\xE7\xB7\x9A"), 0, -1},
        {"prefix is smaller", Make("\x98\x48", kSjis), Utf8("\xE8\xB7\xAF\xE7\xB7\x9A"), -1, -1},
        {"code point order", Make("\x90\xFC", kSjis), Wide(u"\u8DEF"), -1, -1},  // U+7DDA < U+8DEF
        {"UTF-16 against Shift_JIS", Wide(u"\u8DEF"), Make("\x90\xFC", kSjis), 1, 1},
    };
    for (Case& c : cases) {
        // "ABC" against "abc" is equal here but -1 in the binary column, because 'A' (0x41) sorts
        // before 'a' (0x61).
        EXPECT_EQ(RuntimeStringCompare(c.a.Get(), c.b.Get()), c.runtime) << c.what;
        // The binary comparison also converts across encodings first: U+7DDA against U+8DEF gives
        // -1, and the reverse gives 1.
        EXPECT_EQ(StringCompareBinary(c.a, c.b), c.binary) << c.what;
    }
}

TEST_F(Encodings, StringFunctionsMeetDelimitersOfOtherEncodings) {
    // The delimiter comes in UTF-8 and is converted to the text's Shift_JIS.
    StringHandle line = Make("\x98\x48\x81\x41\x90\xFC", kSjis);  // 路、線
    // The UTF-8 form of the separator in the comment above. It is converted to Shift_JIS before
    // the line is searched.
    StringHandle comma = Utf8("\xE3\x80\x81");
    // One separator gives two fields.
    EXPECT_EQ(StringCountFields(line.Get(), comma.Get()), 2);
    // Field numbers start at 1, so field 2 is the text after the separator.
    StringHandle second = Result(StringNthField(line.Get(), comma.Get(), 2));
    EXPECT_EQ(Bytes(second), "\x90\xFC");
    // A field keeps the line's tag, not the delimiter's.
    EXPECT_EQ(second.Encoding(), kSjis);
}

// ---- EUC-JP and ISO-2022-JP -----------------------------------------------------------------------------

TEST_F(Encodings, JapaneseByteConvertersMatchTheirTables) {
    // Calls the converter twice. With a null output it only counts; the second pass writes into a
    // buffer of exactly that size.
    auto run = [](int32_t (*convert)(const uint8_t*, int32_t, uint8_t*), const std::string& in) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(in.data());
        int32_t n = convert(p, int32_t(in.size()), nullptr);
        std::string out(size_t(n), '\0');
        // The bytes written must equal the counted size, or the buffer from the first pass would
        // be too small or too large.
        EXPECT_EQ(convert(p, int32_t(in.size()), reinterpret_cast<uint8_t*>(&out[0])), n) << "count = written";
        return out;
    };
    // Each text must round-trip both ways between Shift_JIS and each of the other two byte forms.
    for (const JapaneseText& t : kTexts) {
        EXPECT_EQ(run(ShiftJisToEucJp, t.sjis), t.euc) << t.what;
        EXPECT_EQ(run(EucJpToShiftJis, t.euc), t.sjis) << t.what;
        EXPECT_EQ(run(ShiftJisToIso2022Jp, t.sjis), t.iso) << t.what;
        EXPECT_EQ(run(Iso2022JpToShiftJis, t.iso), t.sjis) << t.what;
    }
    // Other designations read the same way.
    EXPECT_EQ(run(Iso2022JpToShiftJis, "\x1B$@\x4F\x29\x1B(B!"), "\x98\x48!");
    EXPECT_EQ(run(Iso2022JpToShiftJis, "\x1BK\x4F\x29\x1B(H!"), "\x98\x48!");
    // The message says a line feed returns to single bytes, so the 0x4F after it is copied as one
    // byte, not paired.
    EXPECT_EQ(run(Iso2022JpToShiftJis, "\x1B$(D\x4F\x29\n\x4F"), "\x98\x48\n\x4F") << "LF returns to single bytes";
    // Stray bytes pass through and never read past the end.
    EXPECT_EQ(run(EucJpToShiftJis, "\xCF"), "\xCF");
    // 0x8E with no katakana byte after it is also copied alone.
    EXPECT_EQ(run(EucJpToShiftJis, "\x8E"), "\x8E");
    EXPECT_EQ(run(ShiftJisToEucJp, "\x98"), "\x98");
    // An escape cut short at the end is copied as it is.
    EXPECT_EQ(run(Iso2022JpToShiftJis, "\x1B"), "\x1B");
    EXPECT_EQ(run(Iso2022JpToShiftJis, "\x1B$"), "\x1B$");
    // Empty input gives a count of 0 and an empty output.
    EXPECT_EQ(run(ShiftJisToIso2022Jp, ""), "");
}

TEST_F(Encodings, JisArithmeticRoundTripsEveryCell) {
    // Both JIS bytes range over 0x21–0x7E, 94 values each, so 94 × 94 = 8836 cells are checked.
    for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
        for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
            uint8_t s1, s2, b1, b2;
            JisToShiftJis(uint8_t(j1), uint8_t(j2), s1, s2);
            // Each cell must become a valid Shift_JIS lead and trail pair before it is mapped
            // back.
            ASSERT_TRUE(IsShiftJisLead(s1) && IsShiftJisTrail(s2)) << j1 << "," << j2;
            // The reverse mapping must give back exactly the starting cell.
            ShiftJisToJis(s1, s2, b1, b2);
            ASSERT_EQ(b1, j1);
            ASSERT_EQ(b2, j2);
        }
    }
}

TEST_F(Encodings, EucJpAndIso2022JpRoundTripThroughEveryEncoding) {
    for (const JapaneseText& t : kTexts) {
        struct Form {
            uint32_t encoding;
            // A reference to t's strings. forms is rebuilt for each text, so the references never
            // outlive t.
            const std::string& bytes;
        } forms[] = {{kSjis, t.sjis}, {kEuc, t.euc}, {kIso, t.iso}, {kEncodingUTF8, t.utf8}};
        for (const Form& from : forms) {
            StringHandle s = Make(from.bytes, from.encoding);
            for (const Form& to : forms) {
                // Six texts times four sources times four targets gives 96 transcodes, including
                // same-to-same. Those must leave the bytes unchanged.
                StringHandle out = Transcode(s, from.encoding, to.encoding);
                EXPECT_EQ(Bytes(out), to.bytes) << t.what << ": " << std::hex << from.encoding << " to " << to.encoding;
                EXPECT_EQ(out.Encoding(), to.encoding);
            }
            // The UTF-16 round trip must return each form's own bytes, escape sequences included.
            StringHandle wide = Transcode(s, from.encoding, kEncodingUTF16);
            EXPECT_EQ(Bytes(Transcode(wide, kEncodingUTF16, from.encoding)), from.bytes) << t.what;
        }
    }
}

TEST_F(Encodings, EucJpTextConvertsThroughTheStringEntryPoints) {
    // A code with variant 0 and format 0 builds an EUC-JP object from parts.
    ObjectHandle euc = ObjectHandle::Adopt(getTextEncoding(int32_t(kEuc), 0, 0));
    ObjectHandle iso = ObjectHandle::Adopt(NewTextEncoding(kIso));
    StringHandle utf8 = Utf8(kTexts[4].utf8);
    // StringConvertEncoding transcodes and tags the result with the object's code.
    StringHandle asEuc = Result(StringConvertEncoding(utf8.Get(), euc.Get()));
    EXPECT_EQ(Bytes(asEuc), kTexts[4].euc);
    EXPECT_EQ(asEuc.Encoding(), kEuc);
    // EUC-JP to ISO-2022-JP goes straight from one Japanese byte form to the other.
    StringHandle asIso = Result(StringConvertEncoding(asEuc.Get(), iso.Get()));
    EXPECT_EQ(Bytes(asIso), kTexts[4].iso);
    // Converting back to UTF-8 returns the starting text.
    EXPECT_EQ(Bytes(asIso.ToUtf8()), kTexts[4].utf8);
}

TEST_F(Encodings, EucJpHasDoubleByteTables) {
    // Returns true when EUC-JP tables are available and selected.
    EXPECT_TRUE(SelectCharacterTables(kEuc));
    StringHandle s = Make(kTexts[4].euc, kEuc);  // 3 kanji, ",0.0,", 5 katakana
    // Three two-byte kanji, five ASCII bytes and five katakana of two bytes each make 21 bytes but
    // 13 characters.
    EXPECT_EQ(StringDBCSLen(s.Get()), 13);
    // The first character's two bytes read as one big-endian number: C5 EC gives 0xC5EC.
    EXPECT_EQ(StringDBCSAsc(s.Get()), 0xC5EC);
    // Returns false, and the EUC-JP tables stay selected.
    EXPECT_FALSE(SelectCharacterTables(kIso)) << "ISO-2022-JP keeps the tables selected before";
}

// ---- guessJapaneseEncoding ------------------------------------------------------------------------------

TEST_F(Encodings, GuessJapaneseEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t expected;  // 0: nil
    } cases[] = {
        {"plain ASCII", "curve,600", 0},
        {"ESC $ B", "a\x1B$B\x4F\x29", kIso},
        {"ESC $ @", "\x1B$@", kIso},
        {"ESC K", "\x1BK", kIso},
        {"ESC ( J alone", "\x1B(J", 0},
        {"Shift_JIS lead", kTexts[0].sjis, kSjis},
        {"Shift_JIS 0xE0 lead, trail 0x40", "\xE0\x40", kSjis},
        {"EUC-JP kanji", kTexts[0].euc, kEuc},
        {"EUC-JP 0xF0 and up", "\xF0\xA1", kEuc},
        {"0xE0-0xEF then 0xFD", "\xE0\xFD", kEuc},
        {"half-width katakana only: ambiguous", kTexts[3].sjis, 0},
        {"0x8E then katakana: ambiguous", "\x8E\xB1", 0},
        {"0x8E then 0x40", "\x8E\x40", kSjis},
        {"0xA1-0xDF then 0xE0-0xEF, then a Shift_JIS byte", "\xB1\xE0\x40\x88", kSjis},
        {"0xA1-0xDF then 0xE0-0xEF, then 0xFD", "\xB1\xE0\xFD", kEuc},
        {"0xA1-0xDF then below 0xA0", "\xB1\x41", kSjis},
        {"lead at the very end", "abc\xE0", 0},
    };
    // These cases show the guessing rules. Escapes that enter double-byte modes mean ISO-2022-JP;
    // ESC ( J alone does not. Ranges that only one encoding uses decide between Shift_JIS and
    // EUC-JP. Katakana-only text and a lead byte cut off at the end give nil.
    for (const Case& c : cases) {
        // The unknown tag makes the guess rest on the bytes alone.
        StringHandle s = Make(c.bytes, kEncodingUnknown);
        ObjectHandle guess = ObjectHandle::Adopt(guessJapaneseEncoding(s.Get()));
        if (c.expected == 0) {
            EXPECT_FALSE(guess) << c.what;
        } else {
            ASSERT_TRUE(guess) << c.what;
            EXPECT_EQ(EncodingOf(guess)->code, c.expected) << c.what;
            // A guessed object carries the identifier in both code and base.
            EXPECT_EQ(uint32_t(EncodingOf(guess)->base), c.expected) << c.what;
        }
    }
    // No string gives no guess.
    EXPECT_EQ(guessJapaneseEncoding(nullptr), nullptr);
}

// ---- TextEncoding ---------------------------------------------------------------------------------------

TEST_F(Encodings, TextEncodingObjectsFromPartsAndFromIdentifiers) {
    struct Case {
        // Parts passed to getTextEncoding.
        int32_t base, variant, format;
        // Identifier the object must report as its code.
        uint32_t code;
    } cases[] = {
        {0x0100, 0, 2, kEncodingUTF8}, {0x0100, 0, 0, 0x0100}, {0x0A01, 3, 1, 0x0A01}, {0x0100, 0, 3, 0x0100},
    };
    // Base 0x0100 with format 2 turns into the UTF-8 identifier. Formats 0 and 3 keep 0x0100, and
    // base 0x0A01 keeps 0x0A01. The parts getters still return the parts as passed.
    for (const Case& c : cases) {
        ObjectHandle e = ObjectHandle::Adopt(getTextEncoding(c.base, c.variant, c.format));
        ASSERT_TRUE(e);
        EXPECT_EQ(textEncodingBaseGetter(e.Get(), 0), c.base);
        EXPECT_EQ(textEncodingVariantGetter(e.Get(), 0), c.variant);
        EXPECT_EQ(textEncodingFormatGetter(e.Get(), 0), c.format);
        // intGetter reads the code field at the offset kTextEncodingCodeAt.
        EXPECT_EQ(intGetter(e.Get(), kTextEncodingCodeAt), int32_t(c.code));
        EXPECT_EQ(EncodingOf(e)->valid, 1);
        EXPECT_EQ(GetEncodingFromTEObject(e.Get()), c.code);
        // internetName is nil for every object here.
        EXPECT_EQ(textEncodingInternetName(e.Get(), 0), nullptr);
    }
    ObjectHandle utf8 = ObjectHandle::Adopt(NewTextEncoding(kEncodingUTF8));
    // NewTextEncoding stores the whole identifier as base with format 0. This differs from the
    // parts form, whose base is 0x0100 and format 2.
    EXPECT_EQ(uint32_t(EncodingOf(utf8)->base), kEncodingUTF8);
    EXPECT_EQ(EncodingOf(utf8)->format, 0);
    // A missing object counts as unknown.
    EXPECT_EQ(GetEncodingFromTEObject(nullptr), kEncodingUnknown);
    // Even a familiar name gives nil.
    EXPECT_EQ(getInternetTextEncoding(Ascii("Shift_JIS").Get()), nullptr);
}

TEST_F(Encodings, TheClassRecordOfTextEncoding) {
    ClassRecord* cls = ClassNamed("TextEncoding");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->instanceSize, kTextEncodingSize);
    // The loop below indexes five entries, so the count must hold first.
    ASSERT_EQ(cls->propertyCount, 5);
    const char* const names[] = {"base", "variant", "format", "internetName", "code"};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(PropertyName(cls->properties[i]), names[i]);
        // No property has a setter.
        EXPECT_EQ(cls->properties[i].setter, nullptr) << "read-only";
    }
    // Only code uses the generic intGetter, with the field offset as its parameter.
    EXPECT_EQ(cls->properties[4].getter, reinterpret_cast<void*>(intGetter));
    EXPECT_EQ(cls->properties[4].parameter, kTextEncodingCodeAt);
    EXPECT_EQ(cls->staticMethodCount, 2);
    // Linked modules find these functions by these names.
    EXPECT_EQ(ExportFindForLink("TextEncodingChr"), reinterpret_cast<void*>(TextEncodingChr));
    EXPECT_EQ(ExportFindForLink("TextEncodingEquals"), reinterpret_cast<void*>(TextEncodingEquals));
    EXPECT_EQ(ExportFindForLink("textEncodingBaseGetter"), reinterpret_cast<void*>(textEncodingBaseGetter));
}

TEST_F(Encodings, ChrWritesTheCodePointInTheEncoding) {
    struct Case {
        const char* what;
        // Captureless lambdas convert to this pointer type. Each case makes its own object, which
        // the handle then owns.
        ObjectHeader* (*make)();
        int32_t codePoint;
        std::string bytes;
        uint32_t encoding;
    } cases[] = {
        {"Shift_JIS pair, big-endian", [] { return NewTextEncoding(kSjis); }, 0x9848, "\x98\x48", kSjis},
        {"one byte", [] { return NewTextEncoding(kSjis); }, 0x41, "A", kSjis},
        {"zero keeps one byte", [] { return NewTextEncoding(0x0500); }, 0, std::string(1, '\0'), 0x0500},
        {"four bytes", [] { return NewTextEncoding(0x0500); }, 0x01020304, "\x01\x02\x03\x04", 0x0500},
        {"UTF8 object", [] { return NewTextEncoding(kEncodingUTF8); }, 0x8DEF, "\xE8\xB7\xAF", kEncodingUTF8},
        {"UTF-8 from parts", [] { return getTextEncoding(0x0100, 0, 2); }, 0xE9, "\xC3\xA9", kEncodingUTF8},
        {"UTF-16 unit", [] { return NewTextEncoding(kEncodingUTF16); }, 0x8DEF, Units(u"\u8DEF"), kEncodingUTF16},
        {"UTF-16 pair", [] { return NewTextEncoding(kEncodingUTF16); }, 0x1F683, Units(u"\U0001F683"),
         kEncodingUTF16},
        {"UCS-4 as stored", [] { return getTextEncoding(0x0100, 0, 3); }, 0x8DEF, std::string("\xEF\x8D\0\0", 4),
         0x0100},
    };
    // For byte encodings the code point is written big-endian in as few bytes as it needs: 0x41
    // gives "A", 0x9848 gives 98 48, and 0 still gives one byte. UTF encodings encode the code
    // point, 0x1F683 becoming a surrogate pair. The UCS-4 parts object stores 0x8DEF as the four
    // little-endian bytes EF 8D 00 00.
    for (const Case& c : cases) {
        ObjectHandle e = ObjectHandle::Adopt(c.make());
        StringHandle s = Result(TextEncodingChr(e.Get(), c.codePoint));
        EXPECT_EQ(Bytes(s), c.bytes) << c.what;
        EXPECT_EQ(s.Encoding(), c.encoding) << c.what;
    }
    // No encoding object gives nil.
    EXPECT_EQ(TextEncodingChr(nullptr, 65), nullptr);
}

TEST_F(Encodings, EqualsComparesIdentifiers) {
    // The same identifier made by NewTextEncoding and by getTextEncoding from parts.
    ObjectHandle a = ObjectHandle::Adopt(NewTextEncoding(kSjis)), b = ObjectHandle::Adopt(getTextEncoding(int32_t(kSjis), 0, 0)), c = ObjectHandle::Adopt(NewTextEncoding(kEuc));
    ObjectHandle utf8 = ObjectHandle::Adopt(NewTextEncoding(kEncodingUTF8)), utf8Parts = ObjectHandle::Adopt(getTextEncoding(0x0100, 0, 2));
    EXPECT_TRUE(TextEncodingEquals(a.Get(), a.Get()));
    EXPECT_TRUE(TextEncodingEquals(a.Get(), b.Get()));
    // Equal because both have the UTF-8 code, although their bases differ (see the previous test).
    EXPECT_TRUE(TextEncodingEquals(utf8.Get(), utf8Parts.Get()));
    EXPECT_FALSE(TextEncodingEquals(a.Get(), c.Get()));
    EXPECT_FALSE(TextEncodingEquals(a.Get(), nullptr));
    EXPECT_FALSE(TextEncodingEquals(nullptr, a.Get()));
    // Two nils are equal; one nil is not equal to an object.
    EXPECT_TRUE(TextEncodingEquals(nullptr, nullptr));
}

// ---- Shared objects and the string entry points -----------------------------------------------------

TEST_F(Encodings, SharedObjectsAreOnePerIdentifier) {
    // Baseline for the check that no shared object is created below.
    int32_t shared = SharedTextEncodingCount();
    ObjectHandle encodings = ObjectHandle::Adopt(GetEncodingsObject());
    // The shared table returns the same object for the same identifier.
    ObjectHandle a = ObjectHandle::Adopt(EncodingsGetFromCode(encodings.Get(), kSjis)), b = ObjectHandle::Adopt(EncodingsGetFromCode(encodings.Get(), kSjis));
    EXPECT_EQ(a.Get(), b.Get());
    // A string's tag leads to that shared object. The temporary string is released at the end of
    // the full expression.
    ObjectHandle s = ObjectHandle::Adopt(StringGetEncoding(Make("\x98\x48", kSjis).Get()));
    EXPECT_EQ(s.Get(), a.Get());
    // A nil string reports ASCII.
    ObjectHandle ascii = ObjectHandle::Adopt(StringGetEncoding(nullptr));
    ASSERT_TRUE(ascii);
    EXPECT_EQ(EncodingOf(ascii)->code, kEncodingASCII);
    ObjectHandle utf8 = ObjectHandle::Adopt(StringGetEncoding(Utf8("x").Get()));
    ObjectHandle utf8Property = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), kIndexUTF8));
    EXPECT_EQ(utf8.Get(), utf8Property.Get());
    // An unknown tag has no encoding object.
    EXPECT_EQ(StringGetEncoding(Make("x", kEncodingUnknown).Get()), nullptr);
    EXPECT_EQ(EncodingsGetFromCode(encodings.Get(), kEncodingUnknown), nullptr);
    // Nothing new was created, because SetUpTestSuite created every one these calls touch.
    EXPECT_EQ(SharedTextEncodingCount(), shared) << "all made before";
    // The map's reference plus the handles a, b and s, which all point to the one object.
    EXPECT_EQ(a.Get()->refCount, 4) << "the map's and our three";
}

TEST_F(Encodings, SetEncodingRetagsInPlaceOnlyWhenNobodyElseSees) {
    ObjectHandle sjis = ObjectHandle::Adopt(NewTextEncoding(kSjis));
    // The caller's reference is the only one: the same record, retagged.
    StringValue* sole = StringMake("ab", 2);
    // With no other holder, the same record is retagged and returned.
    StringValue* out = StringSetEncoding(sole, sjis.Get());
    EXPECT_EQ(out, sole);
    EXPECT_EQ(sole->encoding, kSjis);
    // out and sole are the same record, yet it is released twice: the call added a reference to
    // the record it returned.
    RuntimeUnlockString(out);
    RuntimeUnlockString(sole);

    // Shared: a retagged copy, the original untouched.
    StringHandle shared = Make("ab", kEncodingUTF8);
    // A second reference makes the record shared, so changing its tag in place would change it for
    // other too.
    StringHandle other = shared;
    StringHandle copy = Result(StringSetEncoding(shared.Get(), sjis.Get()));
    EXPECT_NE(copy.Get(), shared.Get());
    EXPECT_EQ(copy.Encoding(), kSjis);
    EXPECT_EQ(Bytes(copy), "ab");
    EXPECT_EQ(shared.Encoding(), kEncodingUTF8);

    // Already tagged so: the string itself.
    EXPECT_EQ(Result(StringSetEncoding(copy.Get(), sjis.Get())).Get(), copy.Get());
    // No encoding: unknown. Nil: nil.
    EXPECT_EQ(Result(StringSetEncoding(shared.Get(), nullptr)).Encoding(), kEncodingUnknown);
    // A nil string gives nil.
    EXPECT_EQ(StringSetEncoding(nullptr, sjis.Get()), nullptr);
    // Into UTF-16: laid out as a UTF-16 record.
    ObjectHandle utf16 = ObjectHandle::Adopt(NewTextEncoding(kEncodingUTF16));
    // Four bytes tagged unknown become a two-unit UTF-16 string.
    StringHandle wide = Result(StringSetEncoding(Make(Units(u"ab"), kEncodingUnknown).Get(), utf16.Get()));
    EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
    EXPECT_EQ(wide.Utf16()[0], u'a');
    // Index 2 lies past the two units and reads 0, a terminating unit.
    EXPECT_EQ(wide.Utf16()[2], 0);
}

TEST_F(Encodings, SetEncodingNeverChangesAModuleLiteral) {
    // A literal as the module's data block holds it: one reference nobody
    // gives back, its text right behind the record.
    struct Literal {
        StringValue record;
        uint8_t text[5];
    } literal = {{1, nullptr, 4, 2, kEncodingUTF8}, {2, 'a', 'b', 0, 0}};
    // The record's text pointer is aimed at the bytes right behind it, as the comment above
    // describes.
    literal.record.text = literal.text;
    ObjectHandle sjis = ObjectHandle::Adopt(NewTextEncoding(kSjis));
    StringHandle out = Result(StringSetEncoding(&literal.record, sjis.Get()));
    // Its reference count of 1 alone would allow an in-place retag, as in the previous test, yet
    // the literal is copied.
    EXPECT_NE(out.Get(), &literal.record);
    EXPECT_EQ(Bytes(out), "ab");
    EXPECT_EQ(literal.record.encoding, kEncodingUTF8);
    // The literal keeps both its tag and its count.
    EXPECT_EQ(literal.record.refCount, 1);
}

TEST_F(Encodings, ConvertEncodingConverts) {
    ObjectHandle utf8 = ObjectHandle::Adopt(NewTextEncoding(kEncodingUTF8)), sjis = ObjectHandle::Adopt(NewTextEncoding(kSjis));
    StringHandle s = Make(kTexts[1].sjis, kSjis);
    StringHandle out = Result(StringConvertEncoding(s.Get(), utf8.Get()));
    EXPECT_EQ(Bytes(out), kTexts[1].utf8);
    EXPECT_EQ(out.Encoding(), kEncodingUTF8);
    // Same encoding: the record itself comes back.
    EXPECT_EQ(Result(StringConvertEncoding(s.Get(), sjis.Get())).Get(), s.Get());
    // A nil encoding leaves the string unchanged.
    EXPECT_EQ(Result(StringConvertEncoding(s.Get(), nullptr)).Get(), s.Get());
    EXPECT_EQ(StringConvertEncoding(nullptr, utf8.Get()), nullptr);
}

// ---- _Encodings -------------------------------------------------------------------------------------------

TEST_F(Encodings, TheEncodingsModuleHas92PropertiesAtTheirIndexes) {
    ClassRecord* cls = ClassNamed("_Encodings");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->instanceSize, kEncodingsSize);
    ASSERT_EQ(cls->propertyCount, 92);
    // Property i carries i + 1 as its parameter, so EncodingsGetter receives indexes 1 to 92. All
    // properties share that getter and have no setter.
    for (int32_t i = 0; i < 92; ++i) {
        EXPECT_EQ(cls->properties[i].parameter, i + 1);
        EXPECT_EQ(cls->properties[i].getter, reinterpret_cast<void*>(EncodingsGetter));
        EXPECT_EQ(cls->properties[i].setter, nullptr);
    }
    // One static method. The two lines below check exports by link name.
    EXPECT_EQ(cls->staticMethodCount, 1);
    EXPECT_EQ(ExportFindForLink("EncodingsGetter"), reinterpret_cast<void*>(EncodingsGetter));
    EXPECT_EQ(ExportFindForLink("GetEncodingsObject"), reinterpret_cast<void*>(GetEncodingsObject));

    struct Case {
        int32_t index;
        const char* name;
        uint32_t base;
    } cases[] = {
        {1, "UTF8", kEncodingUTF8}, {2, "UTF16", 0x0100}, {3, "UCS4", 0x0100}, {4, "MacRoman", 0},
        {11, "MacCyrillic", 7}, {12, "MacDevanagari", 9}, {34, "MacExtArabic", 31}, {35, "MacSymbol", 33},
        {42, "MacGaelic", 40}, {43, "ISOLatin1", 0x0201}, {52, "ISOLatin6", 0x020A}, {53, "ISOLatin7", 0x020D},
        {55, "ISOLatin9", 0x020F}, {56, "DOSLatinUS", 0x0400}, {58, "DOSBalticRim", 0x0406},
        {59, "DOSLatin1", 0x0410}, {72, "DOSThai", 0x041D}, {73, "DOSJapanese", 0x0420},
        {76, "DOSChineseTrad", 0x0423}, {77, "WindowsLatin1", 0x0500}, {78, "WindowsANSI", 0x0500},
        {79, "WindowsLatin2", 0x0501}, {86, "WindowsVietnamese", 0x0508}, {87, "WindowsKoreanJohab", 0x0510},
        {88, "ASCII", kEncodingASCII}, {89, "ShiftJIS", kSjis}, {90, "KOI8_R", 0x0A02},
        {91, "MacRomanLatin1", 0x0A04}, {92, "SystemDefault", SystemEncoding()},
    };
    ObjectHandle encodings = ObjectHandle::Adopt(GetEncodingsObject());
    // Each case's index is 1-based and maps to properties[index - 1], whose name and base must
    // match.
    for (const Case& c : cases) {
        EXPECT_EQ(PropertyName(cls->properties[c.index - 1]), c.name);
        ObjectHandle e = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), c.index));
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(uint32_t(EncodingOf(e)->base), c.base) << c.name;
    }
    // UCS4 shares base 0x0100 with UTF16 and differs in format, here 3.
    ObjectHandle ucs4 = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), 3));
    EXPECT_EQ(EncodingOf(ucs4)->format, 3);
    // Indexes outside 1 to 92 give nil, as does a nil module.
    EXPECT_EQ(EncodingsGetter(encodings.Get(), 0), nullptr);
    EXPECT_EQ(EncodingsGetter(encodings.Get(), 93), nullptr);
    EXPECT_EQ(EncodingsGetter(nullptr, -1), nullptr);
}

TEST_F(Encodings, SharedAndNewPropertyObjects) {
    ObjectHandle encodings = ObjectHandle::Adopt(GetEncodingsObject());
    // UTF8, UTF16 and ASCII return the shared object, so two calls give one pointer.
    for (int32_t index : {kIndexUTF8, kIndexUTF16, 88}) {
        ObjectHandle a = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), index)), b = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), index));
        EXPECT_EQ(a.Get(), b.Get()) << index;
    }
    // ShiftJIS returns a new object on every call.
    ObjectHandle a = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), kIndexShiftJIS)), b = ObjectHandle::Adopt(EncodingsGetter(encodings.Get(), kIndexShiftJIS));
    EXPECT_NE(a.Get(), b.Get()) << "a new object each time";
    // Only the handle holds it.
    EXPECT_EQ(a.Get()->refCount, 1);
}

TEST_F(Encodings, FontEncodingIsTheSystemEncoding) {
    StringHandle name("MS UI Gothic");
    // The font name does not change the answer here, which is the system encoding.
    ObjectHandle e = ObjectHandle::Adopt(getFontTextEncoding(name.Get()));
    ASSERT_TRUE(e);
    EXPECT_EQ(EncodingOf(e)->code, SystemEncoding());
    ObjectHandle again = ObjectHandle::Adopt(getFontTextEncoding(nullptr));
    ASSERT_TRUE(again);
    // A nil name gives the same result.
    EXPECT_EQ(EncodingOf(again)->code, SystemEncoding()) << "nil repeats the previous answer";
}

// ---- TextConverter ----------------------------------------------------------------------------------------

TEST_F(Encodings, WhichConvertersAreMade) {
    struct Case {
        const char* what;
        // Makes the source object, or nil.
        ObjectHeader* (*source)();
        ObjectHeader* (*destination)();
        bool made;
    } cases[] = {
        {"Shift_JIS to UTF-8", [] { return NewTextEncoding(kSjis); }, [] { return NewTextEncoding(kEncodingUTF8); },
         true},
        {"Shift_JIS to DOS Japanese", [] { return NewTextEncoding(kSjis); }, [] { return NewTextEncoding(0x0420); },
         true},
        {"KOI8-R to UTF-8", [] { return NewTextEncoding(0x0A02); }, [] { return NewTextEncoding(kEncodingUTF8); },
         false},
        {"KOI8-R to MacRomanLatin1: no code page on either", [] { return NewTextEncoding(0x0A02); },
         [] { return NewTextEncoding(0x0A04); }, false},
        {"EUC-JP to ISO-2022-JP", [] { return NewTextEncoding(kEuc); }, [] { return NewTextEncoding(kIso); }, true},
        {"EUC-JP to UTF-16", [] { return NewTextEncoding(kEuc); }, [] { return NewTextEncoding(kEncodingUTF16); },
         true},
        {"UCS-4 to UTF-8", [] { return getTextEncoding(0x0100, 0, 3); }, [] { return NewTextEncoding(kEncodingUTF8); },
         false},
        {"nil source", [] { return static_cast<ObjectHeader*>(nullptr); }, [] { return NewTextEncoding(kSjis); },
         false},
    };
    // Among these cases, a converter is made only when both sides can be handled, through a code
    // page or the Japanese byte converters. KOI8-R, the UCS-4 parts form and nil get none.
    for (const Case& c : cases) {
        ObjectHandle source = ObjectHandle::Adopt(c.source()), destination = ObjectHandle::Adopt(c.destination());
        ObjectHandle converter = ObjectHandle::Adopt(getTextConverter(source.Get(), destination.Get()));
        EXPECT_EQ(bool(converter), c.made) << c.what;
    }
    ObjectHandle sjis = ObjectHandle::Adopt(NewTextEncoding(kSjis));
    // A nil destination also gives nil.
    EXPECT_EQ(getTextConverter(sjis.Get(), nullptr), nullptr);
}

TEST_F(Encodings, TheClassRecordOfTextConverter) {
    ObjectHandle converter = ObjectHandle::Adopt(ConverterByIndex(kIndexShiftJIS, kIndexUTF8));
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter.Get()->classPtr, ClassNamed("TextConverter"));
    EXPECT_EQ(converter.Get()->classPtr->instanceSize, kTextConverterSize);
    EXPECT_EQ(converter.Get()->classPtr->staticMethodCount, 2);
    auto* c = reinterpret_cast<TextConverterObject*>(converter.Get());
    // The converter holds the source and destination codes as values.
    EXPECT_EQ(c->source, kSjis);
    EXPECT_EQ(c->destination, kEncodingUTF8);
    textConverterClear(converter.Get());
    // Clearing leaves the codes in place, so the converter stays usable.
    EXPECT_EQ(c->source, kSjis) << "clear does nothing";
    EXPECT_EQ(ExportFindForLink("textConverterConvert"), reinterpret_cast<void*>(textConverterConvert));
}

TEST_F(Encodings, ConverterWithEqualEncodingsRetags) {
    // Shift_JIS and DOS Japanese are two encodings that share one code page.
    ObjectHandle converter = ObjectHandle::Adopt(ConverterByIndex(kIndexShiftJIS, kIndexDOSJapanese));
    ASSERT_TRUE(converter);
    ObjectHandle same = ObjectHandle::Adopt(ConverterByIndex(kIndexShiftJIS, kIndexShiftJIS));
    // Same source and destination: bytes are copied and tagged, so the 0xFF that transcoding would
    // lose survives.
    StringHandle s = Make("\x98\x48\xFF", kEncodingUnknown);  // 0xFF would not survive transcoding
    StringHandle out = Result(textConverterConvert(same.Get(), s.Get()));
    EXPECT_EQ(Bytes(out), "\x98\x48\xFF");
    EXPECT_EQ(out.Encoding(), kSjis);
    StringHandle tagged = Make("\x98\x48", kSjis);
    // Already carrying the destination tag: the same record is returned.
    EXPECT_EQ(Result(textConverterConvert(same.Get(), tagged.Get())).Get(), tagged.Get());
    // Different encodings of one code page transcode: the result is tagged DOS Japanese.
    StringHandle dos = Result(textConverterConvert(converter.Get(), tagged.Get()));
    // The bytes are unchanged, but the tag becomes the destination's.
    EXPECT_EQ(Bytes(dos), "\x98\x48");
    EXPECT_EQ(dos.Encoding(), 0x0420u);
    // A nil string or a nil converter gives nil.
    EXPECT_EQ(textConverterConvert(converter.Get(), nullptr), nullptr);
    EXPECT_EQ(textConverterConvert(nullptr, tagged.Get()), nullptr);
}

TEST_F(Encodings, ConverterFromPartsKeepsTheFullIdentifier) {
    ObjectHandle sjis = ObjectHandle::Adopt(NewTextEncoding(kSjis)), utf8Parts = ObjectHandle::Adopt(getTextEncoding(0x0100, 0, 2));
    // The destination is UTF-8 built from parts, with base 0x0100 and format 2.
    ObjectHandle converter = ObjectHandle::Adopt(getTextConverter(sjis.Get(), utf8Parts.Get()));
    StringHandle out = Result(textConverterConvert(converter.Get(), Make(kTexts[0].sjis, kSjis).Get()));
    // The converter uses the object's code, the UTF-8 identifier, not its base.
    EXPECT_EQ(Bytes(out), kTexts[0].utf8) << "UTF-8, not UTF-16";
    EXPECT_EQ(out.Encoding(), kEncodingUTF8);
}

TEST_F(Encodings, ConvertersToWideAndJapaneseEncodings) {
    ObjectHandle toWide = ObjectHandle::Adopt(ConverterByIndex(kIndexShiftJIS, kIndexUTF16));
    // The Shift_JIS bytes become two UTF-16 units, four bytes in all.
    StringHandle wide = Result(textConverterConvert(toWide.Get(), Make("\x98\x48\x90\xFC", kSjis).Get()));
    EXPECT_EQ(Bytes(wide), Units(u"\u8DEF\u7DDA"));
    EXPECT_EQ(wide.Encoding(), kEncodingUTF16);
    ObjectHandle utf8 = ObjectHandle::Adopt(NewTextEncoding(kEncodingUTF8)), euc = ObjectHandle::Adopt(NewTextEncoding(kEuc));
    // A converter from UTF-8 into EUC-JP goes through the Japanese byte converters.
    ObjectHandle toEuc = ObjectHandle::Adopt(getTextConverter(utf8.Get(), euc.Get()));
    StringHandle asEuc = Result(textConverterConvert(toEuc.Get(), Utf8(kTexts[2].utf8).Get()));
    EXPECT_EQ(Bytes(asEuc), kTexts[2].euc);
    ObjectHandle koi = ObjectHandle::Adopt(NewTextEncoding(0x0A02)), koi2 = ObjectHandle::Adopt(NewTextEncoding(0x0A02));
    // No code page on either side, so no converter is made.
    ObjectHandle noPage = ObjectHandle::Adopt(getTextConverter(koi.Get(), koi2.Get()));
    EXPECT_FALSE(noPage) << "no code page on either side";
}

// ---- EndOfLine -------------------------------------------------------------------------------------------------

TEST_F(Encodings, EndOfLineObjectServesItsMembers) {
    ObjectHandle eol = ObjectHandle::Adopt(RuntimeGetEndOfLineObject());
    ASSERT_TRUE(eol);
    ClassRecord* cls = eol.Get()->classPtr;
    EXPECT_EQ(cls, ClassNamed("EndOfLine"));
    // The instance is 28 bytes.
    EXPECT_EQ(cls->instanceSize, 28);
    ASSERT_EQ(cls->propertyCount, 3);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {{"Macintosh", "\r"}, {"Windows", "\r\n"}, {"UNIX", "\n"}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(PropertyName(cls->properties[i]), cases[i].name);
        // Each getter is cast to its calling form and called with the property's own parameter, so
        // the texts come out in the order Macintosh, Windows, UNIX.
        auto getter = reinterpret_cast<StringValue*(__cdecl*)(ObjectHeader*, int32_t)>(cls->properties[i].getter);
        StringHandle text = Result(getter(eol.Get(), cls->properties[i].parameter));
        EXPECT_EQ(Bytes(text), cases[i].text);
        // Every line end is tagged ASCII.
        EXPECT_EQ(text.Encoding(), kEncodingASCII);
    }
    // The loop below indexes four entries.
    ASSERT_EQ(cls->staticMethodCount, 4);
    const void* const functions[] = {reinterpret_cast<void*>(RuntimeEndOfLine), reinterpret_cast<void*>(RuntimeEndOfLineAdd),
                                     reinterpret_cast<void*>(RuntimeEndOfLineAddRight),
                                     reinterpret_cast<void*>(RuntimeEndOfLineCompare)};
    const char* const names[] = {"Operator_Convert%s%", "Operator_Add%s%", "Operator_AddRight%s%", "Operator_Compare%i%"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cls->staticMethods[i].function, functions[i]);
        std::string signature(StringText(cls->staticMethods[i].name), size_t(StringLength(cls->staticMethods[i].name)));
        // rfind with position 0 only matches at the start, so this checks the signature begins
        // with the operator name and its type marks.
        EXPECT_EQ(signature.rfind(names[i], 0), 0u) << signature;
    }
    StringHandle s = Make("\x98\x48", kSjis);
    // AddRight appends CRLF and keeps the string's Shift_JIS tag.
    EXPECT_EQ(Bytes(Result(RuntimeEndOfLineAddRight(eol.Get(), s.Get()))), "\x98\x48\r\n");
    EXPECT_EQ(Result(RuntimeEndOfLineAddRight(eol.Get(), s.Get())).Encoding(), kSjis);
    // Add puts CRLF in front of the string.
    EXPECT_EQ(Bytes(Result(RuntimeEndOfLineAdd(eol.Get(), s.Get()))), "\r\n\x98\x48");
    // The object compares equal to "\r\n", the Windows form.
    EXPECT_EQ(RuntimeEndOfLineCompare(eol.Get(), Ascii("\r\n").Get()), 0);
    EXPECT_EQ(ExportFindForLink("RuntimeGetEndOfLineObject"), reinterpret_cast<void*>(RuntimeGetEndOfLineObject));
}

TEST_F(Encodings, EachEndOfLineObjectIsNew) {
    ObjectHandle a = ObjectHandle::Adopt(RuntimeGetEndOfLineObject()), b = ObjectHandle::Adopt(RuntimeGetEndOfLineObject());
    // Each call makes a new object, held only by its handle.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(a.Get()->refCount, 1);
}

}  // namespace

// Val reads UTF-16 and unknown-tagged text through the converters start-up
// installs: the text's UTF-8 form is what is read.
TEST_F(Encodings, ValReadsUtf16AndUnknownTaggedTextThroughTheConverters) {
    // A string and the number StringVal must read from it.
    struct Case {
        StringHandle s;
        double value;
    } cases[] = {
        {Make("42", kEncodingUnknown), 42},
        {Make("  -12.5e1x", kEncodingUnknown), -125},
        {Make("&h1F", kEncodingUnknown), 31},
        {Wide(u"3.25"), 3.25},
        {Wide(u"&b101"), 5},
        {Make("\x82\x50", kEncodingUnknown), 0},  // not a number in any code page
    };
    // Leading spaces are skipped and reading stops at the first byte that does not fit, so "
    // -12.5e1x" gives -125. "&h1F" reads as hex, 31, and "&b101" as binary, 5. UTF-16 text is read
    // in its UTF-8 form.
    for (Case& c : cases) EXPECT_DOUBLE_EQ(StringVal(c.s.Get()), c.value) << Bytes(c.s);
}
