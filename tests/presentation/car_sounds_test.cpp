// The car's engine feed, skid and impacts: the rules on bare components where the numbers matter,
// and on the real car with its scene sounds (Content::AddCarAudio) where the physics feeds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "car_on_ground.h"
#include "content/car_audio.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/engine_sound_synth.h"
#include "platform/base/random.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "presentation/car_collision_sound.h"
#include "presentation/car_skid_sound.h"
#include "presentation/car_sound.h"
#include "presentation/sounds_paused_with_game.h"
#include "sound_capture.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"
#include "vehicle/wheel.h"

namespace Kestrel {
namespace {

using namespace PresentationTesting;
using Corvid::Vehicle::Drivetrain;
using Engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// The real car on the ground with its sounds, heard from a chase camera's place.
struct SoundingCar : CarOnGround {
    // The base constructor has already run its 60 settling frames by now, so the capture is
    // attached to a car at rest on its springs.
    Capture& capture = RenderInto(*runtime);
    Engine::AudioListener* listener = nullptr;

    // The listener is made before the car's audio because AddCarAudio takes it as an argument. The
    // camera stands 6 m behind the car, which faces +z.
    SoundingCar() {
        runtime->Build([&] {
            Engine::GameObject& camera = runtime->CreateObject("Camera");
            camera.transform().set_position({0, 1.8f, -6});
            listener = &camera.AddComponent<Engine::AudioListener>();
            Content::AddCarAudio(*runtime->activeScene(), *car, listener);
        });
        runtime->Frame(0.0f);
    }
    // Both the child and its source are dereferenced unchecked, so the name must be one that
    // AddCarAudio has put on the car.
    Engine::AudioSource& Source(const char* child) const { return *Child(child).GetComponent<Engine::AudioSource>(); }
};

TEST(CarSound, FeedsTheSynthesiserTheCarsSixNumbersAndItsListener) {
    Engine::Runtime rt;
    Engine::GameObject& car = rt.CreateObject("Car");
    auto& body = car.AddComponent<Engine::Rigidbody>();
    auto& drivetrain = car.AddComponent<Drivetrain>();
    drivetrain.set_enabled(false);  // its numbers stay as set
    Engine::GameObject& bay = rt.CreateObject("EngineSound");
    bay.transform().SetParent(&car.transform(), false);
    auto& synth = bay.AddComponent<Engine::EngineSoundSynth>();
    Engine::GameObject& camera = rt.CreateObject("Camera");
    auto& listener = camera.AddComponent<Engine::AudioListener>();
    CarSound& sound = car.AddComponent<CarSound>();
    // The references are wired by hand before the first frame, in place of the scene setup the
    // other tests use.
    sound.body = body;
    sound.engine = drivetrain;
    sound.audioListener = listener;
    sound.res2 = synth;

    struct Case {
        float rpm, gas, speed;
        int gear;
    };
    // Gear -1 must report reversing and neutral must not. The reverse case still moves forward at
    // 3 m/s, so the flag has to come from the gear and not from the direction of travel.
    for (const Case& c : {Case{6500, 0.8f, 40, 3}, Case{2500, 0.3f, 3, -1}, Case{1000, 0, 0, 0}}) {
        SCOPED_TRACE(c.gear);
        drivetrain.set_gear(c.gear);
        drivetrain.set_rpm(c.rpm);
        drivetrain.set_gas(c.gas);
        body.set_velocity({0, 0, c.speed});
        // With no time passing, the frame hands over the numbers before a physics step can alter
        // the velocity just set.
        rt.Frame(0.0f);
        const Engine::EngineSynthInputs& in = synth.inputs();
        EXPECT_EQ(in.engineSpeedLimit, drivetrain.maxRpm);
        EXPECT_EQ(in.topSpeedKph, 350.0f);
        EXPECT_EQ(in.engineSpeed, c.rpm);
        // Metres per second become km/h: 40 m/s is 144.
        EXPECT_FLOAT_EQ(in.roadSpeedKph, c.speed * 3.6f);
        EXPECT_EQ(in.load, c.gas);
        EXPECT_EQ(in.reversing, c.gear == -1);
    }
    EXPECT_EQ(synth.listener(), &listener);
}

TEST(CarSkidSound, TheVolumeRisesWithTheLargestSlipsFromMinToMaxSlip) {
    struct Case {
        float forward, sideways, min, max, volume;
    };
    // The volume is (forward + sideways - min) / (max - min), held between 0 and 1. Slips of 0.1
    // and 0.1 give (0.2 - 0.1) / 0.2 = 0.5; 0.3 and 0.2 give 2, cut to 1.
    const Case cases[] = {
        {0.05f, 0.05f, 0.1f, 0.3f, 0.0f},  // (0.1 - 0.1) / 0.2: silent
        {0.1f, 0.1f, 0.1f, 0.3f, 0.5f},
        {0.3f, 0.2f, 0.1f, 0.3f, 1.0f},    // clamped
        {0.0f, 0.2f, 0.1f, 0.3f, 0.5f},    // either slip alone counts
        {0.0f, 0.0f, 0.1f, 0.3f, 0.0f},    // rolling freely
        {0.5f, 0.5f, 0.2f, 0.2f, 0.0f},    // no range: silent rather than divided by 0
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CarSkidSound::Volume(c.forward, c.sideways, c.min, c.max), c.volume)
            << c.forward << " + " << c.sideways;
}

// The loop plays from the first frame; every frame its volume is the rule's for the largest
// forward and sideways slips over the wheels, which braking hard at speed makes large.
TEST(CarSkidSound, OnTheRealCarTheLoopIsSilentAtRestAndLoudWhenTheWheelsLock) {
    SoundingCar s;
    auto& skid = s.Get<CarSkidSound>();
    Engine::AudioSource& source = s.Source(Content::kSkidSoundName);
    s.runtime->RunFrames(10, kFrame);
    EXPECT_TRUE(source.isPlaying() && source.loop);
    EXPECT_EQ(source.clip(), skid.skidSound);
    EXPECT_EQ(source.volume, 0.0f) << "at rest";
    // The loop below takes its slips from these same wheels, so a wheel left out of the setup must
    // fail here first.
    ASSERT_EQ(skid.wheels.size(), 4u);

    s.body.set_velocity({0, 0, 25});
    s.Get<Corvid::Vehicle::CarController>().InputBrake(1);
    float loudest = 0;
    for (int frame = 0; frame < 40; ++frame) {
        s.runtime->Frame(kFrame);
        // The two maxima are kept apart and may come from different wheels. Slip is signed, so
        // without fabs a negative one would lose to the starting 0; a wheel with no slip value
        // counts as 0.
        float f = 0, side = 0;
        for (const auto& wheel : skid.wheels) {
            f = std::max(f, std::fabs(wheel->forwardSlip().value_or(0)));
            side = std::max(side, std::fabs(wheel->sidewaySlip().value_or(0)));
        }
        // The slips are read after the frame and must give the volume set during it, so the
        // component has to work from that frame's final wheel state, not from the one before.
        ASSERT_FLOAT_EQ(source.volume, CarSkidSound::Volume(f, side, skid.minSlip, skid.maxSlip));
        loudest = std::max(loudest, source.volume);
    }
    // An exact 1 is possible because the rule clamps: the summed slips only have to reach maxSlip.
    EXPECT_EQ(loudest, 1.0f) << "locked wheels";
    EXPECT_GT(s.capture.Peak(s.capture.frames() - kRate / 2, s.capture.frames()), 0.01f);
}

TEST(CarCollisionSound, TheImpulseSetsTheVolumeScaleOfARandomImpactClip) {
    struct Case {
        float impulse, volume;
    };
    // Between the limits of 100 and 1000 the volume is linear: (550 - 100) / 900 = 0.5. The other
    // cases lie on the limits or outside them, where it is exactly 0 or 1.
    for (const Case& c : {Case{550, 0.5f}, Case{50, 0.0f}, Case{5000, 1.0f}, Case{100, 0.0f}, Case{1000, 1.0f}}) {
        SCOPED_TRACE(c.impulse);
        EXPECT_FLOAT_EQ(CarCollisionSound::Volume(c.impulse, 100, 1000), c.volume);

        // A new runtime for each case keeps the one-second clip of one impact out of the next
        // case's peak.
        Engine::Runtime rt;
        Capture& capture = RenderInto(rt);
        rt.CreateObject("Ear").AddComponent<Engine::AudioListener>();
        Engine::GameObject& car = rt.CreateObject("Car");
        Engine::AudioSource& source = car.AddComponent<Engine::AudioSource>();
        // The using-declaration makes the contact handler callable from here, so a contact of
        // known impulse can be reported without a physics collision.
        struct Reported : CarCollisionSound {
            using CarCollisionSound::OnContactBegin;
        };
        auto& sound = car.AddComponent<Reported>();
        const float levels[] = {0.1f, 0.2f, 0.3f};  // each clip says which it is
        for (float level : levels) sound.collisionSounds.push_back(LevelClip("impact", level, 1.0));
        rt.Frame(0.0f);
        // Seeded after the first frame, so that nothing drawn during startup can shift the pick.
        rt.random().Seed(9);
        Engine::Random expected(9);

        Engine::Collision contact;
        // The direction has length 1 (0.36 + 0.64), so the impulse's magnitude is c.impulse while
        // neither component equals it; reading a single axis would give the wrong volume.
        contact.impulse = Vec3{0.6f, 0, -0.8f} * c.impulse;
        sound.OnContactBegin(contact);
        const auto pick = static_cast<std::size_t>(expected.RangeInclusive(0, 2));
        // Equal next bits show that both generators stand at the same place after the pick, also
        // for a contact too weak to be heard.
        EXPECT_EQ(rt.random().Bits(), expected.Bits()) << "one draw per contact";
        EXPECT_EQ(source.playingOneShots(), 1) << "started even when inaudible";
        rt.RunFrames(6, kFrame);
        // The peak is the clip's level times the volume: level 0.2 at 0.5 gives 0.1. Neighbouring
        // clips then differ by 0.05, far more than the tolerance, so the peak also proves which
        // clip was picked.
        EXPECT_NEAR(capture.Peak(capture.frames() - 400, capture.frames()), levels[pick] * c.volume, 0.002f);
    }
}

TEST(CarCollisionSound, OnTheRealCarAKnockOnAWallPlaysAnImpact) {
    SoundingCar s;
    Engine::AudioSource& impacts = s.Source(Content::kImpactSoundName);
    s.Box({0, 1, 6}, {6, 2, 1}, Content::kRoadRailLayer);  // across the car's way, 3 m ahead
    // Set once and not every frame, so the wall can stop the car. At 8 m/s the 60 frames would
    // cover 8 m, well beyond the wall.
    s.body.set_velocity({0, 0, 8});
    int most = 0;
    for (int frame = 0; frame < 60; ++frame) {
        s.runtime->Frame(kFrame);
        // Keeps the highest count seen, as an impact may have finished before the last frame.
        most = std::max(most, impacts.playingOneShots());
    }
    EXPECT_GE(most, 1);
    EXPECT_GT(s.capture.Peak(0, s.capture.frames()), 0.05f);
}

// The pause menu stands the game's time still: the engine and the skid hold where they are, silent,
// and carry on from there when the game goes on.
TEST(SoundsPausedWithGame, TheCarsLoopsHoldStillOverThePauseMenu) {
    SoundingCar s;
    Engine::AudioSource& engine = s.Source(Content::kEngineSoundName);
    Engine::AudioSource& skid = s.Source(Content::kSkidSoundName);
    s.runtime->RunFrames(30, kFrame);
    ASSERT_TRUE(engine.isPlaying() && skid.isPlaying());
    EXPECT_GT(s.capture.Peak(s.capture.frames() - 800, s.capture.frames()), 0.001f) << "the engine idles";

    s.runtime->time().timeScale = 0;
    // Two frames let the pause take hold before the position and the start of the silent stretch
    // are noted.
    s.runtime->RunFrames(2, kFrame);
    EXPECT_TRUE(engine.isPaused() && skid.isPaused());
    const double held = skid.time();
    const std::int64_t from = s.capture.frames();
    // Frames go on being run and rendered while the time scale is 0, so the silence below is
    // measured over half a second of real output.
    s.runtime->RunFrames(30, kFrame);
    EXPECT_EQ(skid.time(), held);
    EXPECT_EQ(s.capture.Peak(from, s.capture.frames()), 0.0f);

    s.runtime->time().timeScale = 1;
    s.runtime->RunFrames(2, kFrame);
    EXPECT_TRUE(engine.isPlaying() && skid.isPlaying());
    // A loop started afresh would be only about two frames in; a position past the held one shows
    // that it carried on.
    EXPECT_GT(skid.time(), held);
    EXPECT_FALSE(s.Get<SoundsPausedWithGame>().holding());
}

}  // namespace
}  // namespace Kestrel
