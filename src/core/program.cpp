#include "core/program.h"

#include <exception>

#include "core/scene_loader.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

Engine::Ref<Program> Program::global_;

Program::Program() {
    if (global_) throw std::exception();
    global_ = Engine::Ref<Program>(this);
}

Program::~Program() = default;

std::string Program::saveFilePath() const { return runtime().persistentDataPath + "/profile.kestrelsav"; }

bool Program::Load() {
    if (runtime().persistentDataPath.empty()) return false;  // a run that keeps no files
    try {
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
    if (runtime().persistentDataPath.empty()) return false;
    try {
        return SaveProfileFile(saveData_, saveFilePath(), saveFileBackupPath());
    } catch (...) {
        return false;
    }
}

void Program::OnCreate() {
    if (!Load()) saveData_ = Json::JsonSaveData();  // defaults in memory; written at the next save
    saveData_.options.Reflect();
    saveData_.ReflectBodyColor();
}

void Program::OnStart() { SceneLoader::loader()->LoadTitle(); }

void EternalGameObject::OnCreate() { runtime().DontDestroyOnLoad(gameObject()); }

}  // namespace Kestrel
