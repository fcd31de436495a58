/*
 * Builds the list of achievements from the profile's mileage and record lists. Each helper makes
 * one kind of entry, with its title, condition, unlocked state and progress text, and Achievements
 * puts them together in a fixed order. A record list with at least one entry counts as proof that
 * its mode was finished. The result depends only on the profile passed in, so the list has to be
 * built again after the profile changes.
 */
#include "ui/achievements.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/text/format.h"
#include "ui/time_formatter.h"

namespace Kestrel {

namespace {

// Lists read from a file are kept as stored, so the best is looked for rather than taken first.
template <class List>
std::optional<float> Longest(const List& list) {
    // Stays empty for an empty list, so that "no drive yet" can be told from a distance of 0.
    std::optional<float> best;
    for (const auto& r : list)
        if (!best || r.distance > *best) best = r.distance;
    return best;
}

// Counterpart of Longest for timed distances, where the smallest value wins: 130, 118 and 125 s
// give 118.
std::optional<float> Fastest(const std::vector<Json::RunDistanceRecord>& list) {
    std::optional<float> best;
    for (const auto& r : list)
        if (!best || r.time < *best) best = r.time;
    return best;
}

Achievement Mileage(const char* title, double km, double mileageMetres) {
    // Unlocking compares the exact metres, while the text shows whole kilometres rounded down and
    // capped at the goal. For 1000 km, 999900 m stays locked and reads "999 of 1000 km", where
    // rounding to nearest would already claim 1000; 1250000 m reads "1000 of 1000 km".
    const double driven = std::floor(mileageMetres / 1000.0);
    return {title, Engine::Format("Drive {0} km in all", static_cast<std::int64_t>(km)), mileageMetres >= km * 1000.0,
            Engine::Format("{0} of {1} km", static_cast<std::int64_t>(std::min(driven, km)), static_cast<std::int64_t>(km))};
}

template <class List>
Achievement Finish(const char* title, const char* mode, const List& list) {
    return {title, std::string("Finish a drive of ") + mode, !list.empty(), {}};
}

// The parameter what is a pattern whose {0} receives the goal in kilometres. A best of 7460 m
// against 10000 m stays locked and reads "best 7.5 km"; reaching the goal exactly unlocks.
Achievement Farther(const char* title, const char* what, float metres, std::optional<float> best) {
    std::string progress = best ? Engine::Format("best {0:f1} km", *best / 1000.0f) : "no drive yet";
    return {title, Engine::Format(what, metres / 1000.0f), best && *best >= metres, std::move(progress)};
}

}  // namespace

std::vector<Achievement> Achievements(const Json::JsonSaveData& p) {
    // Thresholds a keen player reaches in a few evenings: 10 km of arcade is four time extensions,
    // 3 km in a minute is 180 km/h held, 5 km in 2' 00" is 150 km/h through traffic.
    constexpr float kArcadeAce = 10000.0f;  // m
    constexpr float kFlatOut = 3000.0f;     // m in one minute
    constexpr float kTimeAttack = 120.0f;   // s for 5 km

    std::vector<Achievement> list;
    list.push_back(Mileage("First Kilometre", 1, p.mileage));
    list.push_back(Mileage("Road Tripper", 100, p.mileage));
    list.push_back(Mileage("Long Hauler", 1000, p.mileage));
    list.push_back(Finish("Arcade Debut", "Arcade", p.arcadeRecords));
    list.push_back(Farther("Arcade Ace", "Reach {0} km in Arcade", kArcadeAce, Longest(p.arcadeRecords)));
    list.push_back(Finish("Sixty Seconds", "Run For 1 Minutes", p.runFor1MinutesRecords));
    list.push_back(Finish("Three Minutes Flat", "Run For 3 Minutes", p.runFor3MinutesRecords));
    list.push_back(Finish("Five Minute Stint", "Run For 5 Minutes", p.runFor5MinutesRecords));
    list.push_back(Farther("Flat Out", "Cover {0} km in Run For 1 Minutes", kFlatOut, Longest(p.runFor1MinutesRecords)));
    list.push_back(Finish("5 km Finisher", "Run 5 km", p.run5kmRecords));
    list.push_back(Finish("10 km Finisher", "Run 10 km", p.run10kmRecords));
    list.push_back(Finish("30 km Finisher", "Run 30 km", p.run30kmRecords));
    // The condition says "under", so the comparison is strict: 120 s exactly stays locked, 119.9 s
    // unlocks.
    const std::optional<float> fastest = Fastest(p.run5kmRecords);
    list.push_back({"Time Attack", "Run 5 km in under " + TimeFormatter::Format(kTimeAttack), fastest && *fastest < kTimeAttack,
                    fastest ? "best " + TimeFormatter::Format(*fastest) : "no drive yet"});
    // Each test adds 0 or 1, so records in Arcade and Run 5 km alone give 2. A further mode with a
    // record list needs its own term here, and the 7 raised both in the comparison and in the
    // text.
    const int modes = !p.arcadeRecords.empty() + !p.runFor1MinutesRecords.empty() + !p.runFor3MinutesRecords.empty() +
                      !p.runFor5MinutesRecords.empty() + !p.run5kmRecords.empty() + !p.run10kmRecords.empty() +
                      !p.run30kmRecords.empty();
    list.push_back({"Grand Tour", "Finish a drive of every mode with a record list", modes == 7,
                    Engine::Format("{0} of 7 modes", modes)});
    return list;
}

}  // namespace Kestrel
