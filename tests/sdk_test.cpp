// What module code builds at compile time: literal records and packed
// property data, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orvane/image.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"

namespace {

ORVANE_LITERAL(kRoute, "路線");
ORVANE_ASCII_LITERAL(kWindow, "Window");

// Copies n bytes starting at offset 21, where the record's text begins just after the length byte
// at offset 20. The caller must keep n within the record, NUL included.
std::vector<uint8_t> BytesOf(const StringValue* s, size_t n) {
    // The same offset the Literal test checks by hand and the LiteralLayout test reaches through
    // kLiteralBytesAt.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s) + 21;
    return std::vector<uint8_t>(p, p + n);
}

// The record must be complete as module code builds it: one reference, no text pointer yet, a byte
// length (two characters of three UTF-8 bytes each give 6), and a capacity of length plus two (6
// gives 8).
TEST(Literal, IsACompleteStringValueRecord) {
    const StringValue* s = ORVANE_STR(kRoute);
    EXPECT_EQ(s->refCount, 1);
    EXPECT_EQ(s->text, nullptr);  // the loader points it at the length byte
    EXPECT_EQ(s->length, 6);
    EXPECT_EQ(s->capacity, 8);
    EXPECT_EQ(s->encoding, kEncodingUTF8);
    const uint8_t* record = reinterpret_cast<const uint8_t*>(s);
    // The single length byte at offset 20 repeats the length while it fits in a byte.
    EXPECT_EQ(record[20], 6);
    EXPECT_EQ(std::memcmp(record + 21, "路線", 7), 0);  // text and NUL
    // The record must sit on a 4-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 4, 0u);
    EXPECT_EQ(ORVANE_STR(kWindow)->encoding, kEncodingASCII);
}

// Each record is a 2-byte big-endian property index followed by its value. Here String(0,
// "Canvas1") is 0,0 plus a 4-byte length 7 plus 7 characters (13 bytes), Bool(11, true) is 0,11,1
// (3 bytes), and Int(12, 2) is 0,12 plus 4 bytes (6 bytes), 22 in all.
TEST(MassData, RecordsAreBigEndianIndexAndValue) {
    ORVANE_MASS_DATA(kCanvas, orvane::mass::String(0, "Canvas1"), orvane::mass::Bool(11, true),
                     orvane::mass::Int(12, 2));
    const StringValue* s = ORVANE_STR(kCanvas);
    std::vector<uint8_t> expected = {0, 0,  0, 0, 0, 7, 'C', 'a', 'n', 'v', 'a', 's', '1',
                                     0, 11, 1, 0, 12, 0, 0, 0, 2};
    // ASSERT rather than EXPECT, so BytesOf is never called with a length the record does not
    // have.
    ASSERT_EQ(s->length, int32_t(expected.size()));
    EXPECT_EQ(s->capacity, s->length + 2);
    // 22 fits in the length byte, so it carries the full length here.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s)[20], expected.size());
    expected.push_back(0);  // the NUL behind the text
    EXPECT_EQ(BytesOf(s, expected.size()), expected);
}

// Copies the N bytes of a packed record into a vector so that gtest can compare and print it.
template <size_t N>
std::vector<uint8_t> V(const orvane::mass::Bytes<N>& r) {
    return std::vector<uint8_t>(r.b, r.b + N);
}

// Index 258 is written high byte first as 1,2. Int -2 is the two's complement 0xFFFFFFFE. Color
// writes its three components in argument order. Single and Double are IEEE 754 bit patterns, most
// significant byte first: 1.5f is 0x3FC00000 and -2.0 is 0xC000000000000000. An empty String is
// only its zero 4-byte length.
TEST(MassData, ValueFormsOfEveryType) {
    using orvane::mass::Bool, orvane::mass::Int, orvane::mass::Color, orvane::mass::Single,
        orvane::mass::Double, orvane::mass::String;
    struct Case {
        std::vector<uint8_t> got, want;
    } cases[] = {
        {V(Bool(1, false)), {0, 1, 0}},
        {V(Int(258, -2)), {1, 2, 0xFF, 0xFF, 0xFF, 0xFE}},
        {V(Color(3, 0x12, 0x34, 0x56)), {0, 3, 0x12, 0x34, 0x56}},
        {V(Single(4, 1.5f)), {0, 4, 0x3F, 0xC0, 0, 0}},
        {V(Double(5, -2.0)), {0, 5, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {V(String(6, "")), {0, 6, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Six 40-character pieces plus 10 give 250 characters. With the 2-byte index and 4-byte length the
// data is 256 bytes, which does not fit in a byte.
TEST(MassData, LongDataHasLengthByte255) {
    ORVANE_MASS_DATA(kLong, orvane::mass::String(0, "0123456789012345678901234567890123456789"
                                                    "0123456789012345678901234567890123456789"
                                                    "0123456789012345678901234567890123456789"
                                                    "0123456789012345678901234567890123456789"
                                                    "0123456789012345678901234567890123456789"
                                                    "0123456789012345678901234567890123456789"
                                                    "0123456789"));
    const StringValue* s = ORVANE_STR(kLong);
    EXPECT_EQ(s->length, 6 + 250);
    // The length byte stops at 255, and only the 32-bit length field holds the full size.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s)[20], 255);
}

}  // namespace

namespace {

// The fields of an encoding identifier, read and composed through one set of accessors.
TEST(EncodingIdentifier, FieldsOfKnownIdentifiers) {
    // Base is the low 16 bits, variant the next 10 bits and format the top 6. For 0x04010A01 the
    // base is 0x0A01, and the upper half 0x0401 splits into variant 0x001 and format 1. All-ones
    // gives 0xFFFF, 0x3FF and 0x3F.
    struct Case {
        uint32_t encoding, base, variant, format;
    } cases[] = {
        {kEncodingUTF8, 0x0100, 0, 2},
        {kEncodingUTF16, 0x0100, 0, 0},
        {kEncodingASCII, 0x0600, 0, 0},
        {kEncodingUnknown, 0xFFFF, 0, 0},
        {0xFFFFFFFFu, 0xFFFF, 0x3FF, 0x3F},
        {0x04010A01u, 0x0A01, 0x0001, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodingBase(c.encoding), c.base) << std::hex << c.encoding;
        EXPECT_EQ(EncodingVariant(c.encoding), c.variant) << std::hex << c.encoding;
        EXPECT_EQ(EncodingFormat(c.encoding), c.format) << std::hex << c.encoding;
        // Composing the fields back must give the identifier again, so splitting and composing
        // stay inverse.
        EXPECT_EQ(EncodingCompose(c.base, c.variant, c.format), c.encoding) << std::hex << c.encoding;
    }
    // Fields too wide for their bits are cut to them; a full identifier as base keeps its upper bits.
    EXPECT_EQ(EncodingCompose(0x0100, 0x7FF, 0x42), 0x0100u | 0x3FFu << 16 | 0x02u << 26);
    EXPECT_EQ(EncodingCompose(kEncodingUTF8, 0, 0), kEncodingUTF8);
}

// The offsets the loader and the builder use are those of the record module code makes.
TEST(LiteralLayout, OffsetsAreThoseOfTheRecord) {
    // Reads the header through the named offsets instead of through the StringValue fields.
    const uint8_t* record = reinterpret_cast<const uint8_t*>(ORVANE_STR(kWindow));
    uint32_t field;
    // memcpy avoids an aliased read of the bytes. Comparing with plain numbers means the header
    // fields are in host byte order, unlike the big-endian mass data.
    std::memcpy(&field, record + kLiteralRefCountAt, 4);
    EXPECT_EQ(field, 1u);
    std::memcpy(&field, record + kLiteralCapacityAt, 4);
    EXPECT_EQ(field, 8u);
    std::memcpy(&field, record + kLiteralLengthAt, 4);
    EXPECT_EQ(field, 6u);
    std::memcpy(&field, record + kLiteralEncodingAt, 4);
    EXPECT_EQ(field, kEncodingASCII);
    EXPECT_EQ(record[kLiteralLengthByteAt], 6);
    EXPECT_EQ(std::memcmp(record + kLiteralBytesAt, "Window", 7), 0);
    // The object the macro defines is exactly one record, with nothing around it.
    EXPECT_EQ(sizeof kWindow, LiteralRecordSize(6));
    EXPECT_EQ(LiteralRecordSize(1), 24u);  // 21 + 1 + NUL, padded
    EXPECT_EQ(LiteralRecordSize(2), 24u);
    // 21 + 3 + NUL is 25, rounded up to the next multiple of 4, 28. Length 6 gives 28 with no
    // padding.
    EXPECT_EQ(LiteralRecordSize(3), 28u);
}

}  // namespace

// ---- Layouts module code reads by the offsets of orvane/shapes.h ----------------------------

#include "graphics/Graphics.h"
#include "graphics/Picture.h"
#include "graphics/Shapes2D.h"
#include "graphics/Shapes2DAccessors.h"
#include "files/TextInputStream.h"
#include "files/runFolderItem.h"
#include "orvane/exports.h"
#include "orvane/shapes.h"
#include "strings/TextEncodingUtil.h"

// Including the runtime's own declarations beside orvane/exports.h makes any
// entry point declared differently in the two a compile error.
namespace shape = orvane::shape;
// Each offset module code uses must equal the runtime's struct layout, so a change to either
// header breaks the build instead of making module code read the wrong field.
static_assert(shape::kFillColorAt == offsetof(Object2DObject, fillColor), "FillColor");
static_assert(shape::kBorderColorAt == offsetof(Object2DObject, borderColor), "BorderColor");
// X, Y, Rotation and Scale are checked against the runtime's own offset constants rather than
// against offsetof.
static_assert(shape::kXAt == kShapeXAt && shape::kYAt == kShapeYAt, "X, Y");
static_assert(shape::kRotationAt == kShapeRotationAt && shape::kScaleAt == kShapeScaleAt, "Rotation, Scale");
static_assert(shape::kFillAt == offsetof(Object2DObject, fillOpacity), "Fill");
static_assert(shape::kBorderAt == offsetof(Object2DObject, borderOpacity), "Border");
static_assert(shape::kBorderWidthAt == offsetof(Object2DObject, borderWidth), "BorderWidth");
static_assert(shape::kObject2DSize == kObject2DSize, "Object2D size");
static_assert(shape::kWidthAt == offsetof(RectShapeObject, width), "Width");
static_assert(shape::kHeightAt == offsetof(RectShapeObject, height), "Height");
static_assert(shape::kStartAngleAt == offsetof(ArcShapeObject, startAngle), "StartAngle");
static_assert(shape::kArcAngleAt == offsetof(ArcShapeObject, arcAngle), "ArcAngle");
static_assert(shape::kArcShapeSize == kArcShapeSize, "ArcShape size");
static_assert(shape::kTextSizeAt == offsetof(StringShapeObject, textSize), "TextSize");
static_assert(shape::kTextAt == offsetof(StringShapeObject, text), "Text");
static_assert(shape::kTextFontAt == offsetof(StringShapeObject, textFont), "TextFont");
static_assert(shape::kBoldAt == offsetof(StringShapeObject, bold), "Bold");
static_assert(shape::kStringShapeSize == kStringShapeSize, "StringShape size");
// A group's growth step, member array and count must sit where module code looks for them.
static_assert(shape::kGroupGrowthStepAt == offsetof(GroupObject, growthStep), "Group2D growth step");
static_assert(shape::kGroupMembersAt == offsetof(GroupObject, members), "Group2D members");
static_assert(shape::kGroupCountAt == offsetof(GroupObject, count), "Group2D count");
static_assert(shape::kGroupSize == kGroup2DSize, "Group2D size");
static_assert(shape::kCurveX2At == offsetof(CurveShapeObject, x2) && shape::kCurveY2At == offsetof(CurveShapeObject, y2),
              "CurveShape X2, Y2");
static_assert(shape::kCurveShapeSize == kCurveShapeSize, "CurveShape size");

// ---- Window and control classes as subclasses see them ---------------------------------

#include "orvane/classes.h"
#include "ui/Canvas.h"
#include "ui/ControlEvents.h"
#include "ui/PushButton.h"
#include "ui/Slider.h"
#include "ui/ControlObject.h"
#include "ui/WindowEvents.h"
#include "ui/WindowObject.h"

namespace classes = orvane::classes;

// Class sizes must match the runtime objects exactly.
static_assert(classes::kWindowSize == sizeof(WindowObject), "Window size");
static_assert(classes::kCanvasSize == sizeof(CanvasObject), "Canvas size");
static_assert(classes::kControlIndexAt == offsetof(ControlObject, index), "Control.Index");
// The casts compare the SDK's constants with the runtime's as plain numbers, whatever their
// declared types.
static_assert(int32_t(classes::kWindowLayout) == kWindowLayout && int32_t(classes::kWindowCreateControls) == kWindowCreateControls &&
                  int32_t(classes::kWindowOpen) == kWindowOpen && int32_t(classes::kWindowClose) == kWindowClose &&
                  int32_t(classes::kWindowKeyDown) == kWindowKeyDown && int32_t(classes::kWindowMouseDown) == kWindowMouseDown &&
                  int32_t(classes::kWindowMouseUp) == kWindowMouseUp && int32_t(classes::kWindowResized) == kWindowResized,
              "Window events");
static_assert(int32_t(classes::kControlOpen) == kControlOpen && int32_t(classes::kControlClose) == kControlClose, "Control events");
// Events of PushButton, Slider and Canvas are numbered after all Control and RectControl events.
// The unqualified names on the right are the runtime's own constants, so kCanvasPaint in the SDK
// must be this base plus the runtime's kCanvasPaint.
constexpr int32_t kCanvasEventBase = kControlEventCount + kRectControlEventCount;
static_assert(classes::kPushButtonAction == kCanvasEventBase + kPushButtonAction &&
                  classes::kSliderValueChanged == kCanvasEventBase + kSliderValueChanged,
              "PushButton and Slider events");
static_assert(classes::kCanvasPaint == kCanvasEventBase + kCanvasPaint &&
                  classes::kCanvasMouseDown == kCanvasEventBase + kCanvasMouseDown &&
                  classes::kCanvasMouseDrag == kCanvasEventBase + kCanvasMouseDrag &&
                  classes::kCanvasMouseUp == kCanvasEventBase + kCanvasMouseUp,
              "Canvas events");

// ---- Properties and events of the standard controls, by name ---------------------------

#include "tests/TestSupport.h"

namespace {

// The name at the start of a declaration or an event entry (Name%type...).
std::string NameOf(const StringValue* s) {
    // text points at the length byte, so + 1 is the first character. A null record gives an empty
    // name, and with no '%' the whole text is the name.
    const std::string text = s ? std::string(reinterpret_cast<const char*>(s->text + 1), size_t(s->length)) : "";
    return text.substr(0, text.find('%'));
}

// Looks up each class by name and checks that the property at the SDK's index declares the
// expected name. Indexes shared between classes, such as kButtonCaption for PushButton and
// CheckBox, must line up in each of them.
TEST(ControlClasses, PropertyIndexesNameTheProperties) {
    const struct {
        const char* cls;
        int32_t index;
        const char* name;
    } rows[] = {
        {"PushButton", classes::kButtonCaption, "Caption"},     {"PushButton", classes::kButtonTextFont, "TextFont"},
        {"PushButton", classes::kButtonTextSize, "TextSize"},   {"CheckBox", classes::kButtonCaption, "Caption"},
        {"CheckBox", classes::kCheckBoxValue, "Value"},         {"CheckBox", classes::kButtonTextFont, "TextFont"},
        {"CheckBox", classes::kButtonTextSize, "TextSize"},     {"EditField", classes::kEditText, "Text"},
        {"EditField", classes::kEditBorder, "Border"},          {"EditField", classes::kEditBackColor, "BackColor"},
        {"EditField", classes::kEditScrollBarVertical, "ScrollBarVertical"},
        {"EditField", classes::kEditScrollBar, "ScrollBar"},    {"EditField", classes::kEditTextFont, "TextFont"},
        {"EditField", classes::kEditTextSize, "TextSize"},      {"EditField", classes::kEditUseFocusRing, "UseFocusRing"},
        {"StaticText", classes::kStaticText, "Text"},           {"StaticText", classes::kStaticTextFont, "TextFont"},
        {"StaticText", classes::kStaticTextSize, "TextSize"},   {"StaticText", classes::kStaticMultiLine, "MultiLine"},
        {"Slider", classes::kSliderMinimum, "Minimum"},         {"Slider", classes::kSliderValue, "Value"},
        {"Slider", classes::kSliderMaximum, "Maximum"},         {"Slider", classes::kSliderLineStep, "LineStep"},
        {"Slider", classes::kSliderPageStep, "PageStep"},       {"Canvas", classes::kCanvasUseFocusRing, "UseFocusRing"},
        {"MenuItem", classes::kMenuItemChecked, "Checked"},       {"Canvas", classes::kControlHelpTag, "HelpTag"},
    };
    for (const auto& r : rows) {
        ClassRecord* c = ClassNamed(r.cls);
        ASSERT_NE(c, nullptr) << r.cls;
        // Stops before indexing past the class's property table.
        ASSERT_LT(r.index, c->propertyCount) << r.cls;
        EXPECT_EQ(NameOf(c->properties[r.index].declaration), r.name) << r.cls << " property " << r.index;
    }
}


}  // namespace

// ---- Output files of command-line modules ------------------------------------------------

#include <windows.h>

#include "tests/TestStrings.h"

namespace {

// The folder GetTempPathA returns ends in a backslash, so the name is appended directly.
std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

// Returns "<missing>" when the file cannot be opened, which the tests use to see that a file was
// not left behind. It reads at most 256 bytes in one call, enough for these small files.
std::string ReadAll(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[256];
    DWORD got = 0;
    ReadFile(h, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(h);
    return std::string(buffer, got);
}

}  // namespace

// Three files: one written and kept, one whose writes fail, and one closed without being kept.
TEST(OutputFile, KeptOnlyWhenAskedAndEveryWriteSucceeded) {
    const std::string kept = TempPath("orvane_sdk_kept.bin"), dropped = TempPath("orvane_sdk_dropped.bin");
    void* a = RuntimeOutputFileCreate(Utf8(kept).Get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RuntimeOutputFileWrite(a, "BM", 2), 1);
    // Embedded NUL bytes are written by count, not cut off.
    EXPECT_EQ(RuntimeOutputFileWrite(a, "\0\1x", 3), 1);
    // A null buffer with zero length counts as a successful write.
    EXPECT_EQ(RuntimeOutputFileWrite(a, nullptr, 0), 1);
    EXPECT_EQ(RuntimeOutputFileClose(a, 1), 1);
    // Built with an explicit length of 5, so the NUL bytes take part in the comparison.
    EXPECT_EQ(ReadAll(kept), std::string("BM\0\1x", 5));

    void* b = RuntimeOutputFileCreate(Utf8(dropped).Get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RuntimeOutputFileWrite(b, "abc", 3), 1);
    EXPECT_EQ(RuntimeOutputFileWrite(b, nullptr, 4), 0);  // a bad write fails the file
    // Once a write has failed, later writes fail too, even with valid data.
    EXPECT_EQ(RuntimeOutputFileWrite(b, "def", 3), 0);
    // Even when asked to keep it, a failed file closes with 0 and is not on disk afterwards.
    EXPECT_EQ(RuntimeOutputFileClose(b, 1), 0);
    EXPECT_EQ(ReadAll(dropped), "<missing>");

    // Reuses the dropped path, which the previous file did not leave behind.
    void* c = RuntimeOutputFileCreate(Utf8(dropped).Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(RuntimeOutputFileWrite(c, "abc", 3), 1);
    EXPECT_EQ(RuntimeOutputFileClose(c, 0), 0);  // not asked to keep it
    EXPECT_EQ(ReadAll(dropped), "<missing>");
    // Only the kept file needs removing, since the other path was never left on disk.
    DeleteFileA(kept.c_str());
}

// Create returns null both for a null path and for a path in a folder that does not exist. Write
// and Close return 0 for a null handle.
TEST(OutputFile, RefusesWhatCannotBeCreated) {
    EXPECT_EQ(RuntimeOutputFileCreate(nullptr), nullptr);
    EXPECT_EQ(RuntimeOutputFileCreate(Utf8(TempPath("no such folder\\x.bmp")).Get()), nullptr);
    EXPECT_EQ(RuntimeOutputFileClose(nullptr, 1), 0);
    EXPECT_EQ(RuntimeOutputFileWrite(nullptr, "a", 1), 0);
}
