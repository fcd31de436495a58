/*
 * Checks how a result enters the saved best lists: its place in the order, the limit of five, and
 * that nothing else in the save data changes. Record types differ by mode, so View and Make
 * translate them to and from plain Entry values, and ListOf and Fill choose the list for a mode;
 * one table of cases can then serve them all. Each case starts from data with a marker in every
 * list, fills the list under test, adds the result and compares. The remaining tests cover modes
 * that keep no list and the conversion between modes and their names.
 */
#include "profile/json_save_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Kestrel::Json {
namespace {

// One list entry seen through its key and its date text. Old entries carry one-letter labels (or
// "marker") as their date text; the new one's real date text is shown as "new".
struct Entry {
    // The value the list is ranked by: the time for records that have one, otherwise the distance.
    float key;
    std::string label;
    // Compares keys with ==, so two NaN entries are unequal here; Same handles that case.
    bool operator==(const Entry&) const = default;
};

template <typename Record>
std::vector<Entry> View(const std::vector<Record>& list) {
    std::vector<Entry> out;
    for (const Record& r : list) {
        float key;
        // Decided at compile time for each record type, so the branch naming a member the type
        // lacks is never compiled.
        if constexpr (requires { r.time; }) key = r.time;
        else key = r.distance;
        // The real date text varies from run to run; showing it as "new" lets the table state the
        // expected list exactly.
        const bool old = r.dateTime.size() == 1 || r.dateTime == "marker";
        out.push_back({key, old ? r.dateTime : "new"});
    }
    return out;
}

template <typename Record>
std::vector<Record> Make(const std::vector<Entry>& entries) {
    std::vector<Record> out;
    for (const Entry& e : entries) {
        // Fields other than the key and the date text keep their defaults, and View doesn't show
        // them.
        Record r;
        if constexpr (requires { r.time; }) r.time = e.key;
        else r.distance = e.key;
        r.dateTime = e.label;
        out.push_back(r);
    }
    return out;
}

// The list a mode's results go to, as entries, with every other list checked to be untouched.
std::vector<Entry> ListOf(const JsonSaveData& d, GameMode mode) {
    switch (mode) {
        case GameMode::Arcade: return View(d.arcadeRecords);
        case GameMode::RunFor1Minutes: return View(d.runFor1MinutesRecords);
        case GameMode::RunFor3Minutes: return View(d.runFor3MinutesRecords);
        case GameMode::RunFor5Minutes: return View(d.runFor5MinutesRecords);
        case GameMode::Run5km: return View(d.run5kmRecords);
        case GameMode::Run10km: return View(d.run10kmRecords);
        case GameMode::Run30km: return View(d.run30kmRecords);
        default: return {};
    }
}

// Replaces the whole list rather than adding to it, so empty entries clear it. The test relies on
// that to take a list out of the comparison.
void Fill(JsonSaveData& d, GameMode mode, const std::vector<Entry>& entries) {
    switch (mode) {
        case GameMode::Arcade: d.arcadeRecords = Make<ArcadeRecord>(entries); break;
        case GameMode::RunFor1Minutes: d.runFor1MinutesRecords = Make<RunForRecord>(entries); break;
        case GameMode::RunFor3Minutes: d.runFor3MinutesRecords = Make<RunForRecord>(entries); break;
        case GameMode::RunFor5Minutes: d.runFor5MinutesRecords = Make<RunForRecord>(entries); break;
        case GameMode::Run5km: d.run5kmRecords = Make<RunDistanceRecord>(entries); break;
        case GameMode::Run10km: d.run10kmRecords = Make<RunDistanceRecord>(entries); break;
        case GameMode::Run30km: d.run30kmRecords = Make<RunDistanceRecord>(entries); break;
        // A mode without a list leaves the data as it was, matching the empty result of ListOf.
        default: break;
    }
}

// Every other list holds one marker entry so that a result landing in the wrong list shows.
JsonSaveData WithMarkers() {
    JsonSaveData d;
    for (GameMode m : {GameMode::Arcade, GameMode::RunFor1Minutes, GameMode::RunFor3Minutes, GameMode::RunFor5Minutes,
                       GameMode::Run5km, GameMode::Run10km, GameMode::Run30km})
        Fill(d, m, {{1.0f, "marker"}});
    return d;
}

struct Case {
    const char* name;
    GameMode mode;
    std::vector<Entry> before;
    // A distance for the arcade and timed modes, where more is better, and a time for the distance
    // modes, where less is better.
    float value;
    std::vector<Entry> after;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Equal keys with different labels, so the order among ties can be seen.
const std::vector<Entry> kFive2000 = {{2000, "a"}, {2000, "b"}, {2000, "c"}, {2000, "d"}, {2000, "e"}};

// A new result goes behind equal ones, and the cut to five comes after sorting. A second 2000
// after kFive2000 would be sixth and drops out, while 2001 goes first and pushes out "e". Six
// stored entries plus 50 make seven, of which "f" and the new one go. In the unsorted list, 100
// lands behind "b", and "a" stays ahead of "c" at 300.
const Case kCases[] = {
    {"worse than the fifth is cut off", GameMode::Arcade, kFive2000, 1000, kFive2000},
    {"equal to the fifth ranks behind it", GameMode::Arcade, kFive2000, 2000, kFive2000},
    {"better than all goes first", GameMode::Arcade, kFive2000, 2001,
     {{2001, "new"}, {2000, "a"}, {2000, "b"}, {2000, "c"}, {2000, "d"}}},
    {"equal ranks behind equals", GameMode::RunFor1Minutes, {{300, "a"}, {200, "b"}}, 300,
     {{300, "a"}, {300, "new"}, {200, "b"}}},
    {"timed modes sort descending", GameMode::RunFor3Minutes, {{300, "a"}, {100, "b"}}, 200,
     {{300, "a"}, {200, "new"}, {100, "b"}}},
    {"first result", GameMode::RunFor5Minutes, {}, 42.5f, {{42.5f, "new"}}},
    {"first time", GameMode::Run5km, {}, 321.5f, {{321.5f, "new"}}},
    {"distance modes sort ascending", GameMode::Run5km, {{200, "a"}, {300, "b"}}, 250,
     {{200, "a"}, {250, "new"}, {300, "b"}}},
    {"faster than all goes first", GameMode::Run10km, {{600, "a"}, {700, "b"}}, 599,
     {{599, "new"}, {600, "a"}, {700, "b"}}},
    {"equal time ranks behind", GameMode::Run30km, {{1800, "a"}}, 1800, {{1800, "a"}, {1800, "new"}}},
    {"six stored entries are cut to five", GameMode::Arcade,
     {{600, "a"}, {500, "b"}, {400, "c"}, {300, "d"}, {200, "e"}, {100, "f"}}, 50,
     {{600, "a"}, {500, "b"}, {400, "c"}, {300, "d"}, {200, "e"}}},
    {"an unsorted stored list is sorted stably", GameMode::Run5km,
     {{300, "a"}, {100, "b"}, {300, "c"}, {200, "d"}}, 100,
     {{100, "b"}, {100, "new"}, {200, "d"}, {300, "a"}, {300, "c"}}},
    {"a NaN result ranks last", GameMode::Run10km, {{600, "a"}}, kNaN, {{600, "a"}, {kNaN, "new"}}},
};

// NaN keys compare unequal; compare them as labels only.
bool Same(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    // Must come first: the loop indexes both lists by the length of a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool bothNaN = std::isnan(a[i].key) && std::isnan(b[i].key);
        // Labels must match even when both keys are NaN, so a NaN entry in the wrong place is
        // still caught.
        if (a[i].label != b[i].label || (!bothNaN && a[i].key != b[i].key)) return false;
    }
    return true;
}

std::string Show(const std::vector<Entry>& list) {
    std::string s;
    for (const Entry& e : list) s += std::to_string(e.key) + ":" + e.label + " ";
    return s;
}

TEST(AddRecord, EntersResultsBestFirstKeepingFive) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        JsonSaveData d = WithMarkers();
        Fill(d, c.mode, c.before);
        JsonSaveData expected = d;
        // Empties the list under test in the expected data. The same is done to d after the call,
        // so the whole-object comparison covers everything but that list, whose new record has a
        // varying date text and may hold NaN.
        Fill(expected, c.mode, {});

        d.AddRecord(c.mode, c.value);
        const std::vector<Entry> got = ListOf(d, c.mode);
        EXPECT_TRUE(Same(got, c.after)) << "got " << Show(got) << "want " << Show(c.after);

        Fill(d, c.mode, {});
        EXPECT_EQ(d, expected) << "another list or field changed";
    }
}

TEST(AddRecord, FreeRoamAndUnknownModesChangeNothing) {
    // FreeRoam is a known mode without a list; 2 and -1 are cast from numbers that name no mode.
    for (GameMode mode : {GameMode::FreeRoam, static_cast<GameMode>(2), static_cast<GameMode>(-1)}) {
        JsonSaveData d = WithMarkers();
        const JsonSaveData before = d;
        d.AddRecord(mode, 1234.0f);
        EXPECT_EQ(d, before) << static_cast<int>(mode);
    }
}

TEST(GameMode, NamesMatchTheEnumerators) {
    for (const auto& [mode, name] : kGameModeNames) {
        // Each pair in the table must convert both ways, so a mode added there is covered without
        // changing this loop.
        EXPECT_EQ(GameModeName(mode), name);
        EXPECT_EQ(ParseGameMode(name), mode);
    }
    // Pins the numeric values too, so renumbering the enumerators fails here even if the names
    // still match.
    EXPECT_EQ(static_cast<int>(*ParseGameMode("RunFor5Minutes")), 60);
    EXPECT_EQ(static_cast<int>(*ParseGameMode("Run30km")), 100);
    // Names are matched with regard to case.
    EXPECT_FALSE(ParseGameMode("run5km").has_value());
    EXPECT_FALSE(ParseGameMode("").has_value());
    // An unknown mode gives an empty name, but an empty name gives no mode back.
    EXPECT_EQ(GameModeName(static_cast<GameMode>(2)), "");
}

}  // namespace
}  // namespace Kestrel::Json
