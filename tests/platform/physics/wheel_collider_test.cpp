/*
 * Tests the wheel collider from its friction curve up to a whole car. WheelRig builds a body on
 * four wheels, with or without ground below, and advances it in frames of 0.02 s. The tests set
 * torques, brakes, steering, layer masks or the body's velocity, let frames pass, and then read
 * ground hits, wheel speed and pose. At least one frame runs between changing an input and reading
 * the wheels.
 */
#include "platform/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {
namespace {

TEST(WheelFrictionCurve, RisesToTheExtremumThenSettlesOnTheAsymptote) {
    WheelFrictionCurve c{0.2f, 1.0f, 0.6f, 0.7f, 1.0f};
    EXPECT_FLOAT_EQ(c.Evaluate(0), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(-0.2f), 1.0f);  // magnitude only
    EXPECT_FLOAT_EQ(c.Evaluate(0.6f), 0.7f);
    EXPECT_FLOAT_EQ(c.Evaluate(5.0f), 0.7f);
    float previous = 0;
    for (float s = 0.01f; s <= 0.2f; s += 0.01f) {
        EXPECT_GT(c.Evaluate(s), previous) << s;
        previous = c.Evaluate(s);
    }
    // The sample points keep clear of the knees at 0.2 and 0.6, so both ends of each difference
    // lie on one piece of the curve; 0.59 + 0.001 is still below 0.6.
    for (float s : {0.05f, 0.15f, 0.3f, 0.45f, 0.59f}) {
        const float h = 1e-3f;
        EXPECT_NEAR(c.Slope(s), (c.Evaluate(s + h) - c.Evaluate(s - h)) / (2 * h), 0.02f) << s;
    }
    c.stiffness = 0.5f;
    EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 0.35f);
}

// A 1000 kg box on four wheels over a flat ground, no extra forces: the wheel model alone.
struct WheelRig {
    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>();
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;
    static constexpr int kCarLayer = 9;

    explicit WheelRig(float height = 0.0f, bool ground = true) {
        runtime->printErrors = false;
        runtime->Build([&] {
            if (ground) {
                // A triangle mesh, as roads are: rays meet it exactly.
                auto mesh = std::make_shared<MeshCollider::Mesh>();
                mesh->vertices = {{-200, 0, -200}, {200, 0, -200}, {-200, 0, 200}, {200, 0, 200}};
                mesh->indices = {0, 2, 1, 1, 2, 3};
                runtime->CreateObject("Ground").AddComponent<MeshCollider>().set_mesh(mesh);
            }
            car = &runtime->CreateObject("Car");
            car->layer = kCarLayer;
            car->transform().set_position({0, height, 0});
            body = &car->AddComponent<Rigidbody>();
            body->set_mass(1000);
            auto& box = car->AddComponent<BoxCollider>();  // clear of the ground, around the mounts
            box.set_size({1.6f, 0.5f, 4.0f});
            box.set_center({0, 0.5f, 0});
            // The order fixes the indices the tests use: 0 front left, 1 front right, 2 rear left,
            // 3 rear right. SetMotor starts at 2, so by default it drives the rear pair.
            for (Vec3 p : {Vec3{-0.8f, 0, 1.3f}, Vec3{0.8f, 0, 1.3f}, Vec3{-0.8f, 0, -1.3f}, Vec3{0.8f, 0, -1.3f}}) {
                auto& w = runtime->CreateObject("Wheel");
                w.layer = kCarLayer;
                w.transform().SetParent(&car->transform(), false);
                w.transform().set_localPosition(p + Vec3{0, 0.45f, 0});  // mount 0.45 above the origin
                wheels.push_back(&w.AddComponent<WheelCollider>());
            }
        });
        runtime->Frame(0);
    }
    void Run(float seconds) {
        // Rounding matters because 0.02 has no exact binary form: a quotient that should be whole
        // can fall just below it, and a plain cast would then lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) runtime->Frame(0.02f);
    }
    void SetMotor(float torque, int from = 2) {
        for (int i = from; i < 4; ++i) wheels[static_cast<std::size_t>(i)]->motorTorque = torque;
    }
    void SetBrake(float torque) {
        for (auto* w : wheels) w->brakeTorque = torque;
    }
    float ForwardSpeed() const { return Dot(body->velocity(), car->transform().forward()); }
};

TEST(WheelCollider, CarriesTheBodyAtTheTargetPositionOfItsTravel) {
    WheelRig rig;
    rig.Run(2.0f);
    float total = 0;
    for (auto* w : rig.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        ASSERT_TRUE(w->isGrounded());
        total += hit.force;
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
        EXPECT_NE(hit.collider, nullptr);
        Vec3 position;
        Quat rotation;
        w->GetWorldPose(position, rotation);
        // Resting at half the 0.2 m travel: the wheel centre one radius above the ground.
        EXPECT_NEAR(position.y, w->radius, 2e-3f);
    }
    EXPECT_NEAR(total, 1000 * 9.81f, 20.0f);
    EXPECT_LT(rig.body->velocity().Length(), 1e-3f);
}

TEST(WheelCollider, DroppedFromAMetreSettlesWithinASecondAndThenStaysPut) {
    WheelRig rig(1.0f);
    // The fall takes a little under half a second, which leaves the suspension the rest of this
    // second to absorb it. The tighter speed limit applies only after five more.
    rig.Run(1.0f);
    const Vec3 settled = rig.car->transform().position();
    EXPECT_LT(rig.body->velocity().Length(), 0.05f);
    rig.Run(5.0f);
    EXPECT_LT(Distance(rig.car->transform().position(), settled), 0.01f);
    EXPECT_LT(rig.body->velocity().Length(), 1e-3f);
}

TEST(WheelCollider, MotorTorqueDrivesWithPositiveSlipAndCoastingRollsFree) {
    WheelRig rig;
    rig.Run(0.5f);
    rig.SetMotor(400);
    rig.Run(2.0f);
    EXPECT_GT(rig.ForwardSpeed(), 2.0f);
    WheelHit hit;
    ASSERT_TRUE(rig.wheels[2]->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.0f);
    EXPECT_LT(hit.forwardSlip, 0.2f);  // within grip: 800 N*m on 1000 kg is gentle
    EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-4f);
    EXPECT_GT(rig.wheels[2]->rpm(), 0.0f);
    rig.SetMotor(0);
    rig.Run(1.0f);
    const float v = rig.ForwardSpeed();
    ASSERT_TRUE(rig.wheels[0]->GetGroundHit(hit));
    EXPECT_NEAR(hit.forwardSlip, 0.0f, 0.01f);
    // Rolling without slip ties spin to speed: rpm / 60 * 2 pi is the spin in rad/s, and the
    // radius turns that into tread speed. Wheel 0 is a front wheel that had no motor torque, so
    // the road alone drives it.
    EXPECT_NEAR(rig.wheels[0]->rpm() / 60 * 2 * kPi * rig.wheels[0]->radius, v, 0.05f);
    EXPECT_NEAR(std::fabs(hit.sidewaysSlip), 0.0f, 1e-3f);
}

TEST(WheelCollider, BrakesLockTheWheelsAndHoldTheCarOnceStopped) {
    WheelRig rig;
    rig.Run(0.5f);
    rig.body->set_velocity({0, 0, 15});
    rig.Run(0.2f);
    rig.SetBrake(5000);
    rig.Run(0.2f);
    WheelHit hit;
    ASSERT_TRUE(rig.wheels[0]->GetGroundHit(hit));
    EXPECT_FLOAT_EQ(rig.wheels[0]->rpm(), 0.0f);
    EXPECT_LT(hit.forwardSlip, -0.5f);  // sliding
    // Stopping from 15 m/s within these 4.2 s of braking takes about 3.6 m/s² on average. The run
    // after it looks for creep, allowing under 1 mm in 2 s.
    rig.Run(4.0f);
    EXPECT_LT(rig.body->velocity().Length(), 1e-3f);
    const Vec3 stopped = rig.car->transform().position();
    rig.Run(2.0f);
    EXPECT_LT(Distance(rig.car->transform().position(), stopped), 1e-3f);
}

TEST(WheelCollider, SidewaysSlipIsTheSlipAngleAndTheTyrePushesBack) {
    WheelRig rig;
    rig.Run(0.5f);
    rig.body->set_velocity({2, 0, 20});  // sliding right at about 5.7 degrees
    rig.runtime->Frame(0.02f);
    WheelHit hit;
    ASSERT_TRUE(rig.wheels[0]->GetGroundHit(hit));
    // The slip is an angle in radians: atan(0.1) = 0.0997. It is read after a single frame because
    // the tyre force starts to take the sideways speed away at once.
    EXPECT_NEAR(hit.sidewaysSlip, std::atan(2.0f / 20.0f), 0.01f);
    EXPECT_LT(rig.body->velocity().x, 2.0f);
    rig.Run(1.0f);
    // The slide is taken out: the car travels where it points again.
    EXPECT_LT(std::fabs(Dot(rig.body->velocity(), rig.car->transform().right())), 0.05f);
}

TEST(WheelCollider, SteeringTurnsTheTyreAndTheCar) {
    WheelRig rig;
    rig.Run(0.5f);
    rig.body->set_velocity({0, 0, 10});
    rig.wheels[0]->steerAngle = 10;
    rig.wheels[1]->steerAngle = 10;
    rig.Run(1.0f);
    WheelHit hit;
    ASSERT_TRUE(rig.wheels[0]->GetGroundHit(hit));
    EXPECT_GT(rig.body->velocity().x, 0.5f);  // to the right
    // A wheel turned 10 degrees to the right has sin 10° = 0.174 of its forward direction along
    // the car's right, so 0.1 settles the sign and leaves some room.
    EXPECT_GT(Dot(hit.forwardDir, rig.car->transform().right()), 0.1f);
    Vec3 p;
    Quat r;
    rig.wheels[0]->GetWorldPose(p, r);
    // The axle stays level and turns with the steering; the spin turns about it.
    const Vec3 axle = r * Vec3::Right();
    EXPECT_NEAR(Dot(axle, rig.car->transform().up()), 0.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(rig.car->transform().right(), axle, rig.car->transform().up()), 10.0f, 0.05f);
}

TEST(WheelCollider, InTheAirTheWheelSpinsFreelyAndTheBrakeStopsItWithoutReversing) {
    WheelRig rig(0.0f, false);
    WheelCollider& w = *rig.wheels[2];
    w.wheelDampingRate = 0;
    w.motorTorque = 100;
    rig.runtime->Frame(0.02f);
    EXPECT_FALSE(w.isGrounded());
    WheelHit hit;
    EXPECT_FALSE(w.GetGroundHit(hit));
    const float inertia = 0.5f * w.mass * w.radius * w.radius;
    EXPECT_NEAR(w.rpm(), 100 / inertia * 0.02f * 60 / (2 * kPi), 0.01f);
    w.motorTorque = 0;
    w.brakeTorque = 1e5f;
    rig.runtime->Frame(0.02f);
    EXPECT_FLOAT_EQ(w.rpm(), 0.0f);
    rig.runtime->Frame(0.02f);
    EXPECT_FLOAT_EQ(w.rpm(), 0.0f);
    // The pose hangs at full extension.
    Vec3 p;
    Quat r;
    w.GetWorldPose(p, r);
    // The car is falling by now, so the wheel centre is measured from its mount and not from a
    // fixed height.
    EXPECT_NEAR(p.y, w.transform().position().y - w.suspensionDistance, 1e-4f);
}

TEST(WheelCollider, TheLayerMaskChoosesWhatTheWheelsStandOn) {
    WheelRig rig;
    // The mask holds one bit for each layer, and ~1 clears bit 0 alone. The later mask is 512 | 1
    // = 513, as the shift binds tighter than the or.
    for (auto* w : rig.wheels) w->layerMask = ~1;  // not the ground's layer 0
    rig.runtime->Frame(0.02f);
    for (auto* w : rig.wheels) EXPECT_FALSE(w->isGrounded());
    // The car's own layer is never hit, even when asked for: the mount points are inside its box.
    for (auto* w : rig.wheels) w->layerMask = 1 << WheelRig::kCarLayer | 1;
    rig.runtime->Frame(0.02f);
    for (auto* w : rig.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(&hit.collider->gameObject(), rig.runtime->Find("Ground"));
    }
}

}  // namespace
}  // namespace Kestrel::Engine
