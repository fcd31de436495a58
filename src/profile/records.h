// One entry of a best-results list. dateTime is display text in the user's locale, made when the
// result was; nothing parses it back.
#pragma once

#include <string>

#include "platform/text/date_time.h"

namespace Kestrel::Json {

// Arcade: metres reached.
struct ArcadeRecord {
    float distance = 0;
    std::string dateTime;

    ArcadeRecord() = default;
    explicit ArcadeRecord(float distance);  // stamped now
    ArcadeRecord(float distance, Engine::DateTime d);
    bool operator==(const ArcadeRecord&) const = default;
};

// Timed modes: metres covered within the time limit.
struct RunForRecord {
    float distance = 0;
    std::string dateTime;

    RunForRecord() = default;
    explicit RunForRecord(float distance);
    RunForRecord(float distance, Engine::DateTime d);
    bool operator==(const RunForRecord&) const = default;
};

// Distance modes: seconds taken to cover the distance.
struct RunDistanceRecord {
    float time = 0;
    std::string dateTime;

    RunDistanceRecord() = default;
    explicit RunDistanceRecord(float time);
    RunDistanceRecord(float time, Engine::DateTime d);
    bool operator==(const RunDistanceRecord&) const = default;
};

}  // namespace Kestrel::Json
