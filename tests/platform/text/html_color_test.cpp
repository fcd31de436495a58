/*
 * Checks the conversion between HTML colour text and Color in both directions: strict parsing of
 * "#" forms, and writing with clamping and rounding. Parsing reports failure through its return
 * value and must then leave the output colour as it was.
 */
#include "platform/text/html_color.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace Kestrel::Engine {
namespace {

TEST(HtmlColor, ParsesTheFourHexForms) {
    struct Case {
        const char* text;
        int r, g, b, a;  // in 0..255
    };
    // In the short forms each digit is doubled: "#F0A" reads as FF, 00, AA. Without alpha digits
    // the alpha is 255.
    const Case cases[] = {
        {"#AC0000", 0xAC, 0, 0, 255},     {"#ac00ff", 0xAC, 0, 0xFF, 255}, {"#12AB3480", 0x12, 0xAB, 0x34, 0x80},
        {"#F0A", 0xFF, 0x00, 0xAA, 255},  {"#f0a8", 0xFF, 0x00, 0xAA, 0x88}, {"#000000", 0, 0, 0, 255},
    };
    for (const Case& c : cases) {
        Color out{9, 9, 9, 9};
        ASSERT_TRUE(TryParseHtmlColor(c.text, out)) << c.text;
        EXPECT_EQ(out, (Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f})) << c.text;
    }
}

TEST(HtmlColor, RejectsEverythingElseAndLeavesTheColour) {
    // Some of these have a wrong digit count (five, seven, nine), others a valid length with a bad
    // character; "#+12" would get past a strtol-style parser, which accepts a sign.
    const char* texts[] = {"", "#", "AC0000", "#AC000", "#AC00000", "#AC0000FF0", "#GG0000", "#AC 000",
                           " #AC0000", "#AC0000 ", "red", "#+12", "##AC0000"};
    for (const char* t : texts) {
        Color out{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_FALSE(TryParseHtmlColor(t, out)) << t;
        EXPECT_EQ(out, (Color{0.1f, 0.2f, 0.3f, 0.4f})) << t;
    }
}

TEST(HtmlColor, WritesClampedRoundedUpperCaseRGB) {
    EXPECT_EQ(ToHtmlStringRGB({0.5f, 0.25f, 1.0f, 0.3f}), "#8040FF");  // 127.5 -> 128, 63.75 -> 64
    EXPECT_EQ(ToHtmlStringRGB({-1.0f, 2.0f, 0.0f, 1.0f}), "#00FF00");
    EXPECT_EQ(ToHtmlStringRGB({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f}), "#000000");
    EXPECT_EQ(ToHtmlStringRGB({10 / 255.0f, 171 / 255.0f, 1 / 255.0f, 0.0f}), "#0AAB01");
    // Every byte survives text -> colour -> text.
    for (int v = 0; v < 256; ++v) {
        Color c;
        char text[8];
        // Red and green each run through all 256 values, in opposite directions; v = 3 gives
        // "#03FC01".
        std::snprintf(text, sizeof text, "#%02X%02X%02X", v, 255 - v, v / 2);
        ASSERT_TRUE(TryParseHtmlColor(text, c));
        EXPECT_EQ(ToHtmlStringRGB(c), text);
    }
}

TEST(HtmlColor, RichTextColoursCarryAlphaAndNoHash) {
    EXPECT_EQ(HexRGBA({0.5f, 0.25f, 1.0f, 0.3f}), "8040FF4D");  // 76.5 -> 77
    EXPECT_EQ(HexRGBA({1, 0, 0.4666667f, 1}), "FF0077FF");
    EXPECT_EQ(HexRGBA({-1, 2, std::numeric_limits<float>::quiet_NaN(), 0}), "00FF0000");
}

}  // namespace
}  // namespace Kestrel::Engine
