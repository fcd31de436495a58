#include <gtest/gtest.h>

#include "content/layers.h"
#include "player_car_scene.h"
#include "vehicle/brakes.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"
#include "vehicle/wheel.h"
#include "vehicle_rig.h"

namespace Corvid::Vehicle {
namespace {

using Kestrel::Engine::Vec3;
using Kestrel::Engine::WheelCollider;
using Testing::PlayerCarScene;
using Testing::Rig;

TEST(Wheel, HandsItsInputsToTheWheelColliderEachPhysicsStep) {
    Rig rig;
    rig.Build({{0, 0, 0}}, [](auto&) {});
    Wheel& wheel = *rig.wheels[0];
    WheelCollider& collider = rig.collider(0);
    rig.Frame(0);  // start: sub-stepping configured, collider found
    const struct { float brake, handBrake, damping, torque, angle, brakeTorque, dampingRate; } cases[] = {
        {1, 1, 0, 0, 0, 5400, 0.01f},       // full brake and full hand brake
        {0, 0, 1.2f, 0, 0, 0, 1.21f},       // engine braking from the drivetrain
        {0.5f, 0, 0, 300, -12, 2500, 0.01f},
        {0, 0.25f, 0.15f, -80, 30, 100, 0.16f},
    };
    for (auto c : cases) {
        wheel.set_brake(c.brake);
        wheel.set_handBrake(c.handBrake);
        wheel.set_damping(c.damping);
        wheel.set_torque(c.torque);
        wheel.set_angle(c.angle);
        rig.Frame();
        EXPECT_FLOAT_EQ(collider.brakeTorque, c.brakeTorque);
        EXPECT_FLOAT_EQ(collider.wheelDampingRate, c.dampingRate);
        EXPECT_FLOAT_EQ(collider.motorTorque, c.torque);
        EXPECT_FLOAT_EQ(collider.steerAngle, c.angle);
    }
}

TEST(Wheel, InTheAirHasNoContactRecord) {
    Rig rig;
    rig.Build({{0, 0, 0}}, [](auto&) {});
    rig.Frame();
    rig.Frame();
    Wheel& wheel = *rig.wheels[0];
    EXPECT_FALSE(wheel.onGround());
    EXPECT_EQ(wheel.groundingCollider(), nullptr);
    EXPECT_FALSE(wheel.contactPoint());
    EXPECT_FALSE(wheel.normal());
    EXPECT_FALSE(wheel.forwardDir());
    EXPECT_FALSE(wheel.sidewayDir());
    EXPECT_FALSE(wheel.forwardSlip());
    EXPECT_FALSE(wheel.sidewaySlip());
}

// Receives the bump message on the body, counting it.
struct BumpCounter : Kestrel::Engine::Component {
    int count = 0;
    BumpCounter() { HandleMessage<BumpCounter>("OnRoadJointBump", &BumpCounter::OnRoadJointBump); }
    void OnRoadJointBump() { ++count; }
};

TEST(Wheel, StandingOnAJointSendsTheBumpUpwardsEveryPhysicsStep) {
    Rig rig;
    Kestrel::Content::SetUpLayers(*rig.runtime);
    BumpCounter* counter = nullptr;
    Kestrel::Engine::GameObject* joint = nullptr;
    rig.runtime->Build([&] {
        joint = &rig.runtime->CreateObject("Joint");
        joint->layer = Kestrel::Content::kJointLayer;
        joint->transform().set_position({0, -0.5f, 0});
        joint->AddComponent<Kestrel::Engine::BoxCollider>().set_size({10, 1, 10});
    });
    // Mount 0.45 m above the joint's top: the 0.35 m wheel with 0.2 m of travel reaches it.
    rig.Build({{0, 0, 0}}, [&](Kestrel::Engine::GameObject& body) {
        body.transform().set_position({0, 0.45f, 0});
        counter = &body.AddComponent<BumpCounter>();
    });
    rig.rigidbody->set_isKinematic(true);  // stands still over the joint
    rig.Frame(0);
    rig.Frame();  // the first step finds the ground; the wheel reads it the step after
    const int before = counter->count;
    for (int i = 0; i < 5; ++i) rig.Frame();
    EXPECT_EQ(counter->count - before, 5);
    Wheel& wheel = *rig.wheels[0];
    ASSERT_TRUE(wheel.contactPoint());
    EXPECT_EQ(wheel.groundingCollider(), joint->GetComponent<Kestrel::Engine::BoxCollider>());
    EXPECT_NEAR(wheel.contactPoint()->y, 0.0f, 1e-4f);
    EXPECT_TRUE(rig.runtime->errors().empty());

    // On the road layer the wheel says nothing.
    joint->layer = Kestrel::Content::kRoadLayer;
    rig.Frame();
    const int onRoad = counter->count;
    rig.Frame();
    EXPECT_EQ(counter->count, onRoad);
}

TEST(Brakes, ClampsAndCopiesBothPositionsIntoEveryWheel) {
    PlayerCarScene scene;
    Brakes& brakes = scene.Get<Brakes>();
    ASSERT_EQ(brakes.wheels.size(), 4u);
    const struct { float set, expected; } cases[] = {{1.5f, 1}, {-0.5f, 0}, {0.3f, 0.3f}};
    for (auto c : cases) {
        brakes.set_brake(c.set);
        brakes.set_handbrake(c.set);
        EXPECT_FLOAT_EQ(brakes.brake(), c.expected);
        EXPECT_FLOAT_EQ(brakes.handbrake(), c.expected);
    }
    // The controller writes the brakes every frame; drive them through it.
    scene.Get<CarController>().InputBrake(1);
    scene.Get<CarController>().InputHandBrake(1);
    for (int i = 0; i < 12; ++i) scene.runtime->Frame(0.02f);
    for (const char* name : Kestrel::Content::kWheelNames) {
        Wheel& wheel = *scene.Child(name).GetComponent<Wheel>();
        EXPECT_FLOAT_EQ(wheel.brake(), 1.0f) << name;
        EXPECT_FLOAT_EQ(wheel.handBrake(), 1.0f) << name;
        // Which wheels hold a hand brake is their own torque: the rear ones on this car.
        const bool front = name[5] == 'F';
        EXPECT_FLOAT_EQ(wheel.GetComponent<WheelCollider>()->brakeTorque, front ? 5000.0f : 5400.0f) << name;
    }
}

}  // namespace
}  // namespace Corvid::Vehicle
