#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace platform::ui;

namespace {

// DejaVu Sans Bold: 2048 units to the em, digits advance 1425, ascent 1901, descent -483.
constexpr float kDigit = 1425.0f / 2048.0f;
constexpr float kAscent = 1901.0f / 2048.0f;
constexpr float kDescent = -483.0f / 2048.0f;

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        ASSERT_TRUE(font) << "the bundled font data/Fonts/DejaVuSans-Bold.ttf is missing";
    }
    TextLayout Lay(const std::string& text, Rect rect, HAlign h, VAlign v, float size = 100, bool wrap = true) {
        TextStyle s;
        s.fontSize = size;
        s.horizontal = h;
        s.vertical = v;
        s.wrap = wrap;
        return LayoutText(*font, text, rect, s, 1);
    }
    std::shared_ptr<Font> font;
};

}  // namespace

TEST_F(TextLayoutTest, WidthOfAKnownStringFollowsTheFontsAdvances) {
    EXPECT_NEAR(MeasureText(*font, "000", 100), 3 * kDigit * 100, 0.01f);
    EXPECT_NEAR(MeasureText(*font, "000", 50), 3 * kDigit * 50, 0.01f);
    // Kerning pulls A and V together.
    EXPECT_LT(MeasureText(*font, "AV", 100), MeasureText(*font, "A", 100) + MeasureText(*font, "V", 100) - 1);
    // The widest line counts; trailing spaces do not.
    EXPECT_NEAR(MeasureText(*font, "0\n000   ", 100), 3 * kDigit * 100, 0.01f);
    EXPECT_EQ(MeasureText(*font, "", 100), 0);
}

TEST_F(TextLayoutTest, HorizontalAlignmentPlacesTheLineInTheRectangle) {
    const Rect r{100, 200, 600, 300};
    const float w = 3 * kDigit * 100;
    struct Case {
        HAlign h;
        float left;
    } cases[] = {{HAlign::Left, 100}, {HAlign::Center, 400 - w / 2}, {HAlign::Right, 700 - w}};
    for (auto c : cases) {
        TextLayout l = Lay("000", r, c.h, VAlign::Middle);
        SCOPED_TRACE(static_cast<int>(c.h));
        ASSERT_EQ(l.glyphs.size(), 3u);
        ASSERT_EQ(l.lineWidths.size(), 1u);
        EXPECT_NEAR(l.lineWidths[0], w, 0.01f);
        EXPECT_NEAR(l.bounds.xMin(), c.left, 0.01f);
        // Ink sits inside the pen span: the first digit starts just right of the line start, the
        // last ends just left of its end.
        EXPECT_GT(l.glyphs[0].rect.xMin(), c.left - 1);
        EXPECT_LT(l.glyphs[0].rect.xMin(), c.left + 15);
        EXPECT_LT(l.glyphs[2].rect.xMax(), c.left + w + 1);
        EXPECT_GT(l.glyphs[2].rect.xMax(), c.left + w - 15);
    }
}

TEST_F(TextLayoutTest, VerticalAlignmentPlacesTheBlockOfLines) {
    const Rect r{0, 0, 1000, 1000};
    const float lineBlock = (kAscent - kDescent) * 100;
    struct Case {
        VAlign v;
        float top;
    } cases[] = {{VAlign::Top, 1000}, {VAlign::Middle, 500 + lineBlock / 2}, {VAlign::Bottom, lineBlock}};
    for (auto c : cases) {
        TextLayout l = Lay("0", r, HAlign::Left, c.v);
        SCOPED_TRACE(static_cast<int>(c.v));
        EXPECT_NEAR(l.bounds.yMax(), c.top, 0.01f);
        EXPECT_NEAR(l.bounds.height, lineBlock, 0.01f);
        // A digit stands on the baseline and reaches most of the way up to the ascent.
        const float baseline = c.top - kAscent * 100;
        EXPECT_NEAR(l.glyphs[0].rect.yMin(), baseline, 2.0f);
        EXPECT_GT(l.glyphs[0].rect.yMax(), baseline + 65);
        EXPECT_LT(l.glyphs[0].rect.yMax(), c.top);
    }
    // Two lines: the block grows by one line height, the second line one line height lower.
    TextLayout two = Lay("0\n0", r, HAlign::Left, VAlign::Top);
    ASSERT_EQ(two.glyphs.size(), 2u);
    EXPECT_NEAR(two.bounds.height, lineBlock * 2, 0.01f);
    EXPECT_NEAR(two.glyphs[0].rect.yMin() - two.glyphs[1].rect.yMin(), lineBlock, 0.01f);
}

TEST_F(TextLayoutTest, SizeScalesTheText) {
    TextLayout small = Lay("0", Rect{0, 0, 1000, 1000}, HAlign::Left, VAlign::Top, 40);
    TextLayout big = Lay("0", Rect{0, 0, 1000, 1000}, HAlign::Left, VAlign::Top, 80);
    EXPECT_EQ(small.pixelSize, 40);
    EXPECT_EQ(big.pixelSize, 80);
    EXPECT_NEAR(big.glyphs[0].rect.height / small.glyphs[0].rect.height, 2.0f, 0.06f);
    EXPECT_NEAR(big.bounds.height, 2 * small.bounds.height, 0.01f);
}

TEST_F(TextLayoutTest, AFittedTextShrinksToItsRectangleAndNoFurther) {
    Text t;
    t.fontSize = 60;
    t.wrap = false;
    t.fitWidth = true;
    struct Case {
        const char* text;
        float width;
        bool shrinks;
    } cases[] = {{"57", 200, false}, {"1000.0M", 200, true}, {"1000.0M", 5, true}, {"", 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t.SetText(c.text);
        TextLayout l = t.Layout(Rect{0, 0, c.width, 110});
        const float size = t.FittedSize(c.width);
        if (!c.shrinks) {
            EXPECT_EQ(size, 60);
            continue;
        }
        EXPECT_LT(size, 60);
        EXPECT_GE(size, 15) << "never below a quarter of its size";
        ASSERT_EQ(l.lineWidths.size(), 1u);
        if (size > 15) {
            EXPECT_LE(l.lineWidths[0], c.width + 0.5f) << "spills out of its rectangle";
        }
    }
    // Without fitWidth the text keeps its size and runs past the rectangle.
    t.fitWidth = false;
    t.SetText("1000.0M");
    EXPECT_EQ(t.FittedSize(200), 60);
    EXPECT_GT(t.Layout(Rect{0, 0, 200, 110}).lineWidths.at(0), 200);
}

TEST_F(TextLayoutTest, WordsWrapToTheWidthAndNeverHang) {
    const float digit = kDigit * 100;
    // "00 00" does not fit in 4 digits' width: the second word goes down.
    TextLayout wrapped = Lay("00 00", Rect{0, 0, digit * 4, 1000}, HAlign::Left, VAlign::Top);
    ASSERT_EQ(wrapped.lineWidths.size(), 2u);
    EXPECT_NEAR(wrapped.lineWidths[1], 2 * digit, 0.01f);
    EXPECT_NEAR(wrapped.glyphs[2].rect.xMin(), wrapped.glyphs[0].rect.xMin(), 0.01f);  // no leading space
    EXPECT_EQ(Lay("00 00", Rect{0, 0, digit * 4, 1000}, HAlign::Left, VAlign::Top, 100, false).lineWidths.size(), 1u);
    EXPECT_EQ(Lay("00 00", Rect{0, 0, digit * 6, 1000}, HAlign::Left, VAlign::Top).lineWidths.size(), 1u);
    // A word wider than the rectangle stays whole on its own line; an empty rectangle does not wrap.
    EXPECT_EQ(Lay("0000000 0", Rect{0, 0, digit, 100}, HAlign::Left, VAlign::Top).lineWidths.size(), 2u);
    EXPECT_EQ(Lay("0 0 0", Rect{0, 0, 0, 0}, HAlign::Left, VAlign::Top).lineWidths.size(), 1u);
    // Spaces only, empty paragraphs and empty text give empty lines, not a loop.
    EXPECT_EQ(Lay("   ", Rect{0, 0, 10, 10}, HAlign::Left, VAlign::Top).lineWidths.size(), 1u);
    EXPECT_EQ(Lay("0\n\n0", Rect{0, 0, 1000, 1000}, HAlign::Left, VAlign::Top).lineWidths.size(), 3u);
    TextLayout none = Lay("", Rect{0, 0, 10, 10}, HAlign::Left, VAlign::Top);
    EXPECT_TRUE(none.glyphs.empty());
}

TEST_F(TextLayoutTest, RasterisesAtTheSizeItIsSeenAt) {
    // A canvas drawn at half size: 40 units are 20 pixels, one atlas pixel per screen pixel.
    TextStyle s;
    s.fontSize = 40;
    TextLayout l = LayoutText(*font, "0", Rect{0, 0, 100, 100}, s, 0.5f);
    EXPECT_EQ(l.pixelSize, 20);
    EXPECT_FLOAT_EQ(l.unitsPerPixel, 2);
    // Sizes beyond the atlas range are drawn scaled from the largest raster.
    s.fontSize = 1000;
    TextLayout huge = LayoutText(*font, "0", Rect{0, 0, 100, 100}, s, 1);
    EXPECT_EQ(huge.pixelSize, Font::kMaxPixelSize);
    EXPECT_NEAR(huge.lineWidths[0], kDigit * 1000, 1.0f);
    // Nonsense sizes lay nothing out.
    s.fontSize = -3;
    EXPECT_TRUE(LayoutText(*font, "0", Rect{0, 0, 100, 100}, s, 1).glyphs.empty());
}

TEST_F(TextLayoutTest, GlyphsComeFromTheAtlas) {
    TextLayout l = Lay("Level 12", Rect{0, 0, 1000, 200}, HAlign::Left, VAlign::Top, 48);
    ASSERT_TRUE(l.atlas);
    EXPECT_EQ(l.glyphs.size(), 7u);  // the space has no picture
    for (const PlacedGlyph& g : l.glyphs) {
        int x0 = static_cast<int>(std::lround(g.uv.u0 * l.atlas->width()));
        int y0 = static_cast<int>(std::lround(g.uv.v0 * l.atlas->height()));
        int x1 = static_cast<int>(std::lround(g.uv.u1 * l.atlas->width()));
        int y1 = static_cast<int>(std::lround(g.uv.v1 * l.atlas->height()));
        EXPECT_EQ(x1 - x0, static_cast<int>(std::lround(g.rect.width)));
        EXPECT_EQ(y1 - y0, static_cast<int>(std::lround(g.rect.height)));
        int covered = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) covered += l.atlas->GetPixel(x, l.atlas->height() - 1 - y).a > 0.5f;
        EXPECT_GT(covered, 0);
    }
}

TEST(Utf8, MalformedBytesReadAsReplacementCharacters) {
    struct Case {
        std::string in;
        std::vector<uint32_t> out;
    } cases[] = {
        {"A\xC3\xA9", {'A', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x99\x82", {0x1F642}},
        {"\xC3", {0xFFFD}},             // cut short
        {"\xFF" "A", {0xFFFD, 'A'}},    // not a lead byte
        {"\xC0\xAF", {0xFFFD}},         // overlong
        {"\xED\xA0\x80", {0xFFFD}},     // a surrogate
    };
    for (auto& c : cases) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.in.size();) got.push_back(NextCodepoint(c.in, i));
        EXPECT_EQ(got, c.out) << c.in;
    }
}

TEST(FontFile, GarbageIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(Font::FromBytes({1, 2, 3}, "junk", error));
    EXPECT_NE(error.find("junk"), std::string::npos);
    error.clear();
    EXPECT_FALSE(Font::FromBytes(std::vector<unsigned char>(64, 0), "zeros", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Font::FromFile("/nonexistent/font.ttf", error));

    // A cut-off copy of the real font: its tables run past the end.
    std::ifstream in(std::string(AXE_RESOURCE_DIR) + "/Fonts/DejaVuSans-Bold.ttf", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    std::vector<unsigned char> half(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    error.clear();
    EXPECT_FALSE(Font::FromBytes(half, "half", error));
    EXPECT_NE(error.find("cut off"), std::string::npos) << error;
    EXPECT_TRUE(Font::FromBytes(bytes, "whole", error));
}
