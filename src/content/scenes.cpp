#include "content/scenes.h"

#include "content/highway_scenes.h"
#include "controls/game_bindings.h"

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
    runtime.input().SetBindings(DefaultBindings());
    RegisterScenes(runtime);
    runtime.LoadSceneNow(kStartupScene);
}

}  // namespace Kestrel::Content
