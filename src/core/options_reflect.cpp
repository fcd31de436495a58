// The options that concern the engine as a whole, pushed into it. Lives beside the application
// object because it reaches the engine through it.
#include "core/program.h"
#include "platform/runtime/runtime.h"
#include "profile/json_save_data.h"
#include "profile/options.h"

namespace Kestrel {

namespace {
constexpr float kAudibleDb = 0.0f;
constexpr float kSilentDb = -80.0f;  // the mixer's floor
}  // namespace

void Options::Reflect() const {
    // Nothing to reflect into without the application object; a run without sound has no mixer.
    Program* program = Program::global();
    if (!program) return;
    Engine::Runtime& runtime = program->runtime();
    runtime.quality().antiAliasing = enableAntiAliasing ? 2 : 0;
    runtime.quality().shadows = enableShadows ? Engine::ShadowQuality::HardOnly : Engine::ShadowQuality::Disable;
    if (Engine::Scene* active = runtime.activeScene()) active->renderSettings.fog = fog;
    Engine::AudioMixer* mixer = program->audioMixer();
    if (!mixer) return;
    mixer->SetFloat("SEVolume", enableSE ? kAudibleDb : kSilentDb);
    mixer->SetFloat("BGMVolume", enableBGM ? kAudibleDb : kSilentDb);
}

namespace Json {

void JsonSaveData::ReflectBodyColor() const {
    for (const auto& material : Program::global()->bodyMaterials())
        if (material) material->color = bodyColor();
}

}  // namespace Json
}  // namespace Kestrel
