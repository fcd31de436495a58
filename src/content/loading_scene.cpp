// Shown while the other scenes load: a camera's listener and nothing else yet.
#include "content/scenes.h"
#include "platform/runtime/audio_listener.h"

namespace Kestrel::Content {

void BuildLoadingScene(Engine::Scene& scene) {
    scene.renderSettings.fog = false;
    scene.CreateObject("LoadingCamera").AddComponent<Engine::AudioListener>();
}

}  // namespace Kestrel::Content
