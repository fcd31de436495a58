#include <gtest/gtest.h>

#include "content/layers.h"
#include "vehicle/anti_oversteer.h"
#include "vehicle/stabilizer.h"
#include "vehicle_rig.h"

namespace Corvid::Vehicle {
namespace {

using Kestrel::Engine::Vec3;
using Testing::Rig;

// A floating body with an axle of two wheels; ground only under the wheels asked for. The wheel
// mounts are 0.45 m above the ground: with the 0.35 m wheel and 0.2 m of travel that is an
// extension of 0.5.
struct AxleRig : Rig {
    Stabilizer* bar = nullptr;
    AxleRig(bool groundLeft, bool groundRight, float coefficient, float leftTop = 0, float rightTop = 0) {
        runtime->Build([&] {
            auto ground = [&](float x, float top) {
                auto& g = runtime->CreateObject("Ground");
                g.transform().set_position({x, top - 0.5f, 0});
                g.AddComponent<Kestrel::Engine::BoxCollider>().set_size({1.0f, 1.0f, 6.0f});
            };
            if (groundLeft) ground(-0.8f, leftTop);
            if (groundRight) ground(0.8f, rightTop);
        });
        Build({{-0.8f, 0, 0}, {0.8f, 0, 0}}, [&](Kestrel::Engine::GameObject& car) {
            car.layer = Kestrel::Content::kPlayerLayer;
            car.transform().set_position({0, 0.45f, 0});
            bar = &car.AddComponent<Stabilizer>();
            bar->coefficient = coefficient;
        });
        bar->leftWheel = &collider(0);
        bar->rightWheel = &collider(1);
        Frame(0);
    }
    // Body velocity after the second step: the first finds the ground, the bar acts in the second.
    Vec3 VelocityAfterTwoSteps() {
        Frame();
        Frame();
        return rigidbody->velocity();
    }
};

TEST(Stabilizer, PushesOnlyGroundedWheelsByTheDifferenceInExtension) {
    const struct { bool left, right; float expectedVy; } cases[] = {
        {false, false, 0},  // in the air: nothing
        {true, false, 0.5f * 10000 * 0.02f / 1000},   // left at 0.5, right taken as 1: left pushed up
        {false, true, 0.5f * 10000 * 0.02f / 1000},   // mirrored
        {true, true, 0},    // level: both at 0.5
    };
    for (auto c : cases) {
        AxleRig with(c.left, c.right, 10000), without(c.left, c.right, 0);
        const Vec3 dv = with.VelocityAfterTwoSteps() - without.VelocityAfterTwoSteps();
        // The body rises a little on its springs in the first step, so the bar reads a slightly
        // longer extension than the 0.5 it was put down at.
        EXPECT_NEAR(dv.y, c.expectedVy, 0.1f * c.expectedVy + 1e-5f) << c.left << c.right;
        if (c.expectedVy > 0) {
            EXPECT_GT(dv.y, 0.85f * c.expectedVy);
        }
        EXPECT_NEAR(dv.x, 0.0f, 2e-3f);
    }
}

TEST(Stabilizer, PullsTheExtendedSideDownAndPushesTheCompressedSideUp) {
    // Ground 0.1 m higher on the left, 0.09 m lower on the right: extensions 0 and 0.95.
    AxleRig with(true, true, 10000, 0.1f, -0.09f), without(true, true, 0, 0.1f, -0.09f);
    with.VelocityAfterTwoSteps();
    without.VelocityAfterTwoSteps();
    // Force (0 - 0.95) * 10000: left gets 9500 up, right 9500 down: no net lift, a roll to the right.
    const Vec3 dw = with.rigidbody->angularVelocity() - without.rigidbody->angularVelocity();
    const Vec3 dv = with.rigidbody->velocity() - without.rigidbody->velocity();
    EXPECT_NEAR(dv.y, 0.0f, 1e-4f);
    EXPECT_LT(dw.z, -1e-3f);  // left side up: a rotation about z turning up toward -x is negative
}

TEST(AntiOversteer, LowersGripOnlyWhenSteeredTowardTheSlide) {
    const struct { Vec3 velocity; float yawRate, steer, expected; } cases[] = {
        {{1, 0, 10}, 3, 10, 0.7f},    // sliding right, steered right, 3 rad/s
        {{1, 0, 10}, 3, -10, 1.0f},   // steered away from the slide
        {{1, 0, 10}, 3, 0, 1.0f},     // unsteered
        {{-1, 0, 10}, -5, -10, 0.5f}, // sliding left, steered left, 5 rad/s either way
        {{0, 0, 0}, 3, 10, 1.0f},     // at rest there is no slide
    };
    for (const auto& c : cases) {
        Rig rig;
        AntiOversteer* aid = nullptr;
        rig.Build({{-0.8f, 0, 1.3f}}, [](auto&) {});
        rig.collider(0).sidewaysFriction.stiffness = 1.3f;
        rig.runtime->Build([&] { aid = &rig.wheels[0]->gameObject().AddComponent<AntiOversteer>(); });
        rig.rigidbody->set_maxAngularVelocity(50);
        rig.Frame(0);
        EXPECT_FLOAT_EQ(aid->oldStiffness, 1.3f);
        rig.wheels[0]->set_angle(c.steer);
        rig.rigidbody->set_velocity(c.velocity);
        rig.rigidbody->set_angularVelocity({0, c.yawRate, 0});
        rig.Frame();
        EXPECT_NEAR(rig.collider(0).sidewaysFriction.stiffness, 1.3f * c.expected, 1e-5f)
            << c.velocity.x << " " << c.steer;
        EXPECT_FLOAT_EQ(rig.collider(0).sidewaysFriction.extremumSlip, 0.15f);  // the rest untouched
        EXPECT_NEAR(aid->angularVelo, c.yawRate, 1e-5f);
        if (c.velocity.x != 0) {
            EXPECT_EQ(aid->angle < 0, c.velocity.x > 0);
        }
    }
}

}  // namespace
}  // namespace Corvid::Vehicle
