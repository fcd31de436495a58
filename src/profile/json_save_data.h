// The profile: mileage, car setup, paint, options and the best-five lists of the competitive
// modes. Stored as compact JSON with the keys in member order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_mode.h"
#include "platform/base/math.h"
#include "profile/options.h"
#include "profile/records.h"

namespace Kestrel::Json {

class JsonSaveData {
public:
    // The document version this program writes; not stored as a key of its own.
    static constexpr int32_t Version = 101;
    // At most this many entries per list after AddRecord.
    static constexpr size_t MaxRecords = 5;

    int32_t version = Version;  // written, never examined on reading
    double mileage = 0;         // metres driven in all drives
    // Setup sliders 0..1; 0.5 is the car's built-in value.
    float steerAngleSetting = 0.5f;
    float finalDriveRatioSetting = 0.5f;
    float suspensionSetting = 0.5f;
    // "#RRGGBB"; use bodyColor()/set_bodyColor().
    std::string _bodyColor = "#AC0000";
    Options options;
    // Best first, at most MaxRecords after AddRecord; lists read from a file are kept as stored.
    // AddRecord replaces the vectors: keep no references to them.
    std::vector<ArcadeRecord> arcadeRecords;
    std::vector<RunForRecord> runFor1MinutesRecords;
    std::vector<RunForRecord> runFor3MinutesRecords;
    std::vector<RunForRecord> runFor5MinutesRecords;
    std::vector<RunDistanceRecord> run5kmRecords;
    std::vector<RunDistanceRecord> run10kmRecords;
    std::vector<RunDistanceRecord> run30kmRecords;

    // _bodyColor parsed; all four channels 0 when it does not parse.
    Engine::Color bodyColor() const;
    // Stores r, g, b as "#RRGGBB"; alpha is dropped.
    void set_bodyColor(Engine::Color c);

    // Enters a session result (distance for Arcade and the timed modes, seconds for the distance
    // modes) into its mode's list, stamped now; equal results rank behind older ones. FreeRoam and
    // values outside the enumeration are ignored.
    void AddRecord(GameMode gameMode, float value);

    // Paints the body materials (defined with the application object, which owns them).
    void ReflectBodyColor() const;

    // Compact JSON, UTF-8, keys in member order.
    std::string ToJson() const;
    // Reads keys by name; missing keys keep their defaults, unknown keys are ignored. Throws
    // std::runtime_error for anything that is not such a document (syntax, UTF-8, wrong types,
    // numbers out of range).
    static JsonSaveData FromJson(std::string_view text);

    bool operator==(const JsonSaveData&) const = default;
};

}  // namespace Kestrel::Json
