/*
 * Holds the single profile in memory and moves it to and from disk. Creation loads it, or falls
 * back to defaults, and pushes the options and body colour into the engine either way; the start
 * hook then requests the title scene. A save turns its result into state that other code can poll,
 * and compares messages with the last ones printed to keep repeats quiet.
 */
#include "core/program.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "core/scene_loader.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {
namespace {

// "/data/a.txt" gives "a.txt"; a path without a slash comes back whole.
std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Engine::Ref<Program> Program::global_;

Program::Program() {
    if (global_) throw std::exception();
    global_ = Engine::Ref<Program>(this);
}

Program::~Program() = default;

std::string Program::saveFilePath() const {
    return runtime().persistentDataPath + "/" + std::string(kProfileFileName);
}

bool Program::Load() {
    if (runtime().persistentDataPath.empty()) return false;  // a run that keeps no files
    try {
        // saveData_ is replaced only after a profile was read; an empty result or an exception
        // here leaves it as it was.
        std::optional<LoadedProfile> loaded = LoadProfileFile(saveFilePath(), saveFileBackupPath());
        if (!loaded) return false;
        saveData_ = std::move(loaded->data);
        loadedFrom_ = loaded->source;
        return true;
    } catch (...) {
        return false;
    }
}

bool Program::Save() {
    // Without a data directory nothing is attempted, so this neither counts as a failure nor
    // changes lastSaveStored_.
    if (runtime().persistentDataPath.empty()) return false;
    ProfileSaveResult result;
    try {
        result = SaveProfileFile(saveData_, saveFilePath(), saveFileBackupPath());
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = "cannot save '" + saveFilePath() + "'";
    }
    lastSaveStored_ = result.saved;
    saveFailure_ = result.saved ? std::string() : result.error;
    if (!result.saved) ++failedSaves_;

    // One line each on stderr, and a repeat of the same trouble only when something changed.
    if (!result.setAside.empty()) {
        std::string names;
        for (const std::string& p : result.setAside) names += (names.empty() ? "" : ", ") + BaseName(p);
        std::cerr << "kestrel: the profile files in " << runtime().persistentDataPath
                  << " cannot be read by this version; they were kept as " << names << "\n";
        notices_.push_back("Profile files this version cannot read were kept as " + names + ".");
    }
    if (!result.saved && result.error != saidFailure_) std::cerr << "kestrel: profile not saved: " << result.error << "\n";
    // A success clears this, so the same failure is printed again if it comes back after a good
    // save.
    saidFailure_ = result.saved ? std::string() : result.error;
    if (result.saved && !result.backupWarning.empty() && result.backupWarning != saidBackupWarning_) {
        std::cerr << "kestrel: profile saved without a backup: " << result.backupWarning << "\n";
        const std::string notice = "The profile's backup could not be written.";
        // The notice's text is fixed, so the search keeps it single even when the warning's
        // wording changes.
        if (std::find(notices_.begin(), notices_.end(), notice) == notices_.end()) notices_.push_back(notice);
    }
    saidBackupWarning_ = result.backupWarning;
    return result.saved;
}

void Program::OnCreate() {
    if (!Load()) saveData_ = Json::JsonSaveData();  // defaults in memory; written at the next save
    saveData_.options.Reflect();
    saveData_.ReflectBodyColor();
}

void Program::OnStart() { SceneLoader::loader()->LoadTitle(); }

void EternalGameObject::OnCreate() { runtime().DontDestroyOnLoad(gameObject()); }

}  // namespace Kestrel
