// The player car's sounds in a game scene: the engine, the tyres' skid, the impacts, the exhaust's
// pop with its puff, the gear click and the joint thump, each on a positional source of its own at
// the part of the car that makes it, all in the effects group.
//
// Object tree added under the car (names are what tests look up):
//   PlayerCar            CarSound, CarSkidSound, CarCollisionSound, CarGearSound, RoadBumpSound
//                        (the message and contact receivers belong on the car's own object),
//                        SoundsPausedWithGame (the engine and the skid over the pause menu)
//     EngineSound        AudioSource, EngineSoundSynth   the engine bay, ahead of the cabin
//     SkidSound          AudioSource                     low in the middle, between the tyres
//     ImpactSound        AudioSource                     the body's middle
//     GearSound          AudioSource                     the cabin
//     BumpSound          AudioSource                     low in the middle
//     Exhaust            AudioSource, ParticleSystem, CarExhaust   the tail pipe, facing back
#pragma once

#include "platform/audio/audio_listener.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

inline constexpr const char* kEngineSoundName = "EngineSound";
inline constexpr const char* kSkidSoundName = "SkidSound";
inline constexpr const char* kImpactSoundName = "ImpactSound";
inline constexpr const char* kGearSoundName = "GearSound";
inline constexpr const char* kBumpSoundName = "BumpSound";
inline constexpr const char* kExhaustName = "Exhaust";

// `listener`: the one the engine synthesiser measures its distance to (the camera's).
void AddCarAudio(Engine::Scene& scene, Engine::GameObject& car, Engine::AudioListener* listener);

}  // namespace Kestrel::Content
