/*
 * Pins the exact text that Format gives for floats, doubles, integers and composite patterns, and
 * the rounding of RoundHalfEven and RoundToInt. Valid patterns are compared as whole strings, so
 * digit counts, exponents and padding are all fixed; malformed ones must throw
 * std::invalid_argument. The tests share no state and can run in any order.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace Kestrel::Engine {
namespace {

TEST(Format, DefaultFormOfFloatsHasSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Plain notation lasts while seven digits can hold the integer part: 1234567 stays as it is,
    // while 12345678 is rounded to 1.234568E+07. At the small end 0.0001 is still plain and
    // 0.00001 turns to 1E-05.
    const Case cases[] = {
        {1.5f, "1.5"},           {100.0f, "100"},           {0.1f, "0.1"},         {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"}, {-2.25f, "-2.25"},   {0.0f, "0"},           {-0.0f, "0"},
        {1.0f / 3.0f, "0.3333333"},    {0.0001f, "0.0001"}, {0.00001f, "1E-05"},   {123.456f, "123.456"},
        {16777216.0f, "1.677722E+07"}, {std::numeric_limits<float>::infinity(), "Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format("{0}", c.value), c.text) << c.text;
}

TEST(Format, DefaultFormOfDoublesHasFifteenSignificantDigits) {
    EXPECT_EQ(Format("{0}", 0.1), "0.1");
    EXPECT_EQ(Format("{0}", 1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(Format("{0}", 123456.75), "123456.75");
    // 1e15 needs sixteen digits and so gets an exponent; the fifteen nines below just fit.
    EXPECT_EQ(Format("{0}", 1e15), "1E+15");
    EXPECT_EQ(Format("{0}", 999999999999999.0), "999999999999999");
    // A float widened to double shows its binary value, as a double should.
    EXPECT_EQ(Format("{0}", static_cast<double>(0.1f)), "0.100000001490116");
}

TEST(Format, FixedDecimalsRoundTheBinaryValue) {
    EXPECT_EQ(Format("{0:f1}", 12.34f), "12.3");
    EXPECT_EQ(Format("{0:F2}", 2.0f), "2.00");
    EXPECT_EQ(Format("{0:f0}", 99.6f), "100");
    EXPECT_EQ(Format("{0:f3}", -1.0005), "-1.000");  // -1.000499999... in binary
    EXPECT_EQ(Format("{0:f1}", 0.15f), "0.2");        // 0.1500000059...
    EXPECT_EQ(Format("{0:f1}", 0.45f), "0.4");        // 0.4499999880...
    EXPECT_EQ(Format("{0:f1}", -0.01f), "0.0");       // no "-0.0"
    EXPECT_EQ(Format("{0:f9}", 1.0), "1.000000000");
    EXPECT_EQ(Format("{0:F}", 3.14159), "3.14");
    EXPECT_EQ(Format("{0:f2}", 7), "7.00");
}

TEST(Format, IntegersPadWithZerosAfterTheSign) {
    EXPECT_EQ(Format("{0:D2}", 5), "05");
    EXPECT_EQ(Format("{0:D3}", 7), "007");
    EXPECT_EQ(Format("{0:d3}", 1234), "1234");
    EXPECT_EQ(Format("{0:D3}", -7), "-007");
    EXPECT_EQ(Format("{0:D}", -12), "-12");
    EXPECT_EQ(Format("{0}", int64_t{9'000'000'000}), "9000000000");
    // The magnitude of the smallest int64_t does not fit in int64_t, so simply negating it to get
    // the digits would overflow.
    EXPECT_EQ(Format("{0:D2}", std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Format("{0}", 42u), "42");
}

TEST(Format, CompositePatterns) {
    EXPECT_EQ(Format("{0}:{1:D2}.{2:D3}", 3, 7, 45), "3:07.045");
    EXPECT_EQ(Format("MILEAGE: {0} km", 12), "MILEAGE: 12 km");
    EXPECT_EQ(Format("{1} {0} {1}", "a", std::string("b")), "b a b");
    // Doubled braces are literal. In the second group the outer pairs become "{" and "}", which
    // leaves {0} between them as a real placeholder.
    EXPECT_EQ(Format("{{0}} {{{0}}}", 1), "{0} {1}");
    EXPECT_EQ(Format("no placeholders"), "no placeholders");
    EXPECT_EQ(Format("[{0,4}] [{0,-4}]", 7), "[   7] [7   ]");
    EXPECT_EQ(Format("{0:f1}", "text"), "text");
}

TEST(Format, MalformedPatternsThrow) {
    // Each pattern gets one float argument, so {1} is out of range and D2, which integers accept,
    // is an error here; f10 is one past the f9 accepted above.
    const char* patterns[] = {"{", "}", "{0", "a}b", "{x}", "{}", "{-1}", "{1}", "{0:x2}", "{0:f10}",
                              "{0:D2}", "{0,}", "{0{1}}", "{ 0}"};
    for (const char* p : patterns) EXPECT_THROW(Format(p, 1.5f), std::invalid_argument) << p;
    try {
        Format("{3}", 1);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("index 3"), std::string::npos) << e.what();
    }
}

TEST(RoundHalfEven, HalvesGoToEven) {
    struct Case {
        float value;
        int expected;
    };
    // 2.4999998f and 2.5000002f are the floats next to 2.5 on either side, so only an exact half
    // may go to even.
    const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2},
                          {2.4999998f, 2}, {2.5000002f, 3}, {-0.4f, 0}, {7.0f, 7}, {-1.6f, -2}};
    for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(-5.5f), -6.0f);
    EXPECT_EQ(RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    // Out-of-range values saturate, since a bare cast of such a float to int is undefined
    // behaviour.
    EXPECT_EQ(RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundToInt(-1e20f), std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace Kestrel::Engine
