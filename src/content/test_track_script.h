// A test-track driving script: CSV with the header `t,steer,gas,brake,handbrake`; each row sets the
// car controller's four targets from simulated time t (seconds) on.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace Kestrel::Content {

struct TestTrackRow {
    float t = 0;
    float steer = 0;
    float gas = 0;
    float brake = 0;
    float handbrake = 0;
};

struct TestTrackScript {
    std::vector<TestTrackRow> rows;  // at least one, times strictly ascending
};

// The longest script: a day of simulated time, a quarter of an hour of work for the CPU. A longer
// one is a typing slip (milliseconds for seconds), not a drive.
inline constexpr float kMaxScriptSeconds = 86400.0f;

// Parses a script; on failure returns nothing and sets `error` to one line naming the line number.
std::optional<TestTrackScript> ParseTestTrackScript(std::istream& in, std::string& error);

}  // namespace Kestrel::Content
