#include "traffic/traffic_move.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/collision.h"
#include "traffic_scene.h"

namespace Kestrel::TrafficTesting {
namespace {

// The real component with its contact hooks callable, so that a test can hand it exact contacts.
struct ContactTrafficMove : TrafficMove {
    using TrafficMove::OnContactBegin;
    using TrafficMove::OnContactStay;
};

// One car at the origin heading +z on a long straight lane, in a world without gravity so that
// each physics step shows the driver's velocity as it set it.
struct CarScene : TrafficScene {
    TrafficPath& lane = Lane({{0, 0, -50}, {0, 0, 0}, {0, 0, 300}});
    GameObject* car = nullptr;
    ContactTrafficMove* move = nullptr;
    Engine::Rigidbody* body = nullptr;

    explicit CarScene(float length = 1.0f) {
        runtime->Build([&] { car = &CarTemplate<ContactTrafficMove>("Car", length)(*runtime->activeScene()); });
        move = car->GetComponent<ContactTrafficMove>();
        body = car->GetComponent<Engine::Rigidbody>();
        move->SetPath(lane, 50);
        Frame(0);  // start and a first tracker update, no physics step yet
    }
    float SpeedAfterOneStep() {
        Frame(kStep);
        return body->velocity().Length();
    }
};

TEST(TrafficMove, ShiftsTheCentreOfMassAndScalesTheInertiaOnceWhenCreated) {
    TrafficScene scene;
    GameObject* tuned = nullptr;
    scene.runtime->Build([&] {
        tuned = &CarTemplate("Tuned")(*scene.runtime->activeScene());
        auto* move = tuned->GetComponent<TrafficMove>();
        move->centerOfMassOffset = {0, -0.3f, 0.2f};
        move->inertiaTensorMultiplier = {1, 2.5f, 0.5f};
    });
    // The moments the physics derives for a bare body of the same shape and shifted centre.
    auto* reference = scene.Box({20, 0, 0}, {1.8f, 1.4f, 1.0f}, 0, 1200.0f).GetComponent<Engine::Rigidbody>();
    reference->set_centerOfMass({0, -0.3f, 0.2f});
    const Vec3 base = reference->inertiaTensor();
    auto* body = tuned->GetComponent<Engine::Rigidbody>();
    const Vec3 com = body->centerOfMass(), moments = body->inertiaTensor();
    EXPECT_NEAR(com.y, -0.3f, 1e-5f);
    EXPECT_NEAR(com.z, 0.2f, 1e-5f);
    EXPECT_NEAR(moments.x, base.x, base.x * 1e-4f);
    EXPECT_NEAR(moments.y, base.y * 2.5f, base.y * 1e-4f);
    EXPECT_NEAR(moments.z, base.z * 0.5f, base.z * 1e-4f);
    // Re-enabling for another service does not apply them again.
    tuned->SetActive(false);
    tuned->SetActive(true);
    EXPECT_NEAR(body->inertiaTensor().y, base.y * 2.5f, base.y * 1e-4f);
    EXPECT_NEAR(body->centerOfMass().y, -0.3f, 1e-5f);
}

TEST(TrafficMove, SlowsLinearlyForTrafficAndThePlayerAhead) {
    struct Case {
        int layer;
        float gap;  // metres from the car's position to where the sweep meets the obstacle
        float speed;
    };
    const Case cases[] = {
        {-1, 0, 20},          {kTraffic, 8.5f, 12.5f}, {kPlayer, 8.5f, 12.5f}, {kTraffic, 1.0f, 5},
        {kTraffic, 0.8f, 5},  {kTraffic, 13.0f, 17}, {kTraffic, 15.5f, 20},
        {kRoadRail, 8.5f, 20}, {kRoad, 3.0f, 20},
    };
    for (const Case& c : cases) {
        CarScene scene;
        // Tall and wide, so that the sweep meets the near face straight ahead, 0.25 m up.
        const float face = std::sqrt(c.gap * c.gap - 0.25f * 0.25f);
        if (c.layer >= 0) scene.Box({0, 0.25f, face + 0.5f}, {6, 4, 1}, c.layer);
        scene.Frame(0);
        EXPECT_NEAR(scene.SpeedAfterOneStep(), c.speed, 0.01f) << "layer " << c.layer << " at " << c.gap;
    }
}

TEST(TrafficMove, IgnoresItsOwnBodyAndTriggers) {
    CarScene scene(1.0f);  // sweep starts behind the car and runs through its own box
    scene.Box({0, 0.25f, 5.5f}, {6, 4, 1}, kTraffic, 0, true);
    scene.Frame(0);
    EXPECT_NEAR(scene.SpeedAfterOneStep(), 20.0f, 1e-3f);
}

TEST(TrafficMove, LeavesVerticalMotionAlmostEntirelyToGravityAndContacts) {
    CarScene scene;
    scene.body->set_velocity({3, -5, 10});
    scene.Frame(kStep);
    const Vec3 v = scene.body->velocity();
    const Vec3 local = Engine::Inverse(scene.car->transform().rotation()) * v;
    EXPECT_NEAR(local.y, -5 + 0.02f * 5, 1e-3f);
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.z, 20, 1e-3f);
}

TEST(TrafficMove, TurnsTowardTheTargetAtTheLimitedRate) {
    CarScene scene;
    // Point the car 30° off the lane: it may turn back by 20°/s × 0.02 s per step at most.
    scene.car->transform().set_rotation(Engine::Euler(0, 30, 0));
    scene.move->lastRotation = Engine::Euler(0, 30, 0);
    scene.Frame(kStep);
    const float yaw = Engine::EulerAngles(scene.car->transform().rotation()).y;
    EXPECT_NEAR(yaw, 30 - 0.4f, 1e-3f);
    // Once aligned, a target straight ahead leaves the heading exactly as wanted.
    scene.car->transform().set_rotation(Engine::Quat::Identity());
    scene.car->transform().set_position({0, 0, 0});
    scene.move->lastRotation = Engine::Quat::Identity();
    scene.Frame(0);
    scene.Frame(kStep);
    EXPECT_EQ(scene.car->transform().rotation(), Engine::Quat::Identity());
}

TEST(TrafficMove, AddsExtraGravityAlsoToWrecks) {
    CarScene scene;
    scene.world.set_gravity({0, -10, 0});
    scene.move->set_isDead(true);
    scene.body->set_velocity({0, 0, 0});
    scene.Frame(kStep);
    EXPECT_NEAR(scene.body->velocity().y, -3 * 10 * kStep, 1e-3f);
    EXPECT_NEAR(scene.body->velocity().z, 0, 1e-4f);  // a wreck is not propelled
}

// A contact with an object on `layer`, optionally tagged "Player" on its body.
struct Contact {
    GameObject* other;
    Engine::Collision collision;
};
Contact MakeContact(TrafficScene& scene, int layer, bool player, bool withBody, Vec3 impulse) {
    GameObject& o = scene.Box({50, 0, 50}, {1, 1, 1}, layer, withBody ? 1000.0f : 0.0f);
    if (player) o.tag = "Player";
    Engine::Collision c;
    c.collider = o.GetComponent<Engine::Collider>();
    c.rigidbody = o.GetComponent<Engine::Rigidbody>();
    c.gameObject = &o;
    c.impulse = impulse;
    return {&o, c};
}

TEST(TrafficMove, WrecksByTheHitRules) {
    struct Case {
        const char* what;
        int layer;
        bool player, body;
        float impulse, timer;
        bool wreck;
    };
    const Case cases[] = {
        {"player, light", kPlayer, true, true, 1400, 5, false},
        {"player, hard", kPlayer, true, true, 1401, 0, true},
        {"untagged body on Player", kPlayer, false, true, 5000, 0, false},
        {"traffic, invincible", kTraffic, false, true, 1501, 0, true},
        {"traffic, soft", kTraffic, false, true, 1500, 5, false},
        {"rail, invincible", kRoadRail, false, false, 2500, 0.5f, false},
        {"rail, later", kRoadRail, false, false, 2001, 0.51f, true},
        {"rail, soft", kRoadRail, false, false, 2000, 5, false},
        {"road, huge, invincible", kRoad, false, false, 30000, 0.4f, false},
        {"road, huge, later", kRoad, false, false, 20001, 0.6f, true},
        {"road, 20000, later", kRoad, false, false, 20000, 0.6f, false},
        {"player's rail (no body), huge, later", kPlayer, true, false, 20001, 0.6f, true},
    };
    for (const Case& c : cases) {
        CarScene scene;
        scene.move->timer = c.timer;
        Contact contact = MakeContact(scene, c.layer, c.player, c.body, {0, 0, -c.impulse});
        scene.move->OnContactBegin(contact.collision);
        EXPECT_EQ(scene.move->isDead(), c.wreck) << c.what;
    }
}

TEST(TrafficMove, APlayerHitAbove5000ThrowsAndSpinsTheWreck) {
    float spin[2] = {};
    int i = 0;
    for (float j : {4999.0f, 6000.0f, 20000.0f}) {
        CarScene scene;
        scene.body->set_velocity({0, 0, 0});
        scene.body->set_angularVelocity({0, 0, 0});
        scene.runtime->random().Seed(7);
        Contact contact = MakeContact(scene, kPlayer, true, true, {0, 0, -j});
        scene.move->OnContactBegin(contact.collision);
        EXPECT_TRUE(scene.move->isDead());
        if (j <= 5000) {
            EXPECT_EQ(scene.body->velocity(), Vec3::Zero());
            EXPECT_EQ(scene.body->angularVelocity(), Vec3::Zero());
            EXPECT_FLOAT_EQ(scene.body->maxAngularVelocity(), 0.5f);
            continue;
        }
        const float a = 1 - 5000 / j;
        EXPECT_NEAR(scene.body->velocity().z, a * 1.5f * j / 1200.0f, 1e-3f);
        EXPECT_FLOAT_EQ(scene.body->maxAngularVelocity(), 10.0f);
        spin[i++] = scene.body->angularVelocity().Length();
    }
    EXPECT_GT(spin[0], 0.0f);
    EXPECT_GT(spin[1], spin[0]);
}

TEST(TrafficMove, PushesUpOnTheRoadOnlyWhileDrivingALane) {
    CarScene scene;
    scene.world.set_gravity({0, -10, 0});
    Contact road = MakeContact(scene, kRoad, false, false, {});
    Contact rail = MakeContact(scene, kRoadRail, false, false, {});
    const auto verticalChange = [&](Contact& c) {
        scene.body->set_velocity({0, 0, 20});
        scene.move->OnContactStay(c.collision);
        scene.Frame(kStep);
        return scene.body->velocity().y;
    };
    // 3 g of gravity less 0.2 × 3 g of push on the road.
    EXPECT_NEAR(verticalChange(road), (-30 + 6) * kStep, 0.01f);
    EXPECT_NEAR(verticalChange(rail), -30 * kStep, 0.01f);
    scene.move->set_isDead(true);
    EXPECT_NEAR(verticalChange(road), -30 * kStep, 0.01f);
}

TEST(TrafficMove, TakesTheNearestLaneThatRunsItsWayWhenItsLaneEnds) {
    struct Case {
        float nextYaw;  // degrees between the car's heading and the next lane's start
        bool taken;
    };
    for (const Case& c : {Case{30, true}, Case{59, true}, Case{61, false}, Case{120, false}}) {
        CarScene scene;
        const Vec3 end = scene.lane.GetWaypoint(2);
        const Vec3 heading = Engine::Euler(0, c.nextYaw, 0) * Vec3::Forward();
        TrafficPath& far = scene.Lane({end + Vec3{0, 0, 5.5f}, end + Vec3{0, 0, 40}}, "Far");
        TrafficPath& next = scene.Lane({end + Vec3{2, 0, 0}, end + Vec3{2, 0, 0} + heading * 30}, "Next");
        scene.car->transform().set_position(end);
        scene.move->SetPath(scene.lane, scene.lane.length());
        scene.Frame(kStep);
        Corvid::Traffic::TrafficPathTracker& tracker = *scene.car->GetComponent<Corvid::Traffic::TrafficPathTracker>();
        if (c.taken) {
            EXPECT_EQ(tracker.path(), &next) << c.nextYaw;
            EXPECT_EQ(tracker.progressDistance(), 0.0f);
            EXPECT_EQ(scene.move->missingCount, 0);
        } else {
            EXPECT_EQ(tracker.path(), &far) << c.nextYaw;  // nearer, but turned away
        }
    }
}

TEST(TrafficMove, BecomesAWreckAfterSixStepsWithoutALane) {
    CarScene scene;
    const Vec3 end = scene.lane.GetWaypoint(2);
    scene.Lane({end + Vec3{2, 0, 0}, end + Vec3{32, 0, 0}}, "Crossing");  // 90° away
    scene.car->transform().set_position(end);
    scene.move->SetPath(scene.lane, scene.lane.length());
    for (int step = 1; step <= 6; ++step) {
        EXPECT_FALSE(scene.move->isDead()) << step;
        scene.Frame(kStep);
        EXPECT_EQ(scene.move->missingCount, step);
    }
    EXPECT_TRUE(scene.move->isDead());
    EXPECT_EQ(scene.car->GetComponent<Corvid::Traffic::TrafficPathTracker>()->path(), nullptr);
    // Enabling for the next service clears the wreck; the timer runs on.
    const float timer = scene.move->timer;
    scene.car->SetActive(false);
    scene.car->SetActive(true);
    EXPECT_FALSE(scene.move->isDead());
    EXPECT_EQ(scene.move->timer, timer);
}

// Two cars on a road deck under full gravity, side by side on lanes of their own: one keeps its
// distance from a player far behind, the other knows of no player. The distant one leaves the
// road's contacts and runs along its lane at the height and the pace the one on the road keeps.
struct DeckScene : TrafficScene {
    TrafficPath& near = Lane({{0, 0, -50}, {0, 0, 0}, {0, 0, 400}}, "Near");
    TrafficPath& far = Lane({{8, 0, -50}, {8, 0, 0}, {8, 0, 400}}, "Far");
    GameObject* cars[2] = {};
    TrafficMove* moves[2] = {};
    GameObject* player = nullptr;

    DeckScene() : TrafficScene(true) {
        runtime->Build([&] { player = &runtime->CreateObject("Player"); });
        player->transform().set_position({0, 0, -2000});
        runtime->layers().SetName(12, "Joint");
        // The deck, on a kinematic body as a road piece's, its top on the lanes.
        GameObject& deck = Box({4, -0.5f, 150}, {40, 1, 400}, kRoad);
        runtime->Build([&] { deck.AddComponent<Engine::Rigidbody>().set_isKinematic(true); });
        TrafficPath* lanes[2] = {&near, &far};
        for (int i = 0; i < 2; ++i) {
            runtime->Build([&] {
                GameObject& o = runtime->activeScene()->CreateObject("Car");
                o.layer = kTraffic;
                auto& body = o.AddComponent<Engine::Rigidbody>();
                body.set_mass(1200.0f);
                body.set_drag(0.05f);
                auto& box = o.AddComponent<Engine::BoxCollider>();
                box.set_size({1.8f, 1.4f, 4.0f});
                box.set_center({0, 0.7f, 0});  // the origin on the road under the car, as the game's cars
                o.AddComponent<TrafficPathTracker>();
                o.AddComponent<TrafficMove>().inertiaTensorMultiplier = Vec3::One();
                o.transform().set_position({8.0f * static_cast<float>(i), 0, 0});
                cars[i] = &o;
            });
            moves[i] = cars[i]->GetComponent<TrafficMove>();
            moves[i]->SetPath(*lanes[i], 50);
        }
        moves[1]->KeepDistanceFrom(player);
        Frame(0);
    }
    void Drive(int steps) {
        for (int s = 0; s < steps; ++s) Frame(kStep);
    }
};

TEST(TrafficMove, ADistantCarRunsAlongItsLaneOffTheRoadAtTheSamePaceAndHeight) {
    DeckScene scene;
    scene.Drive(100);  // settled, and a second of free road ahead
    EXPECT_FALSE(scene.moves[0]->offRoad());
    ASSERT_TRUE(scene.moves[1]->offRoad());
    scene.Drive(450);  // 9 s more
    const Vec3 onRoad = scene.cars[0]->transform().position(), offRoad = scene.cars[1]->transform().position();
    EXPECT_GT(onRoad.z, 150.0f);
    EXPECT_NEAR(offRoad.z, onRoad.z, 0.3f);
    EXPECT_NEAR(offRoad.y, onRoad.y, 0.03f);
    EXPECT_NEAR(offRoad.x - onRoad.x, 8.0f, 0.05f);
    EXPECT_NEAR(scene.cars[1]->GetComponent<Engine::Rigidbody>()->velocity().Length(),
                scene.cars[0]->GetComponent<Engine::Rigidbody>()->velocity().Length(), 0.05f);
}

TEST(TrafficMove, ADistantCarComesBackOntoTheRoadNearThePlayerAsAWreckOrBehindAnotherCar) {
    enum Case { kNearThePlayer, kWreck, kCarAhead };
    for (const Case c : {kNearThePlayer, kWreck, kCarAhead}) {
        DeckScene scene;
        scene.Drive(100);
        ASSERT_TRUE(scene.moves[1]->offRoad());
        const Vec3 at = scene.cars[1]->transform().position();
        if (c == kNearThePlayer) scene.player->transform().set_position(at + Vec3{0, 0, 100});
        if (c == kWreck) scene.moves[1]->set_isDead(true);  // however far from the player
        if (c == kCarAhead) scene.Box(at + Vec3{0, 0.75f, 12}, {2, 1.5f, 1}, kTraffic);
        scene.Drive(c == kCarAhead ? 2 : 50);
        EXPECT_FALSE(scene.moves[1]->offRoad()) << c;
        if (c == kCarAhead) continue;
        // Landed where it ran, without a bump: resting on the deck as the other car does.
        EXPECT_NEAR(scene.cars[1]->transform().position().y, scene.cars[0]->transform().position().y, 0.03f) << c;
        EXPECT_FALSE(c == kNearThePlayer && scene.moves[1]->isDead()) << "landing made a wreck";
    }
}

}  // namespace
}  // namespace Kestrel::TrafficTesting
