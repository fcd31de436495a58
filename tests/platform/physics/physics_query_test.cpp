#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_scene.h"

namespace Kestrel::Engine::Testing {
namespace {

constexpr int kRoad = 8, kTraffic = 9, kRail = 10;

// A road box, a traffic car above it, and a trigger volume between them.
struct QueryScene : PhysicsScene {
    GameObject& road = Box({0, -0.5f, 0}, {20, 1, 20}, 0, kRoad);
    GameObject& car = Box({0, 2, 0}, {2, 1, 4}, 1000, kTraffic);
    GameObject& trigger = Box({0, 0.5f, 0}, {4, 0.5f, 4}, 0, kTraffic);
    GameObject& rail = Box({5, 0.5f, 0}, {0.5f, 1, 20}, 0, kRail);
    QueryScene() {
        trigger.GetComponent<Collider>()->set_isTrigger(true);
        BodyOf(car).set_useGravity(false);
    }
};

TEST(PhysicsQueryTest, RaycastHonoursMasksAndTriggers) {
    QueryScene s;
    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
        const char* expected;  // which object is hit first from above
        float distance;
    };
    const Case cases[] = {
        {-1, QueryTriggerInteraction::Ignore, "car", 10 - 2.5f},
        {1 << kRoad, QueryTriggerInteraction::Ignore, "road", 10},
        {1 << kRoad, QueryTriggerInteraction::Collide, "road", 10},
        {1 << kTraffic, QueryTriggerInteraction::Ignore, "car", 7.5f},
        {(1 << kRoad) | (1 << kTraffic), QueryTriggerInteraction::Collide, "car", 7.5f},
        {0, QueryTriggerInteraction::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = s.world.Raycast({0, 10, 0}, {0, -2, 0}, 50, hit, c.mask, c.triggers);
        ASSERT_EQ(found, c.expected != nullptr) << c.mask;
        if (!found) continue;
        GameObject* want = std::string(c.expected) == "car" ? &s.car : &s.road;
        EXPECT_EQ(&hit.collider->gameObject(), want) << c.mask;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.mask;
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        EXPECT_NEAR(hit.point.y, 10 - c.distance, 1e-3f);
        EXPECT_EQ(hit.rigidbody, want == &s.car ? &BodyOf(s.car) : nullptr);
    }
    // The trigger only with Collide, below the car.
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({0.5f, 10, 1.5f}, {0, -1, 0}, 50, hit, 1 << kTraffic, QueryTriggerInteraction::Collide));
    EXPECT_EQ(&hit.collider->gameObject(), &s.car);
    ASSERT_TRUE(s.world.Raycast({1.5f, 10, 1.5f}, {0, -1, 0}, 50, hit, 1 << kTraffic, QueryTriggerInteraction::Collide));
    EXPECT_EQ(&hit.collider->gameObject(), &s.trigger);
    EXPECT_FALSE(s.world.Raycast({1.5f, 10, 1.5f}, {0, -1, 0}, 50, hit, 1 << kTraffic));
    // Too short, or a degenerate direction.
    EXPECT_FALSE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 7, hit));
    EXPECT_FALSE(s.world.Raycast({0, 10, 0}, {0, 0, 0}, 50, hit));
}

TEST(PhysicsQueryTest, RaycastAllListsEveryColliderNearestFirst) {
    QueryScene s;
    auto hits = s.world.RaycastAll({0.9f, 10, 1.9f}, {0, -1, 0}, 50, -1, QueryTriggerInteraction::Collide);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(&hits[0].collider->gameObject(), &s.car);
    EXPECT_EQ(&hits[1].collider->gameObject(), &s.trigger);
    EXPECT_EQ(&hits[2].collider->gameObject(), &s.road);
    EXPECT_LT(hits[0].distance, hits[1].distance);
}

TEST(PhysicsQueryTest, SphereCastHitsAlongItsWidthWithMasks) {
    QueryScene s;
    RaycastHit hit;
    // Sideways at rail height, passing 0.6 m beside the rail's face with a 0.7 m sphere: the rail.
    ASSERT_TRUE(s.world.SphereCast({-10, 0.5f, 0}, 0.7f, {1, 0, 0}, 30, hit, 1 << kRail));
    EXPECT_EQ(&hit.collider->gameObject(), &s.rail);
    EXPECT_NEAR(hit.distance, 10 + 4.75f - 0.7f, 1e-2f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    EXPECT_NEAR(hit.point.x, 4.75f, 1e-2f);
    // Traffic only, as a traffic car's obstacle sensing sweeps: the car, not the road under it.
    ASSERT_TRUE(s.world.SphereCast({0, 2, -15}, 0.7f, {0, 0, 1}, 15, hit, 1 << kTraffic));
    EXPECT_EQ(hit.rigidbody, &BodyOf(s.car));
    EXPECT_NEAR(hit.distance, 15 - 2 - 0.7f, 1e-2f);
    // Excluding everything the sweep meets.
    EXPECT_FALSE(s.world.SphereCast({0, 2, -15}, 0.7f, {0, 0, 1}, 15, hit, 1 << kRail));
    // A ray would miss the rail's top by 0.05 m; the sphere does not.
    EXPECT_FALSE(s.world.Raycast({-10, 1.05f, 0}, {1, 0, 0}, 30, hit, 1 << kRail));
    EXPECT_TRUE(s.world.SphereCast({-10, 1.05f, 0}, 0.7f, {1, 0, 0}, 30, hit, 1 << kRail));
    auto all = s.world.SphereCastAll({0, 2, -15}, 0.7f, {0, 0, 1}, 40, -1, QueryTriggerInteraction::Ignore);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].rigidbody, &BodyOf(s.car));
}

// A sphere swept at a body's box meets it where the box grown by the radius begins: on a face, on
// an edge's cylinder or on a corner's sphere. Only bodies on the layer: the sweep passes over them
// and answers exactly; with a static box on the layer too, Bullet's broadphase and cast answer,
// whose boxes have edges rounded by their 0.04 m margin (a few centimetres later at a corner).
TEST(PhysicsQueryTest, SphereCastMeetsFacesEdgesAndCornersOfBodiesExactly) {
    struct Case {
        Vec3 from;
        float distance;  // < 0: no hit
        Vec3 point;
    };
    const float corner = 10 - 2 - std::sqrt(0.25f - 0.09f - 0.09f);
    const Case cases[] = {
        {{0, 0, -10}, 7.5f, {0, 0, -2}},          // the face
        {{1.3f, 0, -10}, 7.6f, {1, 0, -2}},       // the vertical edge, 0.3 m beside the face
        {{1.3f, 0.8f, -10}, corner, {1, 0.5f, -2}},  // the corner
        {{1.6f, 0, -10}, -1, {}},                 // passes beside it
        {{0, 0, -2.2f}, -1, {}},                  // starts overlapping it
    };
    for (const bool broadphase : {false, true}) {
        PhysicsScene s;
        GameObject& car = s.Box({0, 0, 0}, {2, 1, 4}, 1000, kTraffic);
        BodyOf(car).set_useGravity(false);
        if (broadphase) s.Box({0, 0, 500}, {1, 1, 1}, 0, kTraffic);
        for (const Case& c : cases) {
            RaycastHit hit;
            const bool found = s.world.SphereCast(c.from, 0.5f, {0, 0, 1}, 20, hit, 1 << kTraffic);
            ASSERT_EQ(found, c.distance >= 0) << c.from.x << "," << c.from.y << "," << c.from.z << " " << broadphase;
            if (!found) continue;
            EXPECT_EQ(hit.rigidbody, &BodyOf(car));
            EXPECT_NEAR(hit.distance, c.distance, broadphase ? 0.07f : 2e-3f) << c.from.x << " " << broadphase;
            EXPECT_NEAR(Distance(hit.point, c.point), 0, broadphase ? 0.05f : 5e-3f) << c.from.x << " " << broadphase;
        }
    }
    // A box turned a quarter about the vertical: its long side now faces the sweep.
    PhysicsScene s;
    GameObject& turned = s.Box({0, 0, 0}, {2, 1, 4}, 1000, kTraffic);
    BodyOf(turned).set_useGravity(false);
    turned.transform().set_rotation(Euler(0, 90, 0));
    s.world.SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(s.world.SphereCast({1.5f, 0, -10}, 0.5f, {0, 0, 1}, 20, hit, 1 << kTraffic));
    EXPECT_NEAR(hit.distance, 10 - 1 - 0.5f, 2e-3f);
    EXPECT_FALSE(s.world.SphereCast({2.6f, 0, -10}, 0.5f, {0, 0, 1}, 20, hit, 1 << kTraffic));
}

TEST(PhysicsQueryTest, OverlapSphereFindsTouchingCollidersByMask) {
    QueryScene s;
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<GameObject*> out;
        for (Collider* c : found) out.push_back(&c->gameObject());
        return out;
    };
    auto has = [](const std::vector<GameObject*>& v, GameObject* o) { return std::count(v.begin(), v.end(), o) == 1; };
    auto all = names(s.world.OverlapSphere({0, 1, 0}, 1.2f, -1, QueryTriggerInteraction::Collide));
    EXPECT_EQ(all.size(), 4u - 1);  // road, car, trigger; the rail is 4.75 m away
    EXPECT_TRUE(has(all, &s.road) && has(all, &s.car) && has(all, &s.trigger));
    auto solid = names(s.world.OverlapSphere({0, 1, 0}, 1.2f));
    EXPECT_EQ(solid.size(), 2u);
    EXPECT_FALSE(has(solid, &s.trigger));
    auto traffic = names(s.world.OverlapSphere({0, 1, 0}, 1.2f, 1 << kTraffic));
    ASSERT_EQ(traffic.size(), 1u);
    EXPECT_EQ(traffic[0], &s.car);
    EXPECT_TRUE(s.world.OverlapSphere({0, 30, 0}, 1).empty());
    // Just apart, and just touching.
    EXPECT_TRUE(s.world.OverlapSphere({4, 0.5f, 0}, 0.7f, 1 << kRail).empty());
    EXPECT_EQ(s.world.OverlapSphere({4, 0.5f, 0}, 0.8f, 1 << kRail).size(), 1u);
}

TEST(PhysicsQueryTest, ChildCollidersAnswerForTheirOwnLayer) {
    PhysicsScene s;
    GameObject* root = nullptr;
    GameObject* bumper = nullptr;
    s.runtime.Build([&] {
        root = &s.runtime.CreateObject("car");
        root->layer = kTraffic;
        root->AddComponent<Rigidbody>().set_useGravity(false);
        root->AddComponent<BoxCollider>().set_size({2, 1, 4});
        bumper = &s.runtime.CreateObject("bumper");
        bumper->layer = kRail;
        bumper->transform().SetParent(&root->transform());
        bumper->transform().set_localPosition({0, 0, 2.5f});
        bumper->AddComponent<BoxCollider>().set_size({2, 0.5f, 1});
    });
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({0, 10, 2.8f}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(&hit.collider->gameObject(), bumper);
    EXPECT_EQ(hit.rigidbody, &BodyOf(*root));
    EXPECT_FALSE(s.world.Raycast({0, 10, 2.8f}, {0, -1, 0}, 20, hit, 1 << kTraffic));
    ASSERT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, 1 << kTraffic));
    EXPECT_EQ(&hit.collider->gameObject(), root);
    auto found = s.world.OverlapSphere({0, 0, 2.8f}, 0.3f, 1 << kRail);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->gameObject(), bumper);
}

TEST(PhysicsQueryTest, MovedStaticColliderIsFoundWhereItIsNow) {
    PhysicsScene s;
    GameObject& piece = s.Box({0, 0, 0}, {4, 1, 4});
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    piece.transform().set_position({100, 0, 0});
    s.world.SyncTransforms();
    EXPECT_FALSE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_TRUE(s.world.Raycast({100, 10, 0}, {0, -1, 0}, 20, hit));
    // And without asking, by the next step.
    piece.transform().set_position({200, 0, 0});
    GameObject& box = s.Box({200, 1.5f, 0}, {1, 1, 1}, 1);
    s.Step(50);
    EXPECT_NEAR(box.transform().position().y, 1.0f, 2e-3f) << "rests on the piece at its new place";
}

}  // namespace
}  // namespace Kestrel::Engine::Testing
