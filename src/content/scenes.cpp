#include "content/scenes.h"

namespace Kestrel::Content {

std::vector<std::string> HighwaySceneNames() { return {}; }  // the road arrives with the highway

void RegisterScenes(Engine::Runtime& runtime) {
    runtime.RegisterScene(kStartupScene, BuildStartupScene);
    runtime.RegisterScene(kLoadingScene, BuildLoadingScene);
    runtime.RegisterScene(kTitleScene, BuildTitleScene);
    runtime.RegisterScene(kGameScene, BuildGameScene);
}

void Boot(Engine::Runtime& runtime) {
    RegisterScenes(runtime);
    runtime.LoadSceneNow(kStartupScene);
}

}  // namespace Kestrel::Content
