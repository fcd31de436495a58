// Rich-text markup, the plain form, line breaks and the typeface's figures.
#include <gtest/gtest.h>

#include "platform/ui/font_cache.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text_layout.h"

namespace Kestrel::Engine {
namespace {

// The field order matters, as the cases fill it by position. A size of 0 means that no size tag
// applies to the run.
struct Expected {
    std::string text;
    bool bold = false;
    float size = 0;
    std::string color;  // "" for none, else r,g,b,a as 0..255 integers
};

std::string ColorText(const RichRun& r) {
    if (!r.hasColor) return "";
    // Rounds to the nearest integer: a channel stored as 124 / 255 may come back as 123.99999,
    // which a bare cast would cut to 123.
    auto c = [](float v) { return std::to_string(static_cast<int>(v * 255 + 0.5f)); };
    return c(r.color.r) + "," + c(r.color.g) + "," + c(r.color.b) + "," + c(r.color.a);
}

TEST(RichTextTest, MarkupNestsAndAnythingUnknownOrUnmatchedStaysAsText) {
    // Neighbouring text of equal style forms one run, so nested bold gives a single "abc", and an
    // empty pair gives none. Each closing tag ends its own kind, even when tags overlap: after
    // "</b>" the "z" keeps its colour. Six colour digits mean alpha 255, and eight carry it last,
    // so 80 is 128.
    const struct {
        std::string source;
        std::vector<Expected> runs;
        std::string plain;
    } cases[] = {
        {"plain", {{"plain"}}, "plain"},
        {"<b>bold</b> not", {{"bold", true}, {" not"}}, "bold not"},
        {"<color=#007CFF>Steering</color>: Tilting", {{"Steering", false, 0, "0,124,255,255"}, {": Tilting"}}, "Steering: Tilting"},
        {"<b><size=88><color=#FF0077FF>Controls</color></size></b>", {{"Controls", true, 88, "255,0,119,255"}}, "Controls"},
        {"<color=#11223380>half</color>", {{"half", false, 0, "17,34,51,128"}}, "half"},
        {"<b>a<b>b</b>c</b>", {{"abc", true}}, "abc"},
        {"<i>x</i>", {{"<i>x</i>"}}, "<i>x</i>"},
        {"<b>open", {{"<b>open"}}, "<b>open"},
        {"close</b>", {{"close</b>"}}, "close</b>"},
        {"<size=abc>x</size>", {{"<size=abc>x</size>"}}, "<size=abc>x</size>"},
        {"<color=red>x</color>", {{"<color=red>x</color>"}}, "<color=red>x</color>"},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>"}}, "<color=#12345>x</color>"},
        {"1 < 2 > 0", {{"1 < 2 > 0"}}, "1 < 2 > 0"},
        {"<b>x<color=#FF0000>y</b>z</color>", {{"x", true}, {"y", true, 0, "255,0,0,255"}, {"z", false, 0, "255,0,0,255"}}, "xyz"},
        {"<b>1st</b>\r\n<b></b>", {{"1st", true}, {"\r\n"}}, "1st\r\n"},
    };
    for (const auto& c : cases) {
        const std::vector<RichRun> runs = ParseRichText(c.source);
        // ASSERT, because the loop indexes the expected runs by the parsed count and would read
        // past their end if the counts differed.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.source;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.source;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.source;
            EXPECT_EQ(runs[i].size, c.runs[i].size) << c.source;
            EXPECT_EQ(ColorText(runs[i]), c.runs[i].color) << c.source;
        }
        // The plain form must agree with the runs: malformed tags stay in both, and recognised
        // ones vanish from both.
        EXPECT_EQ(StripRichText(c.source), c.plain) << c.source;
    }
    EXPECT_EQ(ParseRichText("<b>x</b>", false).front().text, "<b>x</b>") << "markup off shows tags as written";
}

// Each test loads the typeface into its own cache and skips with the loader's message where that
// fails.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!fonts.Load(error)) GTEST_SKIP() << error;
    }
    // Parses markup like the real callers do, then lays it out. Cases that look only at explicit
    // line breaks leave the width at 0.
    TextLayout Lay(const std::string& text, float width = 0, float size = 32) {
        TextStyle st;
        st.fontSize = size;
        st.width = width;
        return LayoutText(fonts, ParseRichText(text), st);
    }
    FontCache fonts;
};

TEST_F(FontTest, FiguresAreTabularSoReadoutsDoNotJitter) {
    for (float size : {12.0f, 32.0f, 88.0f})
        for (bool bold : {false, true}) {
            TextStyle st;
            st.fontSize = size;
            st.bold = bold;
            // Figures differ in their natural widths, 1 being narrow and 8 wide. Equal line widths
            // for 111, 888 and 470 mean that they all advance alike, in both weights and at each
            // size.
            const float w111 = LayoutText(fonts, ParseRichText("111 km/h"), st).width;
            EXPECT_FLOAT_EQ(w111, LayoutText(fonts, ParseRichText("888 km/h"), st).width) << size << " px, bold " << bold;
            EXPECT_FLOAT_EQ(w111, LayoutText(fonts, ParseRichText("470 km/h"), st).width) << size << " px, bold " << bold;
        }
}

TEST_F(FontTest, LinesBreakOnLfCrLfAndLoneCrAndWrapAtSpaces) {
    const float line = Lay("x").height;
    EXPECT_EQ(Lay("a\nb").lines, 2);
    // CR LF counts as one break, so the text has a, b and an empty third line. Counted separately,
    // the four break characters would give five lines.
    EXPECT_EQ(Lay("a\r\nb\r\n").lines, 3) << "a trailing CR LF leaves an empty last line, as an editor shows it";
    EXPECT_EQ(Lay("a\rb").lines, 2);
    EXPECT_EQ(Lay("a\n\nb").lines, 3) << "an empty line keeps its height";
    EXPECT_NEAR(Lay("a\n\nb").height, 3 * line, 2);
    TextStyle spaced;
    spaced.fontSize = 32;
    spaced.lineSpacing = 1.5f;
    // Spacing stretches the step from one line to the next but not the last line's height: 1.5 + 1
    // = 2.5 line heights.
    EXPECT_NEAR(LayoutText(fonts, ParseRichText("a\nb"), spaced).height, 2.5f * line, 2) << "line spacing parts the lines";
    const TextLayout wrapped = Lay("Move forward farther away with the arcade-style rule", 300);
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(wrapped.width, 300);
    // There is no space to wrap at here, so the break has to fall inside the word.
    EXPECT_EQ(Lay("Supercalifragilistic", 60).lines > 1, true) << "a word wider than the line breaks between letters";
}

TEST_F(FontTest, LinesAlignLeftCentreAndRightInTheirWidth) {
    for (HorizontalAlign a : {HorizontalAlign::Left, HorizontalAlign::Center, HorizontalAlign::Right}) {
        TextStyle st;
        st.width = 400;
        st.align = a;
        // The two lines differ in length, so each has to be aligned by its own width and not by
        // that of the whole block.
        const TextLayout l = LayoutText(fonts, ParseRichText("Menu\nMain Menu"), st);
        // Starting beyond any real coordinate lets the first glyph of a line replace both limits.
        float left[2] = {1e9f, 1e9f}, right[2] = {-1e9f, -1e9f};
        for (const LaidGlyph& g : l.glyphs) {
            // The glyph's top edge tells the lines apart: above 30 units it belongs to the first,
            // below to the second.
            const int line = g.y > 30 ? 1 : 0;
            left[line] = std::min(left[line], g.x);
            right[line] = std::max(right[line], g.x + g.w);
        }
        for (int line = 0; line < 2; ++line) {
            // Slack is the empty space on either side within the 400 units. The tolerance of 4
            // leaves room for the blank margin that glyphs carry beside their ink.
            const float slackLeft = left[line], slackRight = 400 - right[line];
            if (a == HorizontalAlign::Left) {
                EXPECT_LT(slackLeft, 4) << line;
            } else if (a == HorizontalAlign::Right) {
                EXPECT_LT(slackRight, 4) << line;
            } else {
                EXPECT_NEAR(slackLeft, slackRight, 4) << line;
            }
        }
    }
}

TEST_F(FontTest, GlyphsAreRasterisedAtTheSizeAskedIntoTheAtlas) {
    // The reference to the small glyph is still read after the second GetGlyph, so the cache must
    // keep earlier glyphs in place when it adds one.
    const Glyph& small = fonts.GetGlyph(FontStyle::Regular, 12, U'H');
    const Glyph& big = fonts.GetGlyph(FontStyle::Bold, 88, U'H');
    // 0.73 * 12 is about 8.8 and 0.73 * 88 about 64.2. A small bitmap scaled up would not be a
    // different glyph per size, so both sizes are measured.
    EXPECT_NEAR(small.height, 9, 1) << "cap height of DejaVu is about 0.73 em";
    EXPECT_NEAR(big.height, 64, 2);
    EXPECT_GT(big.width, small.width * 5);
    // Coverage is in the atlas: the middle of the bold H's left stem is solid.
    const UiTexture& atlas = *fonts.atlas().texture();
    // Glyphs carry their place in the atlas. Six pixels in from the left edge falls within the 88
    // px stem, and half the height keeps clear of its ends.
    const int x = big.atlasX + 6, y = big.atlasY + big.height / 2;
    // The atlas holds one coverage byte per pixel, so the index has no channel factor.
    EXPECT_GT(atlas.pixels()[static_cast<std::size_t>(y) * atlas.width() + x], 200);
}

}  // namespace
}  // namespace Kestrel::Engine
