// The player's own controls: the bindings table as rebound, the steering sensitivity of keys and
// sticks and the tilt reading taken as level. Kept in a small JSON file of the data directory,
// read at start and written when the player changes them:
//
//     {"version":1,"steeringSensitivity":1.25,"tiltNeutral":[0,-0.5,-0.866],
//      "actions":[{"action":"Gas","keys":["Up","W"],"buttons":[],
//                  "axes":[{"axis":"righttrigger","direction":1,"pressAt":0.5,"releaseAt":0.3}]},...]}
//
// Keys, buttons and axes go by the SDL names of input_keys.h. The file stores only what a player
// can change; the structure of the table (named axes, the tilt axis) always comes from the game's
// defaults, and an action the defaults do not know is dropped, one they know but the file does not
// keeps its default. A file that does not read as such a document is damaged: the caller gets the
// defaults and one line that says why.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/math.h"
#include "platform/runtime/input_bindings.h"

namespace Kestrel::Engine {

class Input;

struct InputSettings {
    static constexpr int kVersion = 1;
    // At most this many keys, buttons or axes per action in a file: a table, not a dump.
    static constexpr std::size_t kMaxPerAction = 8;

    InputBindings bindings;
    float steeringSensitivity = 1;
    Vec3 tiltNeutral{0, 0, -1};

    // The defaults themselves, sensitivity 1 and level flat.
    static InputSettings Defaults(const InputBindings& defaults);
    // What `input` holds now.
    static InputSettings From(const Input& input);
    void ApplyTo(Input& input) const;

    std::string ToJson() const;
    // Throws std::runtime_error saying what is wrong when `text` is not such a document.
    static InputSettings FromJson(std::string_view text, const InputBindings& defaults);
};

// The file's name in the data directory (the directory text has no trailing separator).
inline constexpr std::string_view kInputSettingsFile = "/input.json";

struct InputSettingsRead {
    InputSettings settings;
    std::string problem;  // empty, or why the defaults were taken (one line, naming the file)
};

// No directory or no file: the defaults, no problem. Never throws.
InputSettingsRead ReadInputSettings(const std::string& directory, const InputBindings& defaults);
// Replaces the file atomically (small_file.h). Throws FileError; without a directory nothing is
// stored and nothing thrown.
void WriteInputSettings(const std::string& directory, const InputSettings& settings);

}  // namespace Kestrel::Engine
