// Sparks on the real car's body: emitters follow the contact points of a scrape above the speed
// limit, and stop emitting once their time after the last contact has run out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car_on_ground.h"
#include "platform/physics/collision.h"
#include "platform/render/particle_system.h"
#include "presentation/car_spark.h"

namespace Kestrel {
namespace {

using Engine::Vec3;
using PresentationTesting::CarOnGround;

// Lets a test hand the component a contact report of its own making.
struct ReportedCarSpark : CarSpark {
    using CarSpark::OnContactStay;
};

struct SparkingCar : CarOnGround {
    ReportedCarSpark* spark = nullptr;
    std::vector<Engine::ParticleSystem*> emitters;

    explicit SparkingCar(int emitterCount, float minSpeed = 5, float duration = 0.1f) {
        runtime->Build([&] {
            spark = &car->AddComponent<ReportedCarSpark>();
            spark->minSpeed = minSpeed;
            spark->duration = duration;
            spark->rigidbody = &body;
            for (int i = 0; i < emitterCount; ++i) {
                Engine::GameObject& o = runtime->CreateObject("Spark" + std::to_string(i));
                o.transform().SetParent(&car->transform(), false);
                auto& ps = o.AddComponent<Engine::ParticleSystem>();
                emitters.push_back(&ps);
                spark->sparks.emplace_back(ps);
            }
        });
        runtime->Frame(0.0f);  // its start makes the timers
    }

    static Engine::Collision Scrape(int points) {
        Engine::Collision c;
        for (int i = 0; i < points; ++i) {
            Engine::ContactPoint p;
            p.point = {1.0f + static_cast<float>(i), 0.5f, 2.0f * static_cast<float>(i)};
            c.contacts.push_back(p);
        }
        return c;
    }
};

TEST(CarSpark, EmitterIServesContactPointIAndPointsBeyondTheEmittersAreIgnored) {
    SparkingCar s(4);
    ASSERT_EQ(s.spark->timer.size(), 4u);
    s.body.set_velocity({0, 0, 20});
    const Engine::Collision scrape = SparkingCar::Scrape(5);
    s.spark->OnContactStay(scrape);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(s.emitters[i]->isPlaying());
        EXPECT_LT(Engine::Distance(s.emitters[i]->transform().position(), scrape.contacts[i].point), 1e-4f);
        EXPECT_FLOAT_EQ(s.spark->timer[i], 0.1f);
        EXPECT_GT(Engine::Distance(s.emitters[i]->transform().position(), scrape.contacts[4].point), 1.0f);
    }
    // Fewer points than emitters: the others are left as they are.
    SparkingCar few(4);
    few.body.set_velocity({0, 0, 20});
    few.spark->OnContactStay(SparkingCar::Scrape(2));
    EXPECT_TRUE(few.emitters[1]->isPlaying());
    EXPECT_FALSE(few.emitters[2]->isPlaying());
    EXPECT_EQ(few.spark->timer[2], 0.0f);
}

TEST(CarSpark, TheBodyMustExceedMinSpeed) {
    struct Case {
        float speed;
        bool sparks;
    };
    for (const Case& c : {Case{12.0f, false}, Case{12.01f, true}, Case{3.0f, false}}) {
        SCOPED_TRACE(c.speed);
        SparkingCar s(2, 12.0f);
        s.body.set_velocity({0, 0, c.speed});
        ASSERT_EQ(s.body.velocity().Length(), c.speed);
        s.spark->OnContactStay(SparkingCar::Scrape(2));
        EXPECT_EQ(s.emitters[0]->isPlaying(), c.sparks);
        EXPECT_EQ(s.spark->timer[0], c.sparks ? 0.1f : 0.0f);
    }
}

// Duration 0.1 s in frames of 0.05 s: playing after one frame, stopped (timer at 0) after the
// second, while the sparks already thrown fly on.
TEST(CarSpark, StopsEmittingWhenTheTimerRunsOutAndLetsLiveSparksFinish) {
    SparkingCar s(1);
    s.body.set_velocity({0, 0, 20});
    s.spark->OnContactStay(SparkingCar::Scrape(1));
    s.runtime->Frame(0.05f);
    EXPECT_TRUE(s.emitters[0]->isPlaying());
    EXPECT_GT(s.emitters[0]->particleCount(), 0);
    s.runtime->Frame(0.05f);
    EXPECT_LE(s.spark->timer[0], 0.0f);
    EXPECT_FALSE(s.emitters[0]->isPlaying());
    EXPECT_TRUE(s.emitters[0]->isAlive());
    // A contact again restarts it.
    s.body.set_velocity({0, 0, 20});
    s.spark->OnContactStay(SparkingCar::Scrape(1));
    EXPECT_TRUE(s.emitters[0]->isPlaying());
}

// The car driven along a wall and pressed against it: the body's contacts reach the component
// through the physics world, the emitters run at the wall, and stop once the car is pulled away.
TEST(CarSpark, AScrapeAlongAWallThrowsSparksAtTheWall) {
    SparkingCar s(4, 5.0f, 0.2f);
    s.Box({1.4f, 1, 0}, {0.5f, 2, 400}, Content::kRoadRailLayer);  // inner face at x = 1.15
    bool sparked = false;
    for (int i = 0; i < 30; ++i) {
        Vec3 v = s.body.velocity();
        s.body.set_velocity({2, v.y, 20});
        s.runtime->Frame(0.02f);
        for (Engine::ParticleSystem* e : s.emitters)
            if (e->isPlaying()) {
                sparked = true;
                EXPECT_NEAR(e->transform().position().x, 1.15f, 0.15f);
            }
    }
    ASSERT_TRUE(sparked);
    s.car->transform().set_position(s.car->transform().position() + Vec3{-3, 0, 0});
    s.body.set_velocity({-2, 0, 20});
    s.runtime->RunFrames(20, 0.02f);
    for (Engine::ParticleSystem* e : s.emitters) EXPECT_FALSE(e->isPlaying());
}

}  // namespace
}  // namespace Kestrel
