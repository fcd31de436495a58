/*
 * Puts a car at chosen poses and speeds and checks where the following camera ends up, how wide it
 * sees and how far it shakes. Each test builds a CameraScene, changes the camera's fields if
 * needed, and calls Place, which sets the car's pose and velocity and then runs one frame, so the
 * camera's state belongs to the values just given. Gravity is off and frames last no time, so the
 * expected positions can be worked out by hand.
 */
#include "controls/vehicle_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/runtime.h"

namespace Corvid::Vehicle {
namespace {

using Kestrel::Engine::Euler;
using Kestrel::Engine::Quat;
using Kestrel::Engine::Vec3;

// A bare body as the car and the game camera; frames of no time, so the car stays where it is put
// and keeps the velocity it is given.
struct CameraScene {
    Kestrel::Engine::Runtime rt;
    Kestrel::Engine::Rigidbody* car = nullptr;
    Kestrel::Engine::Camera* camera = nullptr;
    VehicleCamera* follow = nullptr;

    CameraScene() {
        Kestrel::Engine::PhysicsWorld::Of(rt).set_gravity({0, 0, 0});
        // The shake is random; a fixed seed gives the same samples on each run, so the check that
        // it comes near its bound gives a steady result.
        rt.random().Seed(2024u);
        car = &rt.CreateObject("Car").AddComponent<Kestrel::Engine::Rigidbody>();
        Kestrel::Engine::GameObject& cam = rt.CreateObject("GameCamera");
        camera = &cam.AddComponent<Kestrel::Engine::Camera>();
        follow = &cam.AddComponent<VehicleCamera>();
        follow->target = car;
    }
    void Place(Vec3 p, Quat r, Vec3 velocity) {
        car->transform().SetPositionAndRotation(p, r);
        car->set_velocity(velocity);
        rt.Frame(0.0f);
    }
    Vec3 at() const { return follow->transform().position(); }
};

TEST(VehicleCamera, ChaseDistanceAndFieldOfViewGrowWithSpeedAndTheShakeStaysInItsBound) {
    CameraScene s;
    const Vec3 car{10, 5, 20};  // facing +z: z shows the distance, x and y the shake
    // From 0 to 100 m/s the view widens from 55 to 65 and the distance grows from 3 to 4 m, then
    // both stop. The shake bound does not stop: it is 0.0025 m per m/s, so 150 gives 0.375.
    const struct {
        float speed, fov, distance, shake;
    } cases[] = {{0, 55, 3, 0}, {50, 60, 3.5f, 0.125f}, {100, 65, 4, 0.25f}, {150, 65, 4, 0.375f}};
    for (const auto& c : cases) {
        float widest = 0;
        for (int i = 0; i < 300; ++i) {
            s.Place(car, Quat::Identity(), {0, 0, c.speed});
            ASSERT_FLOAT_EQ(s.camera->fieldOfView, c.fov) << c.speed;
            ASSERT_FLOAT_EQ(s.at().z, car.z - c.distance) << c.speed;
            const float dx = std::fabs(s.at().x - car.x), dy = std::fabs(s.at().y - (car.y + 1));
            ASSERT_LE(std::max(dx, dy), c.shake + 1e-5f) << c.speed;
            widest = std::max({widest, dx, dy});
        }
        // The upper bound alone would also pass with a camera that never shakes.
        EXPECT_GE(widest, c.shake * 0.9f) << c.speed << " m/s: the shake reaches near its bound";
        EXPECT_FLOAT_EQ(s.follow->speed, c.speed);
    }
    // The camera looks at the point 1 m above the car.
    s.Place(car, Quat::Identity(), {});
    // The frame just run had speed 0, where the shake bound is 0 too, so the direction can be
    // compared closely.
    EXPECT_NEAR(Kestrel::Engine::Angle(s.follow->transform().forward(), Vec3{0, 0, 1}), 0.0f, 1e-3f);
}

TEST(VehicleCamera, EqualMinAndMaxSpeedKeepTheSmallestView) {
    CameraScene s;
    // With equal limits the speed range has no width; a plain ratio at speed 30 would be 0 / 0, a
    // NaN that fails the comparisons below.
    s.follow->minSpeed = s.follow->maxSpeed = 30;
    s.follow->noise = 0;
    for (float speed : {0.0f, 30.0f, 80.0f}) {
        s.Place({}, Quat::Identity(), {0, 0, speed});
        EXPECT_FLOAT_EQ(s.camera->fieldOfView, 55.0f) << speed;
        EXPECT_FLOAT_EQ(s.at().z, -3.0f) << speed;
    }
}

TEST(VehicleCamera, CockpitViewRidesWithTheCarAndStillWidensAndShakes) {
    CameraScene s;
    s.follow->subjective = true;
    s.follow->subjectiveOffset = {0.3f, 1.1f, 0.2f};  // right, up, forward
    const Quat east = Euler(0, 90, 0);                // forward +x, right -z
    s.Place({10, 5, 20}, east, {});
    // The offset turns with the car: 0.2 forward adds to x, 1.1 up adds to y and 0.3 right takes
    // from z, so 10, 5, 20 becomes 10.2, 6.1, 19.7.
    EXPECT_NEAR(Kestrel::Engine::Distance(s.at(), {10.2f, 6.1f, 19.7f}), 0.0f, 1e-5f);
    EXPECT_NEAR(Kestrel::Engine::Angle(s.follow->transform().rotation(), east), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.camera->fieldOfView, 55.0f);

    float widest = 0;
    for (int i = 0; i < 50; ++i) {
        s.Place({10, 5, 20}, east, {100, 0, 0});
        EXPECT_FLOAT_EQ(s.camera->fieldOfView, 65.0f);
        EXPECT_NEAR(s.at().z, 19.7f, 1e-5f) << "world z is not shaken";
        widest = std::max({widest, std::fabs(s.at().x - 10.2f), std::fabs(s.at().y - 6.1f)});
    }
    EXPECT_GT(widest, 0.1f);
    EXPECT_LE(widest, 0.25f + 1e-5f);
}

TEST(VehicleCamera, ACarOnItsRoofIsWatchedFromBelowItsOwnUpRightWayUp) {
    CameraScene s;
    s.Place({0, 10, 0}, Euler(0, 0, 180), {});  // upside down, still facing +z
    // The car's own up is world down here, so the watched point 1 m along it is at y 9, and the
    // camera stands 3 m behind that.
    EXPECT_NEAR(Kestrel::Engine::Distance(s.at(), {0, 9, -3}), 0.0f, 1e-4f);
    EXPECT_NEAR(Kestrel::Engine::Angle(s.follow->transform().forward(), Vec3{0, 0, 1}), 0.0f, 0.01f);
    EXPECT_NEAR(s.follow->transform().up().y, 1.0f, 1e-4f) << "world up is the camera's reference";
}

}  // namespace
}  // namespace Corvid::Vehicle
