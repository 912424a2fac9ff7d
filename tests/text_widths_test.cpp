// Text widths summed from the advances kept per font against GDI's own
// measure of the whole text: every label the map may show (the words of the
// sample routes, the numbers and station names of generated routes, the
// heights and distances the walk writes), Japanese included, in the fonts
// and sizes of the map and others, and texts that must be left to GDI.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "graphics/DrawingContext.h"
#include "graphics/FontAdvances.h"
#include "graphics/Graphics.h"
#include "graphics/Picture.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "tests/TestStrings.h"
#include "tests/TestSupport.h"

namespace {

std::u16string Widened(const std::string& bytes, UINT page) {
    int n = MultiByteToWideChar(page, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(page, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(&out[0]), n);
    return out;
}

std::string Utf8Of(const std::u16string& units) {
    const wchar_t* w = reinterpret_cast<const wchar_t*>(units.data());
    int n = WideCharToMultiByte(CP_UTF8, 0, w, int(units.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w, int(units.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Every field and word of the sample routes (Shift_JIS, and UTF-8 for the
// map grammar's files), and their lines whole.
std::vector<std::u16string> SampleTexts() {
    const struct {
        const char* name;
        UINT page;
    } files[] = {{"hanamizuki.csv", 932},
                 {"kogane.csv", 932},
                 {"minatomachi.csv", 932},
                 {"sakuragawa.csv", 932},
                 {"sakuragawa.rw", 932},
                 {"sakuragawa_track.csv", 932},
                 {"sakuragawa_include.csv", 932},
                 {"sakuragawa_parts/east.csv", 932},
                 {"hoshimizaka.txt", CP_UTF8},
                 {"hoshimizaka_west.txt", CP_UTF8},
                 {"hoshimizaka_parts/east.txt", CP_UTF8},
                 {"hoshimizaka_parts/coast.txt", CP_UTF8},
                 {"hoshimizaka_stations.txt", CP_UTF8},
                 {"hoshimizaka_scenario.txt", CP_UTF8}};
    std::vector<std::u16string> texts;
    for (const auto& file : files) {
        const char* name = file.name;
        std::string bytes = FileBytes(std::string(ORVANE_SAMPLES_DIR) + "/" + name);
        EXPECT_FALSE(bytes.empty()) << name;
        std::u16string all = Widened(bytes, file.page), field;
        for (char16_t c : all) {
            if (c == u'\r' || c == u'\n') {
                if (!field.empty()) texts.push_back(field);
                field.clear();
                continue;
            }
            field += c;
        }
        // Fields and words: what follows a keyword up to a separator is a label.
        std::u16string word;
        for (char16_t c : all) {
            if (c == u',' || c == u';' || c == u' ' || c == u'\r' || c == u'\n' || c == u'(' || c == u')') {
                if (!word.empty()) texts.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
    }
    return texts;
}

// What the walk writes on generated routes: radii, gradients, limits,
// station names, heights with two decimals and distances.
std::vector<std::u16string> GeneratedTexts() {
    std::vector<std::u16string> texts;
    auto ascii = [&](const std::string& s) { texts.push_back(std::u16string(s.begin(), s.end())); };
    for (int v = -2000; v <= 2000; ++v) ascii(std::to_string(v));
    for (int v = 0; v < 3000000; v += 997) ascii(std::to_string(v));
    char buffer[32];
    for (int v = -40000; v <= 40000; v += 37) {
        std::snprintf(buffer, sizeof buffer, "%.2f", v / 100.0);
        ascii(buffer);
    }
    const char* names[] = {"花水木", "桜台", "若葉町", "湯ノ沢", "黄金", "市役所前", "港南", "北山公園", "区間"};
    for (const char* n : names) texts.push_back(Widened(n, CP_UTF8));
    return texts;
}

// Random texts of characters whose advances are kept: Latin, kana, kanji,
// full-width forms and punctuation, so that any pair of them is measured.
std::vector<std::u16string> RandomTexts(uint32_t seed, int count) {
    const char16_t ranges[][2] = {{0x20, 0x7E}, {0xA0, 0xFF}, {0x3041, 0x3096}, {0x30A1, 0x30FA},
                                  {0x4E00, 0x4FFF}, {0x7D00, 0x8FFF}, {0xFF01, 0xFF5E}, {0x2010, 0x2026}};
    std::mt19937 rnd(seed);
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i) {
        std::u16string t;
        for (int n = 1 + int(rnd() % 24); n > 0; --n) {
            const auto& r = ranges[rnd() % 8];
            t += char16_t(r[0] + rnd() % (r[1] - r[0] + 1));
        }
        texts.push_back(t);
    }
    return texts;
}

// Texts whose width may depend on more than their characters' own advances.
std::vector<std::u16string> LeftToTheSystem() {
    return {u"e\u0301t\u0301e\u0301",  u"\u304B\u3099\u304D\u3099",  // combining marks, kana voicing that combines
            u"a\U0001F600b",          u"\xD800x",                    // a surrogate pair, a lone surrogate
            u"x\u200By",              u"\u202Eabc",  u"tab\tend",    // zero width, bidi control, a control
            u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", u"\u0E01\u0E34\u0E19", u"\u0915\u094D\u0937"};
}

struct FontCase {
    const char* name;
    int32_t size;
    bool bold, italic;
};
// The map's labels (System at 9 and 10, bold for limits, as the measure's 10),
// the Japanese face, and other sizes and styles.
const FontCase kFonts[] = {
    {"System", 10, false, false}, {"System", 9, false, false}, {"System", 10, true, false},
    {"MS UI Gothic", 12, false, false}, {"System", 7, false, true}, {"Courier", 13, false, false},
    {"Times", 17, true, true},
};

class TextWidthsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDefinition(GraphicsDefinition());
        RegisterDefinition(PictureDefinition());
    }
};

TEST_F(TextWidthsTest, SummedWidthsAreTheSystemsForEveryLabel) {
    std::vector<std::u16string> texts = SampleTexts(), generated = GeneratedTexts(), random = RandomTexts(7, 3000),
                                system = LeftToTheSystem();
    texts.insert(texts.end(), generated.begin(), generated.end());
    texts.insert(texts.end(), random.begin(), random.end());
    ASSERT_GT(texts.size(), 12000u);
    ObjectHandle picture = ObjectHandle::Adopt(newPicture(64, 64, 32));
    ObjectHandle graphics = ObjectHandle::Adopt(pictureGraphicsGetter(picture.Get(), 0));
    DrawingContext* dc = GraphicsDrawingContext(graphics.Get());
    ASSERT_NE(dc, nullptr);
    for (const FontCase& f : kFonts) {
        StringHandle name = Ascii(f.name);
        DrawingContextSetFont(dc, name.Get(), f.size, f.bold, f.italic, false);
        const int32_t summedBefore = FontAdvances::SummedCount();
        int32_t differ = 0;
        for (const std::vector<std::u16string>* list : {&texts, &system})
            for (const std::u16string& t : *list) {
                // UTF-16 values: the units measured both ways are the same (a lone surrogate has no UTF-8 form).
                StringHandle s = Wide(t);
                const int32_t fast = DrawingContextStringWidth(dc, s.Get());
                HDC hdc = DrawingContextMakeCurrent(dc);
                SIZE size{0, 0};
                GetTextExtentPoint32W(hdc, reinterpret_cast<const wchar_t*>(t.data()), int(t.size()), &size);
                if (fast != size.cx && differ++ < 5)
                    ADD_FAILURE() << f.name << " " << f.size << ": " << Utf8Of(t) << " sums to " << fast
                                  << ", the system measures " << size.cx;
            }
        EXPECT_EQ(differ, 0) << f.name << " " << f.size;
        // The map's fonts keep no kerning: their labels are summed, not measured.
        if (std::string(f.name) == "System" || std::string(f.name) == "MS UI Gothic") {
            EXPECT_GE(FontAdvances::SummedCount() - summedBefore, int32_t(texts.size()) * 9 / 10) << f.name;
        }
    }
}

}  // namespace
