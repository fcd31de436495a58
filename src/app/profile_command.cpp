// kestrel profile show / set: the stored profile read and changed outside the game, through the
// same files and steps as the game's own load and save. Showing reads without the data
// directory's lock (a running game's files are whole at every moment); changing needs it, so
// that the game's next save cannot undo the change.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_directory_claim.h"
#include "platform/text/html_color.h"
#include "profile/profile_file.h"

namespace Kestrel::App {

namespace {

std::string ProfilePath(const CommandLine& cl) { return cl.dataDir + "/" + std::string(kProfileFileName); }

// The reasons of the files that are there but were not read, one per line, each with `prefix`.
void SayWhatWasNotRead(const ProfileFiles& files, const char* prefix) {
    for (const ProfileFileStatus* f : {&files.profile, &files.backup}) {
        if (f->state == ProfileFileState::Unreadable || f->state == ProfileFileState::Inaccessible)
            std::cerr << prefix << f->reason << "\n";
    }
}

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
    const ProfileFiles files = ReadProfileFiles(path, path + std::string(kBackupSuffix));
    std::cerr << (files.loaded ? DescribeProfileSource(files.loaded->source) : DescribeNoProfile()) << "\n";
    SayWhatWasNotRead(files, "profile: ");
    const std::vector<std::string> aside = FindSetAsideProfiles(path);
    if (!aside.empty()) {
        std::string names;
        for (const std::string& a : aside) names += (names.empty() ? "" : ", ") + a;
        std::cerr << "profile: kept aside as unreadable by an earlier save: " << names << "\n";
    }
    std::cout << (files.loaded ? files.loaded->data.ToJson() : Json::JsonSaveData().ToJson()) << "\n";
    return 0;
}

int RunProfileSet(const CommandLine& cl) {
    const auto claim = ClaimDataDirectory(cl.dataDir, ClaimNotice::Stderr, "; nothing was changed");
    if (!claim) return 1;
    const std::string path = ProfilePath(cl), backup = path + std::string(kBackupSuffix);
    const ProfileFiles files = ReadProfileFiles(path, backup);
    const std::optional<LoadedProfile>& loaded = files.loaded;
    if (!loaded && (files.profile.state != ProfileFileState::Missing || files.backup.state != ProfileFileState::Missing)) {
        // Writing defaults here would put a fresh profile over files that might still be mended.
        SayWhatWasNotRead(files, "kestrel: ");
        std::cerr << "kestrel: the profile in " << cl.dataDir << " cannot be read; nothing was changed\n";
        return 1;
    }
    Json::JsonSaveData data = loaded ? loaded->data : Json::JsonSaveData();
    std::string error;
    if (!Apply(data, cl.profileKey, cl.profileValue, error)) {
        std::cerr << "kestrel: " << error << "\n";
        return 2;
    }
    const ProfileSaveResult saved = SaveProfileFile(data, path, backup);
    if (!saved) {
        std::cerr << "kestrel: profile not saved: " << saved.error << "\n";
        return 1;
    }
    if (!saved.backupWarning.empty()) std::cerr << "kestrel: profile saved without a backup: " << saved.backupWarning << "\n";
    return 0;
}

}  // namespace Kestrel::App
