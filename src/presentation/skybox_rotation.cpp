/*
 * Writes a random start angle into the sky material once, then advances that same property every
 * frame; the current angle lives in the material, not in the component.
 */
#include "presentation/skybox_rotation.h"

#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

namespace {
constexpr const char* kRotation = "_Rotation";
}

void SkyboxRotation::OnStart() {
    skybox = GetComponent<Engine::Skybox>();
    if (skybox && skybox->material) skybox->material->SetFloat(kRotation, runtime().random().Range(0.0f, 360.0f));
}

void SkyboxRotation::OnFrame() {
    if (!skybox || !skybox->material) return;
    Engine::Material& sky = *skybox->material;
    float r = sky.GetFloat(kRotation) + runtime().time().deltaTime * argularSpeed;
    // A single subtraction keeps the angle small: 360.2 becomes 0.2.
    if (r > 360.0f) r -= 360.0f;
    sky.SetFloat(kRotation, r);
}

}  // namespace Kestrel
