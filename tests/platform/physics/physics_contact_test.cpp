/*
 * Tests which contact and trigger callbacks reach game objects, and when. Recorder components log
 * each callback while a PhysicsScene is stepped, and the tests then compare the logs with the
 * positions and velocities of the boxes. They cover the first touch and the steps after it, child
 * colliders, triggers, ignored layers, and objects destroyed or disabled along the way. Recorder
 * has no callback for the end of a contact, so an end shows as a log that stops growing, followed
 * by a new begin on the next touch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "physics_scene.h"

namespace Kestrel::Engine::Testing {
namespace {

// Records what the physics world tells an object.
class Recorder : public Component {
public:
    struct Entry {
        bool begin;
        // Held by value, so a test can still examine the collision after the callback has
        // returned.
        Collision collision;
    };
    std::vector<Entry> contacts;
    // The flag is true for a begin and false for a stay, as in Entry.
    std::vector<std::pair<bool, Collider*>> triggers;
    // Optional hook, run after the entry has been logged, so the log is complete even if the hook
    // destroys objects.
    std::function<void(const Collision&)> onBegin;

protected:
    void OnContactBegin(const Collision& c) override {
        contacts.push_back({true, c});
        if (onBegin) onBegin(c);
    }
    void OnContactStay(const Collision& c) override { contacts.push_back({false, c}); }
    void OnTriggerBegin(Collider& other) override { triggers.emplace_back(true, &other); }
    void OnTriggerStay(Collider& other) override { triggers.emplace_back(false, &other); }
};

int Count(const std::vector<Recorder::Entry>& v, bool begin) {
    int n = 0;
    for (auto& e : v) n += e.begin == begin;
    return n;
}

TEST(PhysicsContactTest, ContactBeginsOnceThenStaysWithImpulseTowardTheReceiver) {
    PhysicsScene s;
    GameObject& ground = s.Ground();
    Recorder& groundLog = ground.AddComponent<Recorder>();
    GameObject& box = s.Box({0, 2, 0}, {1, 1, 1}, 10);
    Recorder& boxLog = box.AddComponent<Recorder>();
    s.Step(100);
    ASSERT_FALSE(boxLog.contacts.empty());
    EXPECT_EQ(Count(boxLog.contacts, true), 1);
    EXPECT_EQ(Count(groundLog.contacts, true), 1);
    // At 0.02 s a step, the 1.5 m fall takes about 28 of the 100 steps, which leaves plenty for
    // more than 30 stays.
    EXPECT_GT(Count(boxLog.contacts, false), 30);
    EXPECT_TRUE(boxLog.contacts.front().begin);

    // The impact: 1.5 m of fall, about 5.4 m/s, stopped by the ground.
    const Collision& hit = boxLog.contacts.front().collision;
    EXPECT_EQ(&hit.collider->gameObject(), &ground);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.gameObject, &ground);
    // Stopping 10 kg at 5.4 m/s takes an impulse of about 54, so 40 leaves some room.
    EXPECT_GT(hit.impulse.y, 10 * 4.0f) << "upward, on the box";
    EXPECT_NEAR(hit.relativeVelocity.y, 5.4f, 0.3f) << "ground's velocity minus the box's";
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f) << "from the ground toward the box";
        EXPECT_NEAR(p.point.y, 0, 0.05f);
        EXPECT_EQ(&p.thisCollider->gameObject(), &box);
        EXPECT_EQ(&p.otherCollider->gameObject(), &ground);
    }
    const Collision& seen = groundLog.contacts.front().collision;
    EXPECT_EQ(seen.rigidbody, &BodyOf(box));
    // The same impact seen from the other side: the impulse and the normal are both reversed.
    EXPECT_NEAR(seen.impulse.y, -hit.impulse.y, 1e-3f);
    EXPECT_NEAR(seen.contacts[0].normal.y, -1, 1e-3f);

    // At rest the impulse per step carries the weight: m g dt.
    const Collision& resting = boxLog.contacts.back().collision;
    EXPECT_FALSE(boxLog.contacts.back().begin);
    // 10 * 9.81 * 0.02 is about 1.96.
    EXPECT_NEAR(resting.impulse.y, 10 * 9.81f * kStep, 0.05f);
    EXPECT_NEAR(resting.relativeVelocity.Length(), 0, 0.05f);

    // Lifted off: the pair ends, and touching again begins again.
    box.transform().set_position({0, 5, 0});
    // Clears the body's velocity, so that the second fall starts from rest at the new height.
    BodyOf(box).set_velocity({0, 0, 0});
    s.Step(5);
    // The count is taken a few steps after the lift, so that the old contact has had time to end.
    // The box is still far above the ground for the three steps that follow.
    std::size_t before = boxLog.contacts.size();
    s.Step(3);
    EXPECT_EQ(boxLog.contacts.size(), before) << "no contact while in the air";
    s.Step(100);
    EXPECT_EQ(Count(boxLog.contacts, true), 2);
}

TEST(PhysicsContactTest, ContactGoesToTheBodyObjectAndTheColliderObject) {
    PhysicsScene s;
    s.Ground();
    GameObject* root = nullptr;
    GameObject* part = nullptr;
    s.runtime.Build([&] {
        root = &s.runtime.CreateObject("car");
        root->transform().set_position({0, 1, 0});
        root->AddComponent<Rigidbody>();
        part = &s.runtime.CreateObject("hull");
        part->transform().SetParent(&root->transform());
        part->AddComponent<BoxCollider>();
    });
    // The body sits on the parent and the collider on the child. Each object gets its own
    // recorder, and each must hear of the one contact exactly once.
    Recorder& rootLog = root->AddComponent<Recorder>();
    Recorder& partLog = part->AddComponent<Recorder>();
    s.Step(50);
    EXPECT_EQ(Count(rootLog.contacts, true), 1);
    EXPECT_EQ(Count(partLog.contacts, true), 1);
    EXPECT_EQ(&rootLog.contacts[0].collision.contacts[0].thisCollider->gameObject(), part);
}

TEST(PhysicsContactTest, TriggersReportBothWaysAndPushNothing) {
    PhysicsScene s;
    s.Ground();
    GameObject& zone = s.Box({0, 1, 0}, {4, 2, 4});
    zone.GetComponent<Collider>()->set_isTrigger(true);
    Recorder& zoneLog = zone.AddComponent<Recorder>();
    GameObject& box = s.Box({0, 4, 0}, {1, 1, 1}, 1);
    Recorder& boxLog = box.AddComponent<Recorder>();
    s.Step(150);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 2e-3f) << "fell through the trigger onto the ground";
    ASSERT_FALSE(zoneLog.triggers.empty());
    EXPECT_TRUE(zoneLog.triggers.front().first);
    EXPECT_EQ(zoneLog.triggers.front().second, box.GetComponent<Collider>());
    int begins = 0;
    for (auto& [begin, other] : boxLog.triggers) {
        begins += begin;
        EXPECT_EQ(other, zone.GetComponent<Collider>());
    }
    EXPECT_EQ(begins, 1);
    // The box falls 1.5 m, about 28 steps, before it reaches the top of the zone at y = 2. It then
    // stays inside for the remaining 120 or so, also while at rest.
    EXPECT_GT(boxLog.triggers.size(), 100u) << "stays every step while inside";
    for (auto& e : boxLog.contacts) EXPECT_NE(e.collision.gameObject, &zone) << "a trigger is no contact";
}

// A gate like a checkpoint: a trigger on a kinematic body that the game moves now and then. Standing
// still it sleeps; moved onto a box that has come to rest (asleep too) or off it again, it is
// tested at once.
TEST(PhysicsContactTest, ATriggerOnAKinematicBodyMovedOntoARestingBoxBeginsStaysAndEnds) {
    PhysicsScene s;
    s.Ground();
    GameObject& box = s.Box({0, 0.5f, 0}, {1, 1, 1}, 1);
    Recorder& boxLog = box.AddComponent<Recorder>();
    GameObject* gate = nullptr;
    s.runtime.Build([&] {
        gate = &s.runtime.CreateObject("gate");
        gate->transform().set_position({20, 1.1f, 0});  // clear of the ground
        gate->AddComponent<Rigidbody>().set_isKinematic(true);
        BoxCollider& c = gate->AddComponent<BoxCollider>();
        c.set_size({4, 2, 1});
        c.set_isTrigger(true);
    });
    Recorder& gateLog = gate->AddComponent<Recorder>();
    s.Step(200);  // four seconds: the box sleeps on the ground
    // Shows that the gate touches nothing at its first place, so the entries counted below come
    // from the move alone.
    ASSERT_TRUE(gateLog.triggers.empty());

    // At this height the gate spans y 0.1 to 2.1, overlapping the box, which reaches up to 1, but
    // not the ground.
    gate->transform().set_position({0, 1.1f, 0});
    s.Step();
    ASSERT_EQ(gateLog.triggers.size(), 1u) << "the moved gate meets the box in the next step";
    EXPECT_TRUE(gateLog.triggers[0].first);
    EXPECT_EQ(gateLog.triggers[0].second, box.GetComponent<Collider>());
    ASSERT_EQ(boxLog.triggers.size(), 1u);
    EXPECT_TRUE(boxLog.triggers[0].first);
    s.Step(10);
    // One begin and ten stays, one for each step.
    EXPECT_EQ(gateLog.triggers.size(), 11u) << "stays while both stand still";
    for (std::size_t i = 1; i < gateLog.triggers.size(); ++i) EXPECT_FALSE(gateLog.triggers[i].first);

    gate->transform().set_position({0, 1.1f, 30});
    s.Step(3);
    EXPECT_EQ(gateLog.triggers.size(), 11u) << "moved away, nothing more";
    gate->transform().set_position({0, 1.1f, 0});
    s.Step();
    ASSERT_EQ(gateLog.triggers.size(), 12u);
    EXPECT_TRUE(gateLog.triggers.back().first) << "back again: a new beginning";
}

TEST(PhysicsContactTest, IgnoredLayerPairsPassThroughEitherWayRound) {
    const int kA = 8, kB = 9;
    // The pair is registered in either order, and the result must not depend on it.
    for (bool swapped : {false, true}) {
        PhysicsScene s;
        if (swapped)
            s.world.IgnoreLayerCollision(kB, kA);
        else
            s.world.IgnoreLayerCollision(kA, kB);
        EXPECT_TRUE(s.world.GetIgnoreLayerCollision(kA, kB));
        EXPECT_TRUE(s.world.GetIgnoreLayerCollision(kB, kA));
        s.Ground(0, kB);
        GameObject& ghost = s.Box({0, 2, 0}, {1, 1, 1}, 1, kA);
        // Layer 0 is not part of the ignored pair, so this box shows that the ground itself still
        // works.
        GameObject& solid = s.Box({3, 2, 0}, {1, 1, 1}, 1, 0);
        // Two dynamic bodies on the two layers fall through each other too.
        GameObject& upper = s.Box({-3, 4, 0}, {1, 1, 1}, 1, kB);
        // If the pair collided, this box would stop on the ground at 0.5 and the upper one on top
        // of it at 1.5.
        GameObject& lower = s.Box({-3, 2, 0}, {1, 1, 1}, 1, kA);
        s.Step(60);
        // In 60 steps, 1.2 s, a free fall covers about 7 m, so a box that passed through is well
        // below -1.
        EXPECT_LT(ghost.transform().position().y, -1) << swapped;
        EXPECT_NEAR(solid.transform().position().y, 0.5f, 2e-3f) << swapped;
        EXPECT_LT(lower.transform().position().y, -1);
        EXPECT_NEAR(upper.transform().position().y, 0.5f, 2e-3f);
    }
    // Switched back on at run time, the pair collides again.
    PhysicsScene s;
    s.world.IgnoreLayerCollision(kA, kB);
    s.Ground(0, kB);
    GameObject& box = s.Box({0, 2, 0}, {1, 1, 1}, 1, kA);
    // The ground and the box were created while the pair was still ignored, so the change has to
    // reach objects that already exist.
    s.world.IgnoreLayerCollision(kA, kB, false);
    s.Step(60);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 2e-3f);
}

TEST(PhysicsContactTest, DestroyingDuringAContactCallbackIsSafe) {
    PhysicsScene s;
    GameObject& ground = s.Ground();
    Recorder& groundLog = ground.AddComponent<Recorder>();
    GameObject& a = s.Box({0, 1, 0}, {1, 1, 1}, 1);
    GameObject& b = s.Box({3, 1, 0}, {1, 1, 1}, 1);
    GameObject& c = s.Box({6, 1, 0}, {1, 1, 1}, 1);
    // Refs report whether their object is still alive, which a plain reference could not do after
    // the destruction.
    Ref<GameObject> ra(&a), rb(&b), rc(&c);
    // The ground destroys every box that lands on it, and disables the third one's collider at once.
    groundLog.onBegin = [&](const Collision& hit) {
        // All three boxes start at the same height and so land together. Objects are thus
        // destroyed and a collider disabled while other contacts of the same step may still be
        // waiting to be reported. The third box must not be reported after its collider is
        // disabled, or it would be destroyed too.
        s.runtime.Destroy(*hit.gameObject);
        if (rc && hit.gameObject != rc.get()) rc->GetComponent<Collider>()->set_enabled(false);
    };
    s.Step(30);
    EXPECT_FALSE(ra.IsAlive());
    EXPECT_FALSE(rb.IsAlive());
    EXPECT_TRUE(s.runtime.errors().empty());
    s.Step(30);
    ASSERT_TRUE(rc.IsAlive());
    EXPECT_LT(rc->transform().position().y, -1) << "its collider is gone, so it falls through";
    // Destroying a body's object outright, while it rests on the ground.
    GameObject& d = s.Box({0, 0.5f, 0}, {1, 1, 1}, 1);
    // Without this the hook would destroy the box when it touches the ground, before the direct
    // Destroy below is tried.
    groundLog.onBegin = nullptr;
    s.Step(5);
    s.runtime.Destroy(d);
    s.Step(5);
    RaycastHit hit;
    // The ray passes through the place where the destroyed box rested. Had its collider stayed
    // behind, the ray would meet that first, at y = 1.
    ASSERT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &ground);
}

TEST(PhysicsContactTest, DisabledColliderLeavesAndReenabledComesBack) {
    PhysicsScene s;
    GameObject& floor = s.Box({0, -0.5f, 0}, {10, 1, 10});
    Collider& c = *floor.GetComponent<Collider>();
    RaycastHit hit;
    // No step is taken between a change and the raycast after it, so queries must see the change
    // at once.
    c.set_enabled(false);
    EXPECT_FALSE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    floor.SetActive(true);
    c.set_enabled(true);
    EXPECT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    floor.SetActive(false);
    EXPECT_FALSE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    floor.SetActive(true);
    // Raycasts alone would not show that the floor is solid again, so a falling box tests that
    // too.
    GameObject& box = s.Box({0, 1, 0}, {1, 1, 1}, 1);
    s.Step(50);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 2e-3f);
}

// A road piece is one kinematic body of many boxes in a row: a box sliding along it touches the
// box under it, then the next, and keeps no contact with those it has left behind.
TEST(PhysicsContactTest, ABoxSlidingAlongAKinematicRowOfBoxesTouchesOnlyThoseUnderIt) {
    PhysicsScene s;
    constexpr int kSlabs = 6;
    constexpr float kSlab = 4;  // m along z
    std::vector<GameObject*> slabs;
    s.runtime.Build([&] {
        GameObject& deck = s.runtime.CreateObject("deck");
        Rigidbody& body = deck.AddComponent<Rigidbody>();
        body.set_isKinematic(true);
        body.set_useGravity(false);
        for (int i = 0; i < kSlabs; ++i) {
            GameObject& slab = s.runtime.CreateObject("slab");
            slab.transform().SetParent(&deck.transform());
            // Puts the slabs end to end with their tops at y = 0: slab i covers z from 4 * i to 4
            // * i + 4.
            slab.transform().set_position({0, -0.5f, kSlab * (i + 0.5f)});
            slab.AddComponent<BoxCollider>().set_size({6, 1, kSlab});
            slabs.push_back(&slab);
        }
    });
    GameObject& box = s.Box({0, 0.5f, 1}, {1, 1, 1}, 10);
    Recorder& log = box.AddComponent<Recorder>();
    s.Step(10);
    std::vector<bool> touched(kSlabs, false);
    // Stops where the last slab begins, at z = 20. At 4 m/s a step covers 0.08 m, so the 19 m need
    // about 240 steps; the cap of 400 only keeps a stuck box from looping forever.
    for (int step = 0; step < 400 && box.transform().position().z < kSlab * (kSlabs - 1); ++step) {
        Rigidbody& b = BodyOf(box);
        // The speed along z is renewed at each step so that friction cannot slow the box, while y
        // is kept so that gravity and the contacts still decide the height.
        b.set_velocity({0, b.velocity().y, 4});
        // Leaves only the contacts of the coming step in the log, which can then be judged against
        // the box's position at that step.
        log.contacts.clear();
        s.Step();
        const float z = box.transform().position().z;
        ASSERT_NEAR(box.transform().position().y, 0.5f, 0.05f) << "on top of the row at z " << z;
        ASSERT_FALSE(log.contacts.empty()) << "at z " << z;
        for (const Recorder::Entry& e : log.contacts) {
            for (const ContactPoint& p : e.collision.contacts) {
                auto at = std::find(slabs.begin(), slabs.end(), &p.otherCollider->gameObject());
                ASSERT_NE(at, slabs.end());
                const int i = static_cast<int>(at - slabs.begin());
                touched[i] = true;
                // The box reaches 0.5 m (and a corner ~0.71 m) either side of its centre.
                EXPECT_LT(std::fabs(z - kSlab * (i + 0.5f)), kSlab / 2 + 0.8f) << "slab " << i << " at z " << z;
            }
        }
    }
    // Shows that the loop ended by distance and not by running out of steps.
    EXPECT_GT(box.transform().position().z, kSlab * (kSlabs - 1));
    // The last slab is left out because the box is stopped just as its centre gets there.
    for (int i = 0; i < kSlabs - 1; ++i) EXPECT_TRUE(touched[i]) << "slab " << i;
}

}  // namespace
}  // namespace Kestrel::Engine::Testing
