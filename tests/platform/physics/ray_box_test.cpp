#include <gtest/gtest.h>

#include "physics_scene.h"

namespace Kestrel::Engine::Testing {
namespace {

// Rays at boxes are exact whatever the box's size: a wheel's suspension ray on a ground slab
// kilometres wide must land on its top face, not centimetres off or nowhere.
TEST(RayAtBox, HitsTheFaceExactlyAtAnySize) {
    for (float width : {2.0f, 400.0f, 12000.0f, 40000.0f}) {
        PhysicsScene s;
        GameObject& box = s.Box({0, -1, 0}, {width, 2, width});
        box.transform().set_rotation(Euler(0, 30, 0));
        s.Step();
        RaycastHit hit;
        ASSERT_TRUE(s.world.Raycast({0.3f, 0.7f, -0.4f}, {0, -1, 0}, 5, hit)) << width;
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f) << width;
        EXPECT_NEAR(hit.distance, 0.7f, 1e-5f) << width;
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-6f);
        EXPECT_EQ(hit.collider, box.GetComponent<BoxCollider>());
    }
}

TEST(RayAtBox, ReportsTheEntryFaceAndMissesWhatItStartsInsideOrPasses) {
    PhysicsScene s;
    GameObject& wall = s.Box({0, 1, 10}, {4, 2, 0.5f});
    s.Step();
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({0, 1, 0}, {0, 0, 1}, 20, hit));
    EXPECT_NEAR(hit.point.z, 9.75f, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-6f);
    EXPECT_FALSE(s.world.Raycast({0, 1, 0}, {0, 0, 1}, 9.7f, hit)) << "too short";
    EXPECT_FALSE(s.world.Raycast({0, 5, 0}, {0, 0, 1}, 20, hit)) << "passes above";
    EXPECT_FALSE(s.world.Raycast({0, 1, 10}, {0, 0, 1}, 20, hit)) << "starts inside";
    EXPECT_FALSE(s.world.Raycast({0, 1, 0}, {0, 0, 1}, 20, hit, 1 << 5)) << "masked out";
    auto all = s.world.RaycastAll({0, 1, 0}, {0, 0, 1}, 20);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider, wall.GetComponent<BoxCollider>());
}

}  // namespace
}  // namespace Kestrel::Engine::Testing
