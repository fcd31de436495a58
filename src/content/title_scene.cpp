// The title screen: its entry component and the listener of its camera.
#include "content/scenes.h"
#include "core/title_manager.h"
#include "platform/runtime/audio_listener.h"

namespace Kestrel::Content {

void BuildTitleScene(Engine::Scene& scene) {
    scene.renderSettings.fog = true;
    scene.renderSettings.fogColor = {0.72f, 0.78f, 0.86f, 1};
    scene.renderSettings.fogDensity = 0.004f;
    scene.CreateObject("TitleManager").AddComponent<TitleManager>();
    scene.CreateObject("TitleCamera").AddComponent<Engine::AudioListener>();
}

}  // namespace Kestrel::Content
