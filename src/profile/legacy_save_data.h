// The profile as earlier versions stored it: a binary object stream of a SaveData object graph.
// Only read, never written: a legacy profile is converted to the current document on load.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/text/date_time.h"
#include "profile/json_save_data.h"
#include "profile/options.h"

namespace Kestrel {

// Arcade: metres reached.
class ArcadeRecord {
public:
    ArcadeRecord(float distance, Engine::DateTime dateTime) : distance_(distance), dateTime_(dateTime) {}
    float distance() const { return distance_; }
    Engine::DateTime dateTime() const { return dateTime_; }

private:
    float distance_;
    Engine::DateTime dateTime_;
};

// Timed modes: metres covered within the time limit.
class RunForRecord {
public:
    RunForRecord(float distance, Engine::DateTime dateTime) : distance_(distance), dateTime_(dateTime) {}
    float distance() const { return distance_; }
    Engine::DateTime dateTime() const { return dateTime_; }

private:
    float distance_;
    Engine::DateTime dateTime_;
};

// Distance modes: seconds taken.
class RunDistanceRecord {
public:
    RunDistanceRecord(float time, Engine::DateTime dateTime) : time_(time), dateTime_(dateTime) {}
    float time() const { return time_; }
    Engine::DateTime dateTime() const { return dateTime_; }

private:
    float time_;
    Engine::DateTime dateTime_;
};

// A stored list: nullopt when the stream held null for the list, and nullopt entries for null
// records, so that the conversion can refuse both.
template <class Record>
using LegacyList = std::optional<std::vector<std::optional<Record>>>;

class SaveData {
public:
    int32_t version = 0;  // of the legacy document; not carried over
    double mileage = 0;   // metres
    float steerAngleSetting = 0;
    float finalDriveRatioSetting = 0;
    float suspensionSetting = 0;
    std::string _bodyColor;          // a null text reads as empty (which, like it, does not parse)
    std::optional<Options> options;  // nullopt: null in the stream

    const LegacyList<ArcadeRecord>& arcadeRecords() const { return arcadeRecords_; }
    const LegacyList<RunForRecord>& runFor1MinutesRecords() const { return runFor1MinutesRecords_; }
    const LegacyList<RunForRecord>& runFor3MinutesRecords() const { return runFor3MinutesRecords_; }
    const LegacyList<RunForRecord>& runFor5MinutesRecords() const { return runFor5MinutesRecords_; }
    const LegacyList<RunDistanceRecord>& run5kmRecords() const { return run5kmRecords_; }
    const LegacyList<RunDistanceRecord>& run10kmRecords() const { return run10kmRecords_; }
    const LegacyList<RunDistanceRecord>& run30kmRecords() const { return run30kmRecords_; }

    // _bodyColor parsed as the current document parses it; all four channels 0 when it does not parse.
    Engine::Color bodyColor() const;

private:
    friend SaveData ReadLegacySaveData(std::span<const std::uint8_t> payload);

    LegacyList<ArcadeRecord> arcadeRecords_;
    LegacyList<RunForRecord> runFor1MinutesRecords_;
    LegacyList<RunForRecord> runFor3MinutesRecords_;
    LegacyList<RunForRecord> runFor5MinutesRecords_;
    LegacyList<RunDistanceRecord> run5kmRecords_;
    LegacyList<RunDistanceRecord> run10kmRecords_;
    LegacyList<RunDistanceRecord> run30kmRecords_;
};

// Reads a decrypted legacy payload. Classes and members are matched by name (library names are
// ignored) and every member the legacy writer wrote must be present with its type. Throws
// std::runtime_error (Engine::Nrbf::FormatError for a malformed stream) when the stream is
// malformed, its root is not a "Kestrel.SaveData", or a member is missing or of the wrong type.
SaveData ReadLegacySaveData(std::span<const std::uint8_t> payload);

// The current document holding the legacy profile: defaults, then the legacy values, records in
// stored order with their dates as local display text, and the colour re-stored as "#RRGGBB".
// Throws std::runtime_error for a null list, a null record or null options.
Json::JsonSaveData ToJsonSaveData(const SaveData& saveData);

}  // namespace Kestrel
