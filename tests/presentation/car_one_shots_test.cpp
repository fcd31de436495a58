// The car's short sounds: the exhaust's pop after a long enough push on the gas, the click of every
// gear but neutral, and the joint thump with its speed threshold and least interval, on bare
// components and, for the thump, on the real car rolling over a joint.
#include <gtest/gtest.h>

#include <vector>

#include "car_on_ground.h"
#include "content/car_audio.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "presentation/car_exhaust.h"
#include "presentation/car_gear_sound.h"
#include "presentation/road_bump_sound.h"
#include "sound_capture.h"
#include "vehicle/drivetrain.h"

namespace Kestrel {
namespace {

using namespace PresentationTesting;
using Corvid::Vehicle::Drivetrain;

constexpr float kFrame = 1.0f / 60.0f;

// An object with a drivetrain that keeps what it is told (no wheels, not stepping), a source and
// one of the components under test.
template <class Sound>
struct Rig {
    Engine::Runtime rt;
    Engine::GameObject& car = rt.CreateObject("Car");
    Drivetrain& drivetrain = car.AddComponent<Drivetrain>();
    Engine::AudioSource& source = car.AddComponent<Engine::AudioSource>();
    Sound& sound = car.AddComponent<Sound>();

    Rig() {
        rt.printErrors = false;
        drivetrain.set_enabled(false);
    }
};

struct ExhaustRig : Rig<CarExhaust> {
    Engine::ParticleSystem& puff = car.AddComponent<Engine::ParticleSystem>();
    explicit ExhaustRig(bool withSound) {
        sound.drivetrain = drivetrain;
        if (withSound) sound.exhaustSound = LevelClip("pop", 0.5f, 2.0);
        rt.Frame(0.0f);
    }
    // Holds the gas at `gas` for `seconds` after a frame at 0, then lets it go for a frame.
    void Push(float gas, double seconds) {
        drivetrain.set_gas(0);
        rt.Frame(kFrame);
        drivetrain.set_gas(gas);
        rt.RunFrames(static_cast<int>(std::lround(seconds * 60)), kFrame);
        drivetrain.set_gas(0);
        rt.Frame(kFrame);
    }
};

TEST(CarExhaust, PopsWhenTheGasIsReleasedAfterALongAndHardEnoughPush) {
    struct Case {
        float gas;
        double seconds;
        bool pop;
    };
    const Case cases[] = {
        {1.0f, 0.9, false},  // too short
        {1.0f, 1.2, true},
        {0.15f, 3.0, false},  // too light
        {0.21f, 1.2, true},
    };
    for (const Case& c : cases) {
        for (bool withSound : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.gas << " for " << c.seconds << " s, sound " << withSound);
            ExhaustRig r(withSound);
            r.Push(c.gas, c.seconds);
            EXPECT_EQ(r.puff.particleCount() > 0, c.pop);
            EXPECT_EQ(r.source.playingOneShots(), c.pop && withSound ? 1 : 0);
            EXPECT_EQ(r.sound.maxThrottle, 0.0f);
            EXPECT_NEAR(r.sound.timer, kFrame, 1e-6f) << "counting again from the release";
        }
    }
}

TEST(CarExhaust, AReleaseIsOnePopAndAPedalHeldAtZeroStaysQuiet) {
    ExhaustRig r(true);
    r.Push(1.0f, 1.5);
    const int puff = r.puff.particleCount();
    EXPECT_EQ(puff, r.sound.burstCount);
    r.rt.RunFrames(120, kFrame);  // at 0 throughout
    EXPECT_EQ(r.source.playingOneShots(), 0) << "the one pop is over and no other came";
}

TEST(CarGearSound, EveryGearButNeutralClicks) {
    Rig<CarGearSound> r;
    r.sound.gearSound = LevelClip("click", 0.2f, 5.0);  // long, so that every click is still playing
    r.rt.Frame(0.0f);
    struct Step {
        int gear, clicks;  // clicks heard so far
    };
    for (const Step& s : {Step{1, 1}, Step{2, 2}, Step{1, 3}, Step{0, 3}, Step{-1, 4}, Step{0, 4}, Step{6, 5}}) {
        SCOPED_TRACE(s.gear);
        r.drivetrain.set_gear(s.gear);  // sends "OnGearChanged" to the object
        EXPECT_EQ(r.source.playingOneShots(), s.clicks);
    }
}

struct BumpRig : Rig<RoadBumpSound> {
    Engine::Rigidbody& body = car.AddComponent<Engine::Rigidbody>();
    explicit BumpRig(float minInterval) {
        body.set_useGravity(false);
        sound.bumpSound = LevelClip("thump", 0.2f, 5.0);
        sound.speedThreshold = 5;
        sound.minInterval = minInterval;
        rt.Frame(0.0f);
    }
};

TEST(RoadBumpSound, ThumpsAboveTheSpeedThresholdAtMostOncePerInterval) {
    struct Case {
        const char* what;
        float minInterval, forwardSpeed;
        bool turned;  // facing +x, with some sideways speed that does not count
        int messages, thumps;
    };
    const Case cases[] = {
        {"four wheels in one step", 0.05f, 20, true, 4, 1},
        {"no interval: every message", 0.0f, 20, true, 4, 4},
        {"reversing", 0.0f, -20, true, 2, 0},
        {"at the threshold", 0.0f, 5, false, 2, 0},
        {"just above it", 0.0f, 5.01f, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BumpRig r(c.minInterval);
        if (c.turned) {
            r.car.transform().set_rotation(Engine::AngleAxis(90, Engine::Vec3::Up()));
            r.body.set_velocity({c.forwardSpeed, 0, 3});
        } else {
            r.body.set_velocity({0, 0, c.forwardSpeed});
        }
        r.rt.RunFrames(6, kFrame);  // more than any interval since the start
        for (int i = 0; i < c.messages; ++i) r.car.SendMessage("OnRoadJointBump");
        EXPECT_EQ(r.source.playingOneShots(), c.thumps);
    }
    // The interval counts frame time: 0.05 s after a thump the next one comes.
    BumpRig r(0.05f);
    r.body.set_velocity({0, 0, 20});
    r.rt.RunFrames(6, kFrame);
    r.car.SendMessage("OnRoadJointBump");
    r.rt.RunFrames(2, kFrame);
    r.car.SendMessage("OnRoadJointBump");
    EXPECT_EQ(r.source.playingOneShots(), 1);
    r.rt.RunFrames(1, kFrame);
    r.car.SendMessage("OnRoadJointBump");
    EXPECT_EQ(r.source.playingOneShots(), 2);
}

// The real car over the road's joint strips (0.8 m where two pieces meet) at 20 m/s: each axle's
// two wheels report together for a few physics steps, which the scene's interval makes one thump
// per axle.
TEST(RoadBumpSound, OnTheRealCarEachAxleThumpsOnceOverAJoint) {
    CarOnGround s;
    s.Box({0, -0.495f, 20}, {12, 1, 0.8f}, Content::kJointLayer);  // flush with the road, 0.8 m long
    s.runtime->Build([&] { Content::AddCarAudio(*s.runtime->activeScene(), *s.car, nullptr); });
    s.runtime->Frame(0.0f);
    Engine::AudioSource& thumps = *s.Child(Content::kBumpSoundName).GetComponent<Engine::AudioSource>();
    std::vector<int> started;
    int playing = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Engine::Vec3 v = s.body.velocity();
        s.body.set_velocity({0, v.y, 20});
        s.runtime->Frame(kFrame);
        if (thumps.playingOneShots() > playing) started.push_back(frame);
        playing = thumps.playingOneShots();
    }
    ASSERT_EQ(started.size(), 2u) << "front axle, then rear";
    // 2.6 m apart at 20 m/s: 0.13 s, eight frames.
    EXPECT_NEAR(started[1] - started[0], 8, 1);
}

}  // namespace
}  // namespace Kestrel
