// The game scene: the session with the player car and the controls around it.
// (The car arrives with the vehicle; until then the scene holds its listener only.)
#include "content/scenes.h"
#include "platform/runtime/audio_listener.h"

namespace Kestrel::Content {

void BuildGameScene(Engine::Scene& scene) {
    scene.renderSettings.fog = true;
    scene.CreateObject("GameCamera").AddComponent<Engine::AudioListener>();
}

}  // namespace Kestrel::Content
