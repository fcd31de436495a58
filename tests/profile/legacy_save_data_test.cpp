/*
 * Reads profiles in the older binary format and converts them to the JSON document, comparing
 * values bit for bit with JSON sidecar files that describe the fixtures. The two stages refuse
 * different things: ReadLegacySaveData throws on streams that are damaged or of another kind,
 * while ToJsonSaveData throws when a list, a record or the options are null. Damaged inputs are
 * made in memory by patching bytes of a good fixture, so the patterns and offsets used depend on
 * that fixture's exact layout.
 */
#include "profile/legacy_save_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string FixturePath(const std::string& name) { return std::string(KESTREL_FIXTURES_DIR) + "/legacy/" + name; }

Bytes Load(const std::string& name) {
    // Binary mode keeps line-ending translation from changing the bytes. A file that cannot be
    // opened is recorded as a failure, but the test goes on with an empty vector.
    std::ifstream file(FixturePath(name), std::ios::binary);
    EXPECT_TRUE(file) << name;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

nlohmann::json Sidecar(const std::string& name) {
    std::ifstream file(FixturePath(name + ".json"));
    // A missing or malformed sidecar throws here, which ends the test that asked for it.
    return nlohmann::json::parse(file);
}

// Sidecars hold raw bit patterns as hex strings, which avoids rounding through decimal text. The
// unsigned parse also accepts 64-bit patterns whose top bit is set, where a signed parse would
// throw.
std::uint64_t Hex(const nlohmann::json& j) { return std::stoull(j.get<std::string>(), nullptr, 16); }

// The date text the conversion must give for a stored date-time.
std::string DateText(const nlohmann::json& dateTime) {
    // The cast carries the 64 bits over unchanged, so a pattern with the top bit set becomes a
    // negative number.
    return Engine::DateTime::FromBinary(static_cast<std::int64_t>(Hex(dateTime["nrbfInt64"]))).ToLocalText();
}

// Each converted list equals its sidecar list entry by entry: value bits and date text.
template <class Record>
void ExpectList(const std::vector<Record>& converted, const nlohmann::json& expected, const char* valueKey) {
    const auto& records = expected["records"];
    // A failed ASSERT leaves this helper, not the calling test; here it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(converted.size(), records.size());
    for (std::size_t i = 0; i < converted.size(); ++i) {
        SCOPED_TRACE(i);
        float value;
        // Picks the member at compile time: record types with a time use it, the others use
        // distance. The valueKey passed in has to match, as it is joined with "Bits" to form a key
        // such as timeBits.
        if constexpr (requires { converted[i].time; }) value = converted[i].time;
        else value = converted[i].distance;
        // Comparing bits tells 0 from -0 and would notice a difference in the last place.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), Hex(records[i][std::string(valueKey) + "Bits"]));
        EXPECT_EQ(converted[i].dateTime, DateText(records[i]["dateTime"]));
    }
}

void ExpectOptions(const Options& o, const nlohmann::json& j) {
    // Fields are paired by name one at a time, so a new option goes unchecked until it gets a line
    // here. A sidecar value that is not a boolean throws.
    EXPECT_EQ(o.enableAntiAliasing, j["enableAntiAliasing"].get<bool>());
    EXPECT_EQ(o.enableShadows, j["enableShadows"].get<bool>());
    EXPECT_EQ(o.enableBGM, j["enableBGM"].get<bool>());
    EXPECT_EQ(o.enableSE, j["enableSE"].get<bool>());
    EXPECT_EQ(o.sendToLeaderboards, j["sendToLeaderboards"].get<bool>());
    EXPECT_EQ(o.enableAT, j["enableAT"].get<bool>());
    EXPECT_EQ(o.useMph, j["useMph"].get<bool>());
    EXPECT_EQ(o.subjectiveCamera, j["subjectiveCamera"].get<bool>());
    EXPECT_EQ(o.hideEnv, j["hideEnv"].get<bool>());
    EXPECT_EQ(o.swap, j["swap"].get<bool>());
    EXPECT_EQ(o.fog, j["fog"].get<bool>());
}

TEST(LegacySaveData, FixturesConvertExactlyAsTheirSidecarsSay) {
    struct Case {
        const char* name;
        const char* bodyColor;  // as stored after conversion
    };
    // The expected colours are listed here because the sidecar holds the text before conversion,
    // and conversion may write a different one.
    for (const Case& c : {Case{"full", "#12AB34"}, Case{"six_arcade", "#FFFFFF"}, Case{"bad_colour", "#000000"},
                          Case{"empty_lists", "#000000"}}) {
        SCOPED_TRACE(c.name);
        const nlohmann::json data = Sidecar(c.name)["data"];
        const SaveData legacy = ReadLegacySaveData(Load(std::string(c.name) + ".nrbf"));
        EXPECT_EQ(legacy.version, data["version"].get<int>());
        EXPECT_EQ(legacy._bodyColor, data["_bodyColor"].get<std::string>());

        const Json::JsonSaveData doc = ToJsonSaveData(legacy);
        // The document gets the current version number, whatever version the old profile carried.
        EXPECT_EQ(doc.version, Json::JsonSaveData::Version);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(doc.mileage), Hex(data["mileageBits"]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.steerAngleSetting), Hex(data["steerAngleSettingBits"]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.finalDriveRatioSetting), Hex(data["finalDriveRatioSettingBits"]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(doc.suspensionSetting), Hex(data["suspensionSettingBits"]));
        EXPECT_EQ(doc._bodyColor, c.bodyColor);
        ExpectOptions(doc.options, data["options"]);
        ExpectList(doc.arcadeRecords, data["arcadeRecords"], "distance");
        ExpectList(doc.runFor1MinutesRecords, data["runFor1MinutesRecords"], "distance");
        ExpectList(doc.runFor3MinutesRecords, data["runFor3MinutesRecords"], "distance");
        ExpectList(doc.runFor5MinutesRecords, data["runFor5MinutesRecords"], "distance");
        ExpectList(doc.run5kmRecords, data["run5kmRecords"], "time");
        ExpectList(doc.run10kmRecords, data["run10kmRecords"], "time");
        ExpectList(doc.run30kmRecords, data["run30kmRecords"], "time");
    }
}

TEST(LegacySaveData, KeepsStoredOrderAndDateKinds) {
    const SaveData six = ReadLegacySaveData(Load("six_arcade.nrbf"));
    ASSERT_TRUE(six.arcadeRecords());
    std::vector<float> distances;
    for (const auto& r : *six.arcadeRecords()) distances.push_back(r->distance());
    // The distances are in neither rising nor falling order, so sorting during the read would
    // show. All six must also survive conversion.
    EXPECT_EQ(distances, (std::vector<float>{1500, 3000, 2000, 2500, 1000, 4000}));
    EXPECT_EQ(ToJsonSaveData(six).arcadeRecords.size(), 6u);

    // 2020-01-31 18:05:00 local, 2021-06-15 09:30:15.1234567 UTC, 2019-12-25 unspecified.
    const SaveData full = ReadLegacySaveData(Load("full.nrbf"));
    const auto& arcade = *full.arcadeRecords();
    ASSERT_EQ(arcade.size(), 3u);
    EXPECT_EQ(arcade[0]->dateTime(), Engine::DateTime::FromCivil(2020, 1, 31, 18, 5, 0, Engine::DateTimeKind::Local));
    EXPECT_EQ(arcade[1]->dateTime().kind, Engine::DateTimeKind::Utc);
    // A tick is 100 nanoseconds, so the last seven digits, 1234567, are the fraction of the
    // second. They show that reading does not round to whole seconds or milliseconds.
    EXPECT_EQ(arcade[1]->dateTime().ticks, 637593462151234567);
    EXPECT_EQ(arcade[2]->dateTime().kind, Engine::DateTimeKind::Unspecified);
    EXPECT_EQ(ToJsonSaveData(full).arcadeRecords[0].dateTime, arcade[0]->dateTime().ToLocalText());
}

TEST(LegacySaveData, EmptyListsWithSpareCapacityConvertEmpty) {
    const SaveData legacy = ReadLegacySaveData(Load("empty_lists.nrbf"));
    // The list has to be present and empty; a null list would fail here.
    ASSERT_TRUE(legacy.run30kmRecords());
    EXPECT_TRUE(legacy.run30kmRecords()->empty());
    EXPECT_TRUE(ToJsonSaveData(legacy).run30kmRecords.empty());
}

TEST(LegacySaveData, NullListReadsButDoesNotConvert) {
    const SaveData legacy = ReadLegacySaveData(Load("null_list.nrbf"));
    // Null is kept apart from empty, and the other lists still read normally. Conversion then
    // refuses the whole profile and does not treat the null list as empty.
    EXPECT_FALSE(legacy.run10kmRecords().has_value());
    ASSERT_TRUE(legacy.arcadeRecords());
    EXPECT_EQ(legacy.arcadeRecords()->size(), 1u);
    EXPECT_THROW(ToJsonSaveData(legacy), std::runtime_error);
}

TEST(LegacySaveData, RejectsStreamsThatAreNotALegacyProfile) {
    for (const char* name : {"other_root.nrbf", "truncated.nrbf", "garbage.bin"}) {
        EXPECT_THROW(ReadLegacySaveData(Load(name)), std::runtime_error) << name;
    }
    // No bytes at all must give the same kind of error as a damaged stream.
    EXPECT_THROW(ReadLegacySaveData({}), std::runtime_error);
}

// six_arcade.nrbf with `length` bytes replaced, `offset` bytes into a pattern the fixture holds once.
Bytes Patched(const std::string& pattern, std::size_t offset, const Bytes& with, std::size_t length) {
    Bytes bytes = Load("six_arcade.nrbf");
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    // The pattern must occur exactly once, or the patch could land in another structure and the
    // test would fail, or pass, for the wrong reason.
    EXPECT_NE(at, bytes.end()) << pattern;
    EXPECT_EQ(std::search(at + 1, bytes.end(), pattern.begin(), pattern.end()), bytes.end()) << pattern;
    if (at == bytes.end()) return bytes;
    // An offset equal to the pattern's length points at the byte just after it, which is how
    // fields behind a known string are reached.
    const auto from = at + static_cast<std::ptrdiff_t>(offset);
    // Erasing and then inserting lets the replacement differ in length from what it replaces. The
    // insert uses the iterator returned by erase, since erasing invalidates the old ones from that
    // point on.
    const auto to = bytes.erase(from, from + static_cast<std::ptrdiff_t>(length));
    bytes.insert(to, with.begin(), with.end());
    return bytes;
}

TEST(LegacySaveData, RefusesDamagedProfiles) {
    // The arcade list's member types end with its item array's element type and library id; two
    // int32 type codes and the item reference follow, then _size.
    const std::string arcadeList("\x16Kestrel.ArcadeRecord[]", 23);
    // Skips the 23 pattern bytes, the 4-byte library id, two one-byte type codes and a 5-byte
    // reference (a record type byte and a 4-byte id), so _size starts 34 bytes after the pattern's
    // start.
    const std::size_t sizeAt = 23 + 4 + 2 + 5;
    // The arcade record class: name, member count, first member name.
    const std::string recordClass("\x14Kestrel.ArcadeRecord\x02\x00\x00\x00\x19", 26);
    // The root's last two member types and its additional type infos: int32, double, three floats.
    const std::string rootTypes("\x03\x03\x08\x06\x0b\x0b\x0b", 7);
    // The root's options reference follows its colour string.
    const std::string color("\x07#FFFFFF", 8);

    struct ReadCase {
        const char* what;
        Bytes bytes;
        const char* message;  // part of the error text, so that a case fails for its own reason
    };
    // The item array has 8 slots for 6 records, so a count of 9 is one too many, and four FF bytes
    // are -1 as an int32. The two renames overwrite the last letter of a name, giving mileagX and
    // Kestrel.ArcadeRecorX; the length stays the same, so the length prefix still fits and the
    // name check is what fails.
    const ReadCase readFailures[] = {
        {"_size beyond the items", Patched(arcadeList, sizeAt, {9, 0, 0, 0}, 4), "counts 9 of 8"},
        {"negative _size", Patched(arcadeList, sizeAt, {0xFF, 0xFF, 0xFF, 0xFF}, 4), "counts -1 of 8"},
        {"mileage stored as int64", Patched(rootTypes, 3, {9}, 1), "mileage of Kestrel.SaveData has the wrong type"},
        {"member renamed", Patched("\x07mileage", 7, {'X'}, 1), "no member mileage"},
        {"record of another class", Patched(recordClass, 20, {'X'}, 1), "other than Kestrel.ArcadeRecord"},
    };
    for (const ReadCase& c : readFailures) {
        // Catching by hand gives access to the message, which EXPECT_THROW would not. An exception
        // that is not a runtime_error passes the catch and fails the test.
        try {
            ReadLegacySaveData(c.bytes);
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }

    // _size 7 of 8 reaches into the null run: a null record, which only the conversion refuses.
    const SaveData nullRecord = ReadLegacySaveData(Patched(arcadeList, sizeAt, {7, 0, 0, 0}, 4));
    ASSERT_TRUE(nullRecord.arcadeRecords());
    ASSERT_EQ(nullRecord.arcadeRecords()->size(), 7u);
    // Indexes 0 to 5 hold the six records, so index 6 is the first empty slot.
    EXPECT_FALSE((*nullRecord.arcadeRecords())[6].has_value());
    EXPECT_THROW(ToJsonSaveData(nullRecord), std::runtime_error);

    // _size 2 of 6: the records past it are spare capacity.
    const SaveData shorter = ReadLegacySaveData(Patched(arcadeList, sizeAt, {2, 0, 0, 0}, 4));
    // The count decides what is converted, even though four more complete records follow in the
    // array.
    EXPECT_EQ(ToJsonSaveData(shorter).arcadeRecords.size(), 2u);

    // Null options read, then refuse to convert.
    const SaveData noOptions = ReadLegacySaveData(Patched(color, 8, {10}, 5));
    EXPECT_FALSE(noOptions.options.has_value());
    EXPECT_THROW(ToJsonSaveData(noOptions), std::runtime_error);
}

TEST(LegacySaveData, BodyColorParsesLikeTheCurrentDocument) {
    // Both classes parse the same text, with good, eight-digit and malformed colours. The test
    // shows that they agree, not what the colour should be, so a change to one parser has to be
    // made in the other too.
    SaveData s;
    for (const char* text : {"#12AB34", "#12ab3480", "not-a-colour", "", "#12AB3"}) {
        s._bodyColor = text;
        Json::JsonSaveData d;
        d._bodyColor = text;
        EXPECT_EQ(s.bodyColor(), d.bodyColor()) << text;
    }
}

}  // namespace
}  // namespace Kestrel
