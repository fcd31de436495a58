/*
 * Pins down the JSON form of the profile by running documents through ToJson and FromJson and
 * comparing exact text, field values or the error thrown. Writing is strict about key order,
 * spacing and digits, while reading goes by key name, fills gaps with defaults and refuses values
 * of the wrong type or range. The later tests cover the colour, kept as text and converted on
 * access, and the record constructors that turn a moment into local date text. Tests share no
 * mutable state, so they can run in any order.
 */
#include "profile/json_save_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace Kestrel::Json {
namespace {

// Compared as raw text, so key order, the lack of spaces and number forms such as 0 rather than
// 0.0 all count. A new field or a changed default has to be entered here at its place in the
// written order.
constexpr const char* kDefaultJson =
    R"({"version":101,"mileage":0,"steerAngleSetting":0.5,"finalDriveRatioSetting":0.5,)"
    R"("suspensionSetting":0.5,"_bodyColor":"#AC0000","options":{"enableAntiAliasing":true,)"
    R"("enableShadows":true,"enableBGM":true,"enableSE":true,"sendToLeaderboards":true,"enableAT":true,)"
    R"("useMph":false,"subjectiveCamera":false,"hideEnv":false,"swap":false,"fog":true},"arcadeRecords":[],)"
    R"("runFor1MinutesRecords":[],"runFor3MinutesRecords":[],"runFor5MinutesRecords":[],"run5kmRecords":[],)"
    R"("run10kmRecords":[],"run30kmRecords":[]})";

TEST(JsonSaveData, NewDocumentWritesEveryDefaultInOrder) {
    EXPECT_EQ(JsonSaveData().ToJson(), kDefaultJson);
    EXPECT_EQ(JsonSaveData::FromJson(kDefaultJson), JsonSaveData());
}

TEST(JsonSaveData, FullDocumentRoundTripsExactly) {
    // The text is already in the writer's own form, which is what makes exact comparison possible:
    // 1e-07 has a two-digit exponent, quotes, backslashes and newlines are escaped, and the
    // Japanese text stays as plain UTF-8. The distances and times include the largest float,
    // 3.4028235e+38, and the smallest positive one, 1e-45.
    const std::string text =
        R"({"version":7,"mileage":123456.75,"steerAngleSetting":0.2,"finalDriveRatioSetting":0.7,)"
        R"("suspensionSetting":1e-07,"_bodyColor":"#12AB34","options":{"enableAntiAliasing":false,)"
        R"("enableShadows":true,"enableBGM":false,"enableSE":true,"sendToLeaderboards":false,"enableAT":false,)"
        R"("useMph":true,"subjectiveCamera":true,"hideEnv":true,"swap":true,"fog":false},)"
        R"("arcadeRecords":[{"distance":12345.6,"dateTime":"01/31/20 18:05:00"},)"
        R"({"distance":0.1,"dateTime":"2020/1/31 \"\\\n 午後"}],)"
        R"("runFor1MinutesRecords":[{"distance":3.4028235e+38,"dateTime":""}],)"
        R"("runFor3MinutesRecords":[],"runFor5MinutesRecords":[{"distance":0,"dateTime":"x"}],)"
        R"("run5kmRecords":[{"time":200.25,"dateTime":"a"},{"time":1e-45,"dateTime":"b"}],)"
        R"("run10kmRecords":[{"time":612.5,"dateTime":"c"}],"run30kmRecords":[{"time":1800,"dateTime":"d"}]})";
    const JsonSaveData d = JsonSaveData::FromJson(text);
    EXPECT_EQ(d.ToJson(), text);

    // The fields are checked as well, since a reader and writer that swapped two values in the
    // same way would still reproduce the text.
    EXPECT_EQ(d.version, 7);
    EXPECT_EQ(d.mileage, 123456.75);
    EXPECT_EQ(d.steerAngleSetting, 0.2f);
    EXPECT_EQ(d.suspensionSetting, 1e-7f);
    EXPECT_EQ(d._bodyColor, "#12AB34");
    EXPECT_FALSE(d.options.enableAntiAliasing);
    EXPECT_TRUE(d.options.subjectiveCamera);
    EXPECT_FALSE(d.options.fog);
    ASSERT_EQ(d.arcadeRecords.size(), 2u);
    EXPECT_EQ(d.arcadeRecords[1].distance, 0.1f);
    EXPECT_EQ(d.arcadeRecords[1].dateTime, "2020/1/31 \"\\\n 午後");
    EXPECT_EQ(d.runFor1MinutesRecords[0].distance, std::numeric_limits<float>::max());
    EXPECT_EQ(d.run5kmRecords[1].time, std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(d.run30kmRecords[0].time, 1800.0f);
}

// Readers parse numbers as double and narrow to float; every written float must survive that.
float ReadBack(float v) {
    // One float field stands in for the rest; the value takes the full path through text and back.
    JsonSaveData d;
    d.steerAngleSetting = v;
    return JsonSaveData::FromJson(d.ToJson()).steerAngleSetting;
}

TEST(JsonSaveData, FloatsUseShortestDigitsThatReadBackExactly) {
    JsonSaveData d;
    d.steerAngleSetting = 0.1f;
    // The nearest float to 1234.5678 is about 1234.567749, so the shortest digits that identify it
    // end in 77, not 78.
    d.finalDriveRatioSetting = 1234.5678f;
    d.suspensionSetting = 3.0f;
    // The mileage is a double and gets the shortest digits for a double; passing it through float
    // would print a long tail after 0.1.
    d.mileage = 0.1;
    const std::string text = d.ToJson();
    EXPECT_NE(text.find(R"("steerAngleSetting":0.1,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("finalDriveRatioSetting":1234.5677,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("suspensionSetting":3,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("mileage":0.1,)"), std::string::npos) << text;

    // The one float whose shortest digits narrow wrongly through double.
    EXPECT_EQ(ReadBack(7.038531e-26f), 7.038531e-26f);

    // Random bit patterns reach both signs, very small and very large exponents and denormals,
    // which evenly spread decimal values would hardly touch. The seed is fixed, so a failing value
    // comes up again.
    std::mt19937 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t bits = rng();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        // NaN and infinity are replaced when written, so they cannot read back unchanged; another
        // test covers them.
        if (!std::isfinite(v)) continue;
        const float back = ReadBack(v);
        // Comparing bytes instead of using == also catches a negative zero that comes back as
        // positive zero.
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v;
    }
}

TEST(JsonSaveData, NonFiniteNumbersAreStoredAsTheNearestFiniteValue) {
    // JSON cannot hold them; a NaN must not make the profile unreadable.
    JsonSaveData d;
    // NaN has no nearest number and becomes 0, while the infinities become the largest and lowest
    // float.
    d.mileage = std::numeric_limits<double>::quiet_NaN();
    d.steerAngleSetting = std::numeric_limits<float>::infinity();
    d.suspensionSetting = -std::numeric_limits<float>::infinity();
    const JsonSaveData back = JsonSaveData::FromJson(d.ToJson());
    EXPECT_EQ(back.mileage, 0.0);
    EXPECT_EQ(back.steerAngleSetting, std::numeric_limits<float>::max());
    EXPECT_EQ(back.suspensionSetting, std::numeric_limits<float>::lowest());
}

TEST(JsonSaveData, ReadingIsByNameWithDefaultsForMissingKeys) {
    EXPECT_EQ(JsonSaveData::FromJson("{}"), JsonSaveData());
    EXPECT_EQ(JsonSaveData::FromJson(" \t\n{ } \n"), JsonSaveData());

    // The keys are out of order, unknown ones appear at the top level and inside options, and each
    // record lacks one field. Numbers may be written as integers, fractions or with exponents:
    // 25E-2 reads as 0.25, and 101.0 is accepted for the integer version because it has no
    // fractional part.
    const JsonSaveData d = JsonSaveData::FromJson(
        R"({"run5kmRecords":[{"dateTime":"t"},{"time":1e0}],"unknown":{"a":[1,2]},"mileage":5,)"
        R"("options":{"fog":false,"extra":1},"steerAngleSetting":1,"finalDriveRatioSetting":1.0,)"
        R"("suspensionSetting":25E-2,"version":101.0})");
    EXPECT_EQ(d.mileage, 5.0);
    EXPECT_EQ(d.steerAngleSetting, 1.0f);
    EXPECT_EQ(d.finalDriveRatioSetting, 1.0f);
    EXPECT_EQ(d.suspensionSetting, 0.25f);
    EXPECT_EQ(d.version, 101);
    EXPECT_FALSE(d.options.fog);
    // A partial options object keeps the defaults of the options it leaves out.
    EXPECT_TRUE(d.options.enableAT);
    EXPECT_EQ(d._bodyColor, "#AC0000");
    ASSERT_EQ(d.run5kmRecords.size(), 2u);
    EXPECT_EQ(d.run5kmRecords[0].time, 0.0f);
    EXPECT_EQ(d.run5kmRecords[0].dateTime, "t");
    EXPECT_EQ(d.run5kmRecords[1].time, 1.0f);
    EXPECT_EQ(d.run5kmRecords[1].dateTime, "");

    // Nothing examines the version.
    EXPECT_EQ(JsonSaveData::FromJson(R"({"version":-2147483648})").version, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(JsonSaveData::FromJson(R"({"version":2147483647})").version, std::numeric_limits<int32_t>::max());
}

TEST(JsonSaveData, MalformedDocumentsAreRejected) {
    // Values are not converted between types: "1" is no number and 1 is no boolean. Range is
    // checked against the target field, so 1e39 fits a double but fails for a float, 1e400 fails
    // even for a double, and 2147483648 is one past the int32 maximum. The last three hold invalid
    // UTF-8: a byte that cannot occur, a lead byte with nothing after it, and an encoded
    // surrogate.
    const char* texts[] = {
        "", "   ", "[]", "null", "1", R"("text")", "{", R"({"mileage":1,})", "{} x", "{}{}",
        R"({"mileage":"x"})", R"({"mileage":null})", R"({"mileage":true})", R"({"mileage":1e400})",
        R"({"steerAngleSetting":1e39})", R"({"steerAngleSetting":[0.5]})", R"({"options":[]})",
        R"({"options":null})", R"({"options":{"fog":1}})", R"({"options":{"swap":"true"}})",
        R"({"_bodyColor":5})", R"({"version":2147483648})", R"({"version":-2147483649})",
        R"({"version":1.5})", R"({"version":"101"})", R"({"version":1e20})", R"({"arcadeRecords":{}})",
        R"({"arcadeRecords":[1]})", R"({"arcadeRecords":[null]})", R"({"arcadeRecords":[{"distance":"1"}]})",
        R"({"run5kmRecords":[{"time":null}]})", R"({"run5kmRecords":[{"time":1,"dateTime":3}]})",
        R"({"mileage":NaN})", R"({"mileage":01})", "{\"_bodyColor\":\"\xff\"}",
        "{\"_bodyColor\":\"\xc3\"}", "{\"arcadeRecords\":[{\"dateTime\":\"\xed\xa0\x80\"}]}",
    };
    for (const char* t : texts) EXPECT_THROW(JsonSaveData::FromJson(t), std::runtime_error) << t;
}

TEST(JsonSaveData, BodyColor) {
    JsonSaveData d;
    // 0xAC is 172, and six digits give an alpha of 1.
    EXPECT_EQ(d.bodyColor(), (Engine::Color{172 / 255.0f, 0, 0, 1}));

    // Channels are rounded: 0.5 * 255 = 127.5 becomes 128, or 80, and 0.25 * 255 = 63.75 becomes
    // 64, or 40. Cutting off the fraction would give 7F and 3F. The alpha of 0.3 is not stored, so
    // it reads back as 1.
    d.set_bodyColor({0.5f, 0.25f, 1.0f, 0.3f});
    EXPECT_EQ(d._bodyColor, "#8040FF");
    EXPECT_EQ(d.bodyColor(), (Engine::Color{128 / 255.0f, 64 / 255.0f, 1, 1}));

    d._bodyColor = "#12AB3480";  // eight digits parse, alpha included
    EXPECT_EQ(d.bodyColor().a, 128 / 255.0f);

    // Empty text, five digits, a missing # and letters that are not hex all give zero in the four
    // channels, alpha included, instead of an exception.
    for (const char* bad : {"", "#12AB3", "AC0000", "#XYZXYZ"}) {
        d._bodyColor = bad;
        EXPECT_EQ(d.bodyColor(), (Engine::Color{0, 0, 0, 0})) << bad;
        EXPECT_EQ(d._bodyColor, bad);  // reading leaves the text alone
    }
}

TEST(Records, DateTextIsTheGivenMomentInLocalForm) {
    // The local text depends on the time zone of the machine, so the expected text comes from
    // ToLocalText and not from a literal.
    const Engine::DateTime d = Engine::DateTime::FromCivil(2020, 1, 31, 18, 5, 0, Engine::DateTimeKind::Utc);
    const ArcadeRecord a(1500.5f, d);
    const RunForRecord f(2.0f, d);
    const RunDistanceRecord t(301.25f, d);
    EXPECT_EQ(a.distance, 1500.5f);
    EXPECT_EQ(f.distance, 2.0f);
    EXPECT_EQ(t.time, 301.25f);
    for (const std::string* text : {&a.dateTime, &f.dateTime, &t.dateTime}) EXPECT_EQ(*text, d.ToLocalText());

    // A record built without a date takes the current time. The clock may move on to a new text
    // between the calls, so the text from just before or just after is accepted.
    const Engine::DateTime before = Engine::DateTime::Now();
    const RunDistanceRecord now(12.0f);
    const Engine::DateTime after = Engine::DateTime::Now();
    EXPECT_TRUE(now.dateTime == before.ToLocalText() || now.dateTime == after.ToLocalText()) << now.dateTime;
}

}  // namespace
}  // namespace Kestrel::Json
