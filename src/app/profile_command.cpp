// kestrel profile show / set: the stored profile read and changed outside the game, through the
// same files and steps as the game's own load and save.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "platform/text/html_color.h"
#include "profile/profile_file.h"

namespace Kestrel::App {

namespace {

std::string ProfilePath(const CommandLine& cl) { return cl.dataDir + "/profile.kestrelsav"; }

// Sets one option or the paint on `data`; false with a reason for a key or value it does not take.
bool Apply(Json::JsonSaveData& data, const std::string& key, const std::string& value, std::string& error) {
    if (key == "_bodyColor") {
        Engine::Color c;
        if (!Engine::TryParseHtmlColor(value, c)) {
            error = "_bodyColor needs a colour like #AC0000, not '" + value + "'";
            return false;
        }
        data.set_bodyColor(c);
        return true;
    }
    for (const Options::Field& f : Options::Fields()) {
        if (key != f.key) continue;
        if (value != "true" && value != "false") {
            error = key + " needs true or false, not '" + value + "'";
            return false;
        }
        data.options.*f.member = value == "true";
        return true;
    }
    std::string keys;
    for (const Options::Field& f : Options::Fields()) keys += std::string(f.key) + ", ";
    error = "unknown profile key '" + key + "' (one of " + keys + "_bodyColor)";
    return false;
}

}  // namespace

int RunProfileShow(const CommandLine& cl) {
    const std::string path = ProfilePath(cl);
    std::optional<LoadedProfile> loaded = LoadProfileFile(path, path + ".bak");
    if (loaded) {
        std::cerr << DescribeProfileSource(loaded->source) << "\n";
        std::cout << loaded->data.ToJson() << "\n";
    } else {
        std::cerr << DescribeNoProfile() << "\n";
        std::cout << Json::JsonSaveData().ToJson() << "\n";
    }
    return 0;
}

int RunProfileSet(const CommandLine& cl) {
    const std::string path = ProfilePath(cl), backup = path + ".bak";
    std::optional<LoadedProfile> loaded = LoadProfileFile(path, backup);
    std::error_code ec;
    if (!loaded && (std::filesystem::exists(path, ec) || std::filesystem::exists(backup, ec))) {
        // Writing defaults here would put a fresh profile over files that might still be mended.
        std::cerr << "kestrel: the profile in " << cl.dataDir << " cannot be read; nothing was changed\n";
        return 1;
    }
    Json::JsonSaveData data = loaded ? loaded->data : Json::JsonSaveData();
    std::string error;
    if (!Apply(data, cl.profileKey, cl.profileValue, error)) {
        std::cerr << "kestrel: " << error << "\n";
        return 2;
    }
    std::filesystem::create_directories(cl.dataDir, ec);
    if (!SaveProfileFile(data, path, backup)) {
        std::cerr << "kestrel: could not write " << path << "\n";
        return 1;
    }
    return 0;
}

}  // namespace Kestrel::App
