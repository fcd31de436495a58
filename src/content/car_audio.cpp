#include "content/car_audio.h"

#include <memory>
#include <string>

#include "content/audio_assets.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/engine_sound_synth.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "presentation/car_collision_sound.h"
#include "presentation/car_exhaust.h"
#include "presentation/car_gear_sound.h"
#include "presentation/car_skid_sound.h"
#include "presentation/car_sound.h"
#include "presentation/road_bump_sound.h"
#include "presentation/sounds_paused_with_game.h"
#include "vehicle/drivetrain.h"
#include "vehicle/wheel.h"

namespace Kestrel::Content {

using Engine::Vec3;

namespace {

// Where each sound comes from, in the car's frame (origin on the ground under its middle, z ahead).
constexpr Vec3 kEngineBay{0, 0.6f, 1.4f};
constexpr Vec3 kWheelsMiddle{0, 0.2f, 0};
constexpr Vec3 kBodyMiddle{0, 0.5f, 0};
constexpr Vec3 kCabin{0, 0.7f, -0.2f};
constexpr Vec3 kTailPipe{0.45f, 0.28f, -2.25f};

// Joint thumps. At a piece boundary the wheels cross 0.8 m of joint strips (one at the end of each
// piece), and a wheel on them reports every physics step. 0.05 s between thumps makes one thump of
// an axle's crossing above 16 m/s (0.8 m takes less; the axle's two wheels arrive together; slower,
// a crossing may thump twice, as a wheel over both edges of a joint does) and keeps the rear
// axle's thump, 2.6 m / v after the front's, a thump of its own below 52 m/s; faster, the two
// come 50 ms apart or less and are heard as one anyway.
constexpr float kBumpMinInterval = 0.05f;    // s
constexpr float kBumpSpeedThreshold = 5.0f;  // m/s (18 km/h): rolling over a joint slower is silent

Engine::AudioSource& CarSource(Engine::Scene& scene, Engine::GameObject& car, const char* name, Vec3 at, float volume) {
    Engine::GameObject& o = scene.CreateObject(name);
    o.layer = car.layer;
    o.transform().SetParent(&car.transform(), false);
    o.transform().set_localPosition(at);
    Engine::AudioSource& source = o.AddComponent<Engine::AudioSource>();
    source.spatial = true;
    source.minDistance = kCarSoundMinDistance;
    source.mixerGroup = EffectsMixerGroup();
    source.volume = volume;
    return source;
}

std::shared_ptr<Engine::Material> PuffMaterial() {
    static auto m = std::make_shared<Engine::Material>("ExhaustPuff", Engine::Color{1, 0.7f, 0.35f, 1}, Engine::ShaderKind::Particle);
    return m;
}

// A pop's puff: a flash of flame going to grey smoke that swells and fades within a quarter second.
void SetUpPuff(Engine::ParticleSystem& puff) {
    puff.material = PuffMaterial();
    puff.startLifetime = 0.25f;
    puff.startSpeed = 3.0f;
    puff.spreadAngle = 20.0f;
    puff.startSize = 0.08f;
    puff.endSizeFactor = 3.0f;
    puff.startColor = {1.0f, 0.65f, 0.25f, 0.9f};
    puff.endColor = {0.35f, 0.35f, 0.35f, 0.0f};
    puff.gravityModifier = 0.0f;
    puff.emitRadius = 0.03f;
    puff.maxParticles = 64;
}

}  // namespace

void AddCarAudio(Engine::Scene& scene, Engine::GameObject& car, Engine::AudioListener* listener) {
    auto* body = car.GetComponent<Engine::Rigidbody>();
    auto* drivetrain = car.GetComponent<Corvid::Vehicle::Drivetrain>();

    Engine::AudioSource& engineSource = CarSource(scene, car, kEngineSoundName, kEngineBay, kEngineVolume);
    auto& synth = engineSource.gameObject().AddComponent<Engine::EngineSoundSynth>();
    synth.audioSource = engineSource;
    CarSound& engine = car.AddComponent<CarSound>();
    engine.body = body;
    engine.engine = drivetrain;
    engine.audioListener = listener;
    engine.res2 = synth;

    CarSkidSound& skid = car.AddComponent<CarSkidSound>();
    for (Corvid::Vehicle::Wheel* wheel : car.GetComponentsInChildren<Corvid::Vehicle::Wheel>(true)) skid.wheels.emplace_back(wheel);
    skid.skidSound = EffectClip("skid", Sound::MakeSkidSound, /*prepare=*/true);  // starts with the scene
    skid.audioSource = CarSource(scene, car, kSkidSoundName, kWheelsMiddle, 1.0f);  // volume: the slip's
    skid.audioSource->minDistance = kSkidMinDistance;

    CarCollisionSound& impacts = car.AddComponent<CarCollisionSound>();
    impacts.collisionSounds = {EffectClip("impact_light", Sound::MakeLightImpactSound),
                               EffectClip("impact_medium", Sound::MakeMediumImpactSound),
                               EffectClip("impact_heavy", Sound::MakeHeavyImpactSound)};
    impacts.audioSource = CarSource(scene, car, kImpactSoundName, kBodyMiddle, kImpactVolume);

    CarGearSound& gears = car.AddComponent<CarGearSound>();
    gears.gearSound = EffectClip("gear_click", Sound::MakeGearSound, /*prepare=*/true);  // the start shifts
    gears.audioSource = CarSource(scene, car, kGearSoundName, kCabin, kCarDetailVolume);

    RoadBumpSound& bump = car.AddComponent<RoadBumpSound>();
    bump.bumpSound = EffectClip("road_joint", Sound::MakeBumpSound);
    bump.speedThreshold = kBumpSpeedThreshold;
    bump.minInterval = kBumpMinInterval;
    bump.audioSource = CarSource(scene, car, kBumpSoundName, kWheelsMiddle, kCarDetailVolume);

    Engine::AudioSource& exhaustSource = CarSource(scene, car, kExhaustName, kTailPipe, kCarDetailVolume);
    Engine::GameObject& pipe = exhaustSource.gameObject();
    pipe.transform().set_localRotation(Engine::Euler(0, 180, 0));  // the puff blows backward
    SetUpPuff(pipe.AddComponent<Engine::ParticleSystem>());
    CarExhaust& exhaust = pipe.AddComponent<CarExhaust>();
    exhaust.drivetrain = drivetrain;
    exhaust.exhaustSound = EffectClip("exhaust_pop", Sound::MakeExhaustSound);

    // The loops hold still over the pause menu; one-shots are short and play out.
    SoundsPausedWithGame& pause = car.AddComponent<SoundsPausedWithGame>();
    pause.sources = {engineSource, *skid.audioSource};
}

}  // namespace Kestrel::Content
