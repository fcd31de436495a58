/*
 * Ties scene names to the functions that build them and starts a run. Boot applies the controls,
 * registers the builders and then loads the first scene.
 */
#include "content/scenes.h"

#include <iostream>

#include "content/highway_scenes.h"
#include "controls/game_bindings.h"
#include "platform/runtime/input_settings.h"

namespace Kestrel::Content {

std::vector<std::string> HighwaySceneNames() { return {kHighwayScene}; }

void RegisterScenes(Engine::Runtime& runtime) {
    runtime.RegisterScene(kStartupScene, BuildStartupScene);
    runtime.RegisterScene(kLoadingScene, BuildLoadingScene);
    runtime.RegisterScene(kTitleScene, BuildTitleScene);
    runtime.RegisterScene(kGameScene, BuildGameScene);
    runtime.RegisterScene(kHighwayScene, BuildHighwayScene);
}

void Boot(Engine::Runtime& runtime) {
    // The player's own controls where they kept some; a damaged file leaves the defaults, said once.
    const Engine::InputSettingsRead controls = Engine::ReadInputSettings(runtime.persistentDataPath, DefaultBindings());
    if (!controls.problem.empty()) std::cerr << "kestrel: " << controls.problem << "; the default controls are used\n";
    // Applied whether or not the read reported a problem, so the bindings are in place before a
    // scene loads.
    controls.settings.ApplyTo(runtime.input());
    // Must come before the load, which asks for its scene by name.
    RegisterScenes(runtime);
    runtime.LoadSceneNow(kStartupScene);
}

}  // namespace Kestrel::Content
