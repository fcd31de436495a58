// The application object: lives for the whole run on an object of the start-up scene, owns the
// profile in memory, loads it at creation, saves it when asked, applies the options, and before
// its first frame leaves the start-up scene for the title screen.
//
// Saving says what went wrong, once, on stderr (a save that failed, a backup that could not be
// made, unreadable profile files moved aside), and keeps it for the title and HUD to show: the
// game goes on either way, and the next save tries again.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/runtime/component.h"
#include "platform/runtime/engine_settings.h"
#include "platform/runtime/object.h"
#include "profile/json_save_data.h"
#include "profile/profile_file.h"

namespace Kestrel {

class Program : public Engine::Component {
public:
    // Raises a generic error, leaving the live instance in place, when one already exists.
    Program();
    ~Program() override;

    // Set in the start-up scene.
    Engine::AudioMixer* _audioMixer = nullptr;
    std::vector<std::shared_ptr<Engine::Material>> _bodyMaterials;

    // The single live instance, or null.
    static Program* global() { return global_.get(); }
    Json::JsonSaveData& saveData() { return saveData_; }
    const std::vector<std::shared_ptr<Engine::Material>>& bodyMaterials() const { return _bodyMaterials; }
    Engine::AudioMixer* audioMixer() const { return _audioMixer; }
    // Computed on every use from the runtime's persistent data directory.
    std::string saveFilePath() const;
    std::string saveFileBackupPath() const { return saveFilePath() + std::string(kBackupSuffix); }

    // True when a profile was read from either file in either format (saveData replaced).
    bool Load();
    // True when the profile file was written; never throws.
    bool Save();
    // Which file and format the last successful Load read; empty when none could be read.
    std::optional<ProfileSource> loadedFrom() const { return loadedFrom_; }

    // Whether the last Save() stored the profile; empty before the first save of the run.
    std::optional<bool> lastSaveStored() const { return lastSaveStored_; }
    // Why the last Save() did not store the profile (one line naming the file and the reason);
    // empty when it did or before the first save.
    const std::string& saveFailure() const { return saveFailure_; }
    // How many saves of this run have failed: a failure that repeats the last one is news too.
    std::size_t failedSaves() const { return failedSaves_; }
    // Messages for the player from this run's saves, oldest first: unreadable profile files moved
    // aside, a backup that could not be made. Each is added once.
    const std::vector<std::string>& notices() const { return notices_; }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    static Engine::Ref<Program> global_;
    Json::JsonSaveData saveData_;
    std::optional<ProfileSource> loadedFrom_;
    std::optional<bool> lastSaveStored_;
    std::string saveFailure_;
    std::size_t failedSaves_ = 0;
    std::string saidFailure_, saidBackupWarning_;  // the last lines printed, so repeats stay quiet
    std::vector<std::string> notices_;
};

// Marks its object as one that survives scene loads.
class EternalGameObject : public Engine::Component {
protected:
    void OnCreate() override;
};

}  // namespace Kestrel
