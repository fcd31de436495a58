#include "vehicle/car_body.h"

#include <gtest/gtest.h>

#include "platform/physics/collision.h"
#include "vehicle_rig.h"
#include "../support/vec_near.h"

namespace Corvid::Vehicle {
namespace {

using Kestrel::Testing::VecNear;
using Kestrel::Engine::Collision;
using Kestrel::Engine::ContactPoint;
using Kestrel::Engine::Vec3;
using Testing::Rig;

// The real component, with its contact hooks callable so that a test can hand it exact contacts.
struct ContactCarBody : CarBody {
    using CarBody::OnContactBegin;
    using CarBody::OnContactStay;
};

struct BodyRig : Rig {
    ContactCarBody* carBody = nullptr;
    Kestrel::Engine::GameObject* marker = nullptr;
    // Without gravity the world has none, so that CarBody's extra gravity is none either.
    explicit BodyRig(bool gravity, bool withCarBody = true) {
        if (!gravity) Kestrel::Engine::PhysicsWorld::Of(*runtime).set_gravity({0, 0, 0});
        Build({}, [&](Kestrel::Engine::GameObject& car) {
            marker = &runtime->CreateObject("CenterOfMass");
            marker->transform().SetParent(&car.transform(), false);
            marker->transform().set_localPosition({0, -0.1f, 0.2f});
            if (withCarBody) {
                carBody = &car.AddComponent<ContactCarBody>();
                carBody->centerOfMass = &marker->transform();
            }
        }, gravity);
        Frame(0);
    }
    Vec3 VelocityChangeOverOneStep() {
        Vec3 before = rigidbody->velocity();
        Frame();
        return rigidbody->velocity() - before;
    }
};

TEST(CarBody, SetsTheMassPropertiesOnceAtStart) {
    BodyRig plain(false, false), rig(false);
    // The moments the physics derives for the same centre of mass and axes.
    plain.rigidbody->set_centerOfMass({0, -0.1f, 0.2f});
    plain.rigidbody->set_inertiaTensorRotation(Kestrel::Engine::Euler(5, 0, 0));
    const Vec3 base = plain.rigidbody->inertiaTensor();
    const Vec3 tensor = rig.rigidbody->inertiaTensor();
    EXPECT_NEAR(tensor.x, base.x, base.x * 1e-4f);
    EXPECT_NEAR(tensor.y, base.y * 3.25f, base.y * 1e-3f);
    EXPECT_NEAR(tensor.z, base.z, base.z * 1e-4f);
    EXPECT_TRUE(VecNear(rig.rigidbody->centerOfMass(), {0, -0.1f, 0.2f}, 1e-5f));
    const auto r = rig.rigidbody->inertiaTensorRotation();
    const auto e = Kestrel::Engine::Euler(5, 0, 0);
    EXPECT_NEAR(std::fabs(Kestrel::Engine::Dot(r, e)), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(rig.rigidbody->maxAngularVelocity(), 0.7f);
    EXPECT_FLOAT_EQ(rig.rigidbody->sleepThreshold(), 0.1f);
}

TEST(CarBody, AtRestFeelsOneAndAHalfGravitiesAndNoDownforce) {
    BodyRig rig(true);
    const float g = Kestrel::Engine::PhysicsWorld::Of(*rig.runtime).gravity().y;
    EXPECT_TRUE(VecNear(rig.VelocityChangeOverOneStep(), {0, 1.5f * g * 0.02f, 0}, 1e-4f));
    // Twice as much gravity with a multiplier of 3.
    rig.carBody->gravityMultiplier = 3;
    EXPECT_TRUE(VecNear(rig.VelocityChangeOverOneStep(), {0, 3 * g * 0.02f, 0}, 1e-4f));
}

TEST(CarBody, DownforceGrowsWithSpeedAlongTheCarsOwnUp) {
    BodyRig rig(false);
    rig.body->transform().set_rotation(Kestrel::Engine::Euler(0, 0, 30));
    rig.Frame();
    const Vec3 up = rig.body->transform().up();
    rig.rigidbody->set_velocity({0, 0, 20});
    // 10 N per m/s: 200 N on 1000 kg for 0.02 s.
    EXPECT_TRUE(VecNear(rig.VelocityChangeOverOneStep(), up * -0.004f, 2e-5f));
}

TEST(CarBody, ScrapingBrakesAlongTheCarsAxisAboveWalkingSpeed) {
    const struct { float velocityZ, expectedChangeZ; } cases[] = {
        {-10, +0.05f},  // backward: pushed forward by 2500 N
        {10, -0.05f},
        {2, 0},         // 2.5 m/s or below: nothing
        {-2.5f, 0},
    };
    for (auto c : cases) {
        BodyRig rig(false);
        rig.rigidbody->set_velocity({0, 0, c.velocityZ});
        rig.carBody->OnContactStay(Collision{});
        const Vec3 dv = rig.VelocityChangeOverOneStep();
        EXPECT_NEAR(dv.z, c.expectedChangeZ, 1e-4f) << c.velocityZ;
        EXPECT_NEAR(dv.x, 0.0f, 1e-6f);
    }
}

TEST(CarBody, AnImpactKillsTheSpinAndPushesBackAwayAndDown) {
    const struct { std::vector<Vec3> normals; Vec3 impulse; } cases[] = {
        // 30 m/s: 60 N*s backward, 60 along the mean normal, 30 down.
        {{{1, 0, 0}, {1, 0, 0}}, {60, -30, -60}},
        {{{1, 0, 0}, {0, 1, 0}}, {30, 0, -60}},
        {{{1, 0, 0}, {-1, 0, 0}}, {0, -30, -60}},  // normals cancel: no sideways push
        {{}, {0, -30, -60}},                        // no points reported: no sideways push either
    };
    for (const auto& c : cases) {
        BodyRig rig(false);
        rig.rigidbody->set_angularVelocity({0, 0.5f, 0});
        Collision collision;
        collision.relativeVelocity = {0, 0, -30};
        for (Vec3 n : c.normals) collision.contacts.push_back(ContactPoint{{}, n});
        const Vec3 before = rig.rigidbody->velocity();
        rig.carBody->OnContactBegin(collision);
        EXPECT_FLOAT_EQ(rig.rigidbody->angularVelocity().Length(), 0.0f);
        // Impulses act at once (a step later downforce would already add to them).
        EXPECT_TRUE(VecNear(rig.rigidbody->velocity() - before, c.impulse / 1000.0f, 1e-5f));
    }
}

}  // namespace
}  // namespace Corvid::Vehicle
