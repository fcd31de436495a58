/*
 * Turns CSV text into a list of timed control rows, or into one error message and no script. Each
 * line is trimmed, skipped if blank and split at its commas; the first line left must be the
 * header, and later ones are parsed cell by cell and checked for time order. The first fault ends
 * the parse, so a caller gets either a script with at least one row or nothing.
 */
#include "content/test_track_script.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/text/printable.h"

namespace Kestrel::Content {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Cells are views into `line`, so they hold only while its text is unchanged. An empty cell is
// kept: "1,,0," gives "1", "", "0" and "", so a trailing comma counts as one more column.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = line.find(',', start);
        out.push_back(Trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

bool ParseFloat(std::string_view s, float& v) {
    // from_chars takes a leading minus but no plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole cell must be consumed, so "1.5x" fails; from_chars also reads "inf" and "nan",
    // which isfinite turns away.
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

}  // namespace

std::optional<TestTrackScript> ParseTestTrackScript(std::istream& in, std::string& error) {
    static constexpr const char* kNames[5] = {"t", "steer", "gas", "brake", "handbrake"};
    TestTrackScript script;
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so messages match the line numbers of the input.
        ++number;
        std::string_view text = Trim(line);
        if (text.empty()) continue;
        std::vector<std::string_view> cells = Split(text);
        if (!header) {
            bool ok = cells.size() == 5;
            for (std::size_t i = 0; ok && i < 5; ++i) ok = cells[i] == kNames[i];
            if (!ok) {
                error = "line " + std::to_string(number) + ": the header must be t,steer,gas,brake,handbrake";
                return std::nullopt;
            }
            header = true;
            continue;
        }
        if (cells.size() != 5) {
            error = "line " + std::to_string(number) + ": expected 5 columns, found " + std::to_string(cells.size());
            return std::nullopt;
        }
        float v[5];
        for (int i = 0; i < 5; ++i) {
            if (!ParseFloat(cells[static_cast<std::size_t>(i)], v[i])) {
                error = "line " + std::to_string(number) + ": " + kNames[i] + " is not a number: " +
                        Engine::Quoted(cells[static_cast<std::size_t>(i)]);
                return std::nullopt;
            }
        }
        // The first row may start after 0, but a repeated time is refused: after t = 2, another 2
        // fails and 2.5 passes.
        if (v[0] < 0 || (!script.rows.empty() && v[0] <= script.rows.back().t)) {
            error = "line " + std::to_string(number) + ": times must start at 0 or later and ascend";
            return std::nullopt;
        }
        if (v[0] > kMaxScriptSeconds) {
            error = "line " + std::to_string(number) + ": t is past a day of simulated time (" +
                    std::to_string(static_cast<int>(kMaxScriptSeconds)) + " s)";
            return std::nullopt;
        }
        script.rows.push_back({v[0], v[1], v[2], v[3], v[4]});
    }
    if (!header) {
        error = "the script is empty (expected the header t,steer,gas,brake,handbrake)";
        return std::nullopt;
    }
    // DriveTestTrack takes its end time from the last row, so a header alone is refused.
    if (script.rows.empty()) {
        error = "the script has no rows after its header";
        return std::nullopt;
    }
    return script;
}

}  // namespace Kestrel::Content
