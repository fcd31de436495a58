/*
 * Checks the rigid-body simulation by building a small scene in each test, stepping it a fixed
 * number of times and comparing the outcome with closed-form values or bounds. A test places
 * objects through PhysicsScene, takes a body with BodyOf, changes it through setters or force
 * calls, and reads back velocities, transforms or ray hits. No scene is shared between tests.
 * Order matters within a test: an impulse is read back at once, while continuous forces are read
 * after a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics_scene.h"

namespace Kestrel::Engine::Testing {
namespace {

TEST(RigidbodyTest, FallsUnderGravityStepByStep) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 100, 0}, {1, 1, 1}, 2);
    s.Step(50);
    // Semi-implicit Euler with the game's step: v_n = -g n dt, y_n = y0 - g dt² n(n+1)/2.
    const float g = 9.81f, n = 50;
    EXPECT_NEAR(BodyOf(box).velocity().y, -g * n * kStep, 1e-3f);
    // After 50 steps of 0.02 s the sum gives a drop of 9.81 * 0.0004 * 1275 = 5.003 m. The
    // continuous formula g t²/2 gives 4.905 m, so the tolerance tells this integration order from
    // others. Both checks also need linear drag to be zero by default.
    EXPECT_NEAR(box.transform().position().y, 100 - g * kStep * kStep * n * (n + 1) / 2, 1e-3f);
    EXPECT_EQ(s.runtime.time().physicsStepCount, 50u);
}

TEST(RigidbodyTest, RestsExactlyOnGroundAndSleeps) {
    PhysicsScene s;
    s.Ground();
    // The unit box rests with its centre at 0.5, so it falls 1 m and lands after about 23 steps.
    // The remaining steps let the contact settle before measuring starts.
    GameObject& box = s.Box({0, 1.5f, 0}, {1, 1, 1}, 5);
    s.Step(100);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 50; ++i) {
        s.Step();
        float y = box.transform().position().y;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    // The lowest height shows how deep the box ever sinks, and the spread catches a body that is
    // right on average but bounces between steps.
    EXPECT_NEAR(lo, 0.5f, 2e-3f);
    EXPECT_LT(hi - lo, 1e-4f) << "resting box jitters";
    EXPECT_NEAR(box.transform().position().x, 0, 1e-4f);
    s.Step(200);
    EXPECT_TRUE(BodyOf(box).IsSleeping());
    EXPECT_NEAR(box.transform().position().y, 0.5f, 2e-3f);
    BodyOf(box).AddForce({0, 1, 0});
    EXPECT_FALSE(BodyOf(box).IsSleeping()) << "a force wakes the body";
}

TEST(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected;  // m/s after one step for 10 units on 2 kg
    };
    // With a 0.02 s step the rows come to 0.1, 0.2, 5 and 10 m/s: Force is divided by the mass and
    // scaled by the step, Acceleration drops the mass, Impulse drops the step and VelocityChange
    // drops both.
    const Case cases[] = {
        {ForceMode::Force, 10 / 2.0f * kStep},
        {ForceMode::Acceleration, 10 * kStep},
        {ForceMode::Impulse, 10 / 2.0f},
        {ForceMode::VelocityChange, 10},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        GameObject& box = s.Box({0, 0, 0}, {1, 1, 1}, 2);
        Rigidbody& rb = BodyOf(box);
        rb.set_useGravity(false);
        rb.AddForce({10, 0, 0}, c.mode);
        s.Step();
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        // Forces do not carry over into the next step.
        s.Step();
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST(RigidbodyTest, ForcesAccumulateUntilTheStep) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 0, 0}, {1, 1, 1}, 1);
    Rigidbody& rb = BodyOf(box);
    rb.set_useGravity(false);
    rb.AddForce({1, 0, 0});
    rb.AddForce({2, 0, 0});
    rb.AddRelativeForce({0, 0, 3});
    s.Step();
    EXPECT_NEAR(rb.velocity().x, 3 * kStep, 1e-5f);
    EXPECT_NEAR(rb.velocity().z, 3 * kStep, 1e-5f);
}

TEST(RigidbodyTest, ForceAtPositionTurnsAndPointVelocityFollows) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 0, 0}, {1, 1, 1}, 6);  // I = m/6 = 1 kg·m² about every axis
    Rigidbody& rb = BodyOf(box);
    rb.set_useGravity(false);
    rb.set_angularDrag(0);
    EXPECT_NEAR(rb.inertiaTensor().y, 1.0f, 1e-4f);
    // An impulse of 1 N·s along +z at 1 m to the right: linear 1/6 m/s, spin -1 rad/s about y.
    rb.AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    // No step is taken, as the impulse changes both velocities at once. The spin is r x J / I, and
    // (1, 0, 0) x (0, 0, 1) = (0, -1, 0), hence the minus sign.
    EXPECT_NEAR(rb.velocity().z, 1 / 6.0f, 1e-5f);
    EXPECT_NEAR(rb.angularVelocity().y, -1.0f, 1e-4f);
    // A point moves at v + w x r. With w = (0, -1, 0) the spin adds 1 m/s along z at x = 1 and
    // takes 1 m/s away at x = -1, giving about 1.167 and -0.833.
    Vec3 v = rb.GetPointVelocity({1, 0, 0});
    EXPECT_NEAR(v.z, 1 / 6.0f + 1.0f, 1e-4f);
    EXPECT_NEAR(rb.GetPointVelocity({-1, 0, 0}).z, 1 / 6.0f - 1.0f, 1e-4f);
}

TEST(RigidbodyTest, AngularVelocityIsClampedToItsLimit) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 0, 0}, {1, 1, 1}, 6);
    Rigidbody& rb = BodyOf(box);
    rb.set_useGravity(false);
    rb.set_angularDrag(0);
    rb.set_maxAngularVelocity(0.7f);
    rb.AddTorque({0, 50, 0}, ForceMode::Impulse);
    s.Step();
    EXPECT_NEAR(rb.angularVelocity().Length(), 0.7f, 1e-4f);
    rb.set_maxAngularVelocity(10);
    // The result is 0.7 + 5: the clamp cut the stored velocity itself, so raising the limit does
    // not bring the lost spin back.
    rb.AddTorque({0, 5, 0}, ForceMode::VelocityChange);
    s.Step();
    EXPECT_NEAR(rb.angularVelocity().y, 5.7f, 0.01f);
}

TEST(RigidbodyTest, ExplicitCentreOfMassKeepsThePivot) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 10, 0}, {2, 1, 4}, 12);
    Rigidbody& rb = BodyOf(box);
    rb.set_useGravity(false);
    rb.set_angularDrag(0);
    EXPECT_NEAR(Distance(rb.worldCenterOfMass(), {0, 10, 0}), 0, 1e-5f);
    rb.set_centerOfMass({0, -0.5f, 1});
    EXPECT_NEAR(Distance(rb.worldCenterOfMass(), {0, 9.5f, 1}), 0, 1e-5f);
    EXPECT_NEAR(Distance(box.transform().position(), {0, 10, 0}), 0, 1e-6f) << "the transform stays at the pivot";
    // A push through the centre of mass does not turn the body.
    rb.AddForceAtPosition({5, 0, 0}, rb.worldCenterOfMass(), ForceMode::Impulse);
    EXPECT_NEAR(rb.angularVelocity().Length(), 0, 1e-6f);
    // Spinning, the body turns about its centre of mass, and the pivot circles around it.
    rb.set_velocity({0, 0, 0});
    rb.set_angularVelocity({0, 1, 0});
    Vec3 com = rb.worldCenterOfMass();
    // At 1 rad/s, 50 steps turn the body by about 1 rad. The pivot's arm about the vertical axis
    // is 1 m, so it moves by a chord of 2 sin(0.5) = 0.96 m, while its distance to the centre of
    // mass stays sqrt(0.5² + 1²) = 1.118 m.
    s.Step(50);
    EXPECT_NEAR(Distance(rb.worldCenterOfMass(), com), 0, 1e-3f);
    EXPECT_GT(Distance(box.transform().position(), {0, 10, 0}), 0.5f);
    EXPECT_NEAR(Distance(box.transform().position(), com), Distance(Vec3{0, 10, 0}, com), 1e-3f);
    // The inertia derived about the new centre grows by the parallel-axis term: m (0.5² + 1²) about x.
    EXPECT_NEAR(rb.inertiaTensor().x, 12 * (1 + 16) / 12.0f + 12 * (0.25f + 1), 0.05f);
}

TEST(RigidbodyTest, InertiaTensorAndItsRotationSetTheSpinResponse) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 0, 0}, {2, 1, 4}, 12);
    Rigidbody& rb = BodyOf(box);
    rb.set_useGravity(false);
    rb.set_angularDrag(0);
    // Derived from the box: m/12 (b² + c²).
    EXPECT_NEAR(rb.inertiaTensor().x, 17, 1e-3f);
    EXPECT_NEAR(rb.inertiaTensor().y, 20, 1e-3f);
    EXPECT_NEAR(rb.inertiaTensor().z, 5, 1e-3f);
    rb.set_inertiaTensor({1, 2, 4});
    rb.AddTorque({0, 2, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.angularVelocity().y, 1.0f, 1e-4f);
    // Principal axes turned 90° about y: local x now carries the moment 4 of the old z axis.
    rb.set_angularVelocity({0, 0, 0});
    rb.set_inertiaTensorRotation(AngleAxis(90, Vec3::Up()));
    // The impulse of 4 meets the moment 4 and gives 1 rad/s. Were the rotation ignored, the moment
    // 1 would apply and the result would be 4 rad/s.
    rb.AddTorque({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.angularVelocity().x, 1.0f, 1e-3f);
    EXPECT_NEAR(rb.angularVelocity().z, 0.0f, 1e-3f);
    // Acceleration mode ignores the inertia: 1 rad/s² for one step.
    rb.set_angularVelocity({0, 0, 0});
    rb.AddTorque({0, 0, 1}, ForceMode::Acceleration);
    s.Step();
    EXPECT_NEAR(rb.angularVelocity().z, kStep, 1e-4f);
}

TEST(RigidbodyTest, DerivedRotationThenScaledMomentsAsCarSetupDoes) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 0, 0}, {2, 1, 4}, 12);
    Rigidbody& rb = BodyOf(box);
    rb.set_inertiaTensorRotation(Euler(5, 0, 0));
    Vec3 seen = rb.inertiaTensor();
    // The box's tensor seen along axes tilted 5° about x.
    const float c = std::cos(5 * 3.14159265f / 180), sn = std::sin(5 * 3.14159265f / 180);
    EXPECT_NEAR(seen.x, 17, 1e-3f);
    // The tilt mixes the moments about y and z: 20 * 0.9924 + 5 * 0.0076 = 19.886. The moment
    // about x stays 17 because x is the tilt axis.
    EXPECT_NEAR(seen.y, 20 * c * c + 5 * sn * sn, 1e-2f);
    // From here the tensor is kept as given and no longer derived from the box: y reads 19.886 *
    // 3.25 = 64.63.
    rb.set_inertiaTensor(Scale(seen, {1, 3.25f, 1}));
    EXPECT_NEAR(rb.inertiaTensor().y, seen.y * 3.25f, 1e-3f);
}

TEST(RigidbodyTest, CompoundOfChildCollidersSharesMassByVolume) {
    PhysicsScene s;
    GameObject* root = nullptr;
    s.runtime.Build([&] {
        root = &s.runtime.CreateObject("car");
        root->AddComponent<Rigidbody>().set_mass(4);
        auto add = [&](Vec3 p) {
            GameObject& part = s.runtime.CreateObject("part");
            part.transform().SetParent(&root->transform());
            part.transform().set_localPosition(p);
            part.AddComponent<BoxCollider>().set_size({1, 1, 1});
        };
        add({-1, 0, 0});
        add({1, 0, 0});
        root->AddComponent<BoxCollider>().set_size({1, 1, 2});  // twice the volume, at the pivot
        root->AddComponent<BoxCollider>().set_center({0, 0, 3});
    });
    Rigidbody& rb = BodyOf(*root);
    // Volumes 1, 1, 2, 1 at x = -1, 1, 0, 0 and z = 0, 0, 0, 3.
    EXPECT_NEAR(rb.centerOfMass().x, 0, 1e-5f);
    // The centre is the volume-weighted mean: 1 * 3 / (1 + 1 + 2 + 1) = 0.6 along z, while -1 and
    // 1 cancel along x.
    EXPECT_NEAR(rb.centerOfMass().z, 3 / 5.0f, 1e-5f);
    s.Step(10);
    EXPECT_LT(root->transform().position().y, 0) << "the compound falls as one body";
    EXPECT_EQ(root->GetComponentsInChildren<Collider>().size(), 4u);
    for (Collider* c : root->GetComponentsInChildren<Collider>()) EXPECT_EQ(c->attachedRigidbody(), &rb);
}

TEST(RigidbodyTest, StepListenersRunBeforeEachStepAndMayLeave) {
    struct Listener : PhysicsWorld::StepListener {
        PhysicsWorld* world;
        Rigidbody* body;
        int calls = 0;
        float dt = 0;
        void BeforeStep(float step) override {
            ++calls;
            dt = step;
            body->AddForce({0, 9.81f * body->mass(), 0});  // holds the body up against gravity
            // The listener leaves from inside its own callback, while the world is calling its
            // listeners, so the world has to cope with its list changing at that point.
            if (calls == 3) world->RemoveStepListener(this);
        }
    };
    PhysicsScene s;
    GameObject& box = s.Box({0, 10, 0}, {1, 1, 1}, 3);
    Listener l;
    l.world = &s.world;
    l.body = &BodyOf(box);
    s.world.AddStepListener(&l);
    s.Step(3);
    EXPECT_EQ(l.calls, 3);
    EXPECT_FLOAT_EQ(l.dt, kStep);
    // The lift has to count in the very step it is added before. One step of uncancelled gravity
    // would move the box by 9.81 * 0.0004 = 0.004 m, well over the tolerance.
    EXPECT_NEAR(box.transform().position().y, 10, 1e-5f);
    s.Step(2);
    EXPECT_EQ(l.calls, 3);
    EXPECT_LT(box.transform().position().y, 10);
}

TEST(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    PhysicsScene s;
    s.Ground();
    GameObject& pusher = s.Box({-3, 0.5f, 0}, {1, 1, 1}, 100);
    BodyOf(pusher).set_isKinematic(true);
    GameObject& crate = s.Box({0, 0.5f, 0}, {1, 1, 1}, 10);
    s.Step(5);
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-6f) << "gravity does not move a kinematic body";
    for (int i = 0; i < 100; ++i) {
        // The pusher's front face starts 2 m short of the crate, so contact comes after about 40
        // moves. It ends at -3 + 5 = 2 with its face at 2.5, which puts a touching crate's centre
        // near 3.
        pusher.transform().Translate({0.05f, 0, 0});  // 2.5 m/s
        s.Step();
    }
    EXPECT_NEAR(pusher.transform().position().x, 2, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 2.4f) << "the crate was pushed ahead";
    // MovePosition moves it over the next step, too.
    BodyOf(pusher).MovePosition({2, 0.5f, 5});
    s.Step();
    EXPECT_NEAR(Distance(pusher.transform().position(), {2, 0.5f, 5}), 0, 1e-5f);
}

TEST(RigidbodyTest, SettingTheTransformTeleportsADynamicBody) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 10, 0}, {1, 1, 1}, 1);
    s.Step(5);
    Vec3 v = BodyOf(box).velocity();
    box.transform().set_position({50, 20, 0});
    s.Step();
    EXPECT_NEAR(box.transform().position().x, 50, 1e-4f);
    // The teleport keeps the velocity. Five steps give v.y = -0.981 m/s; the next one adds gravity
    // first and then moves the box, so it ends at 20 - 1.177 * 0.02 = 19.976.
    EXPECT_NEAR(box.transform().position().y, 20 + (v.y - 9.81f * kStep) * kStep, 1e-3f);
}

TEST(RigidbodyTest, DisabledBodyLeavesTheWorldAndComesBack) {
    PhysicsScene s;
    GameObject& box = s.Box({0, 10, 0}, {1, 1, 1}, 1);
    Rigidbody& rb = BodyOf(box);
    rb.set_enabled(false);
    s.Step(10);
    EXPECT_FLOAT_EQ(box.transform().position().y, 10);
    RaycastHit hit;
    EXPECT_TRUE(s.world.Raycast({0, 20, 0}, {0, -1, 0}, 100, hit)) << "its collider stays as static geometry";
    EXPECT_EQ(hit.rigidbody, nullptr);
    rb.set_enabled(true);
    s.Step(10);
    EXPECT_LT(box.transform().position().y, 10);
    ASSERT_TRUE(s.world.Raycast({0, 20, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.rigidbody, &rb);
}

TEST(RigidbodyTest, BodyAddedAfterItsColliderAdoptsIt) {
    PhysicsScene s;
    GameObject& o = s.runtime.CreateObject("late");
    o.transform().set_position({0, 5, 0});
    BoxCollider& c = o.AddComponent<BoxCollider>();
    EXPECT_EQ(c.attachedRigidbody(), nullptr);
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    // No step runs between adding the body and this check, so the collider is adopted within
    // AddComponent.
    EXPECT_EQ(c.attachedRigidbody(), &rb);
    s.Step(10);
    EXPECT_LT(o.transform().position().y, 5);
}

}  // namespace
}  // namespace Kestrel::Engine::Testing
