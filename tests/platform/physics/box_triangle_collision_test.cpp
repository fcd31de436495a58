/*
 * Checks box against triangle contact at two levels. First Classify is called directly on single
 * triangles, and its verdict, points, normal and depths are compared with values worked out by
 * hand. Then whole boxes are dropped onto grid meshes in a running scene, where they must come to
 * rest flat whatever the triangle size. The second test takes in the contacts that Classify leaves
 * to others.
 */
#include <gtest/gtest.h>

#include <memory>

#include "physics_scene.h"
#include "platform/physics/box_triangle_collision.h"

namespace Kestrel::Engine::Testing {
namespace {

using Contact = BoxTriangleCollision::Contact;

// A car-sized box, 0.9 x 0.75 x 2.25 half extents.
const btVector3 kHalf(0.9f, 0.75f, 2.25f);

TEST(BoxTriangleCollisionTest, ClassifiesTheBoxAgainstOneTriangle) {
    const btVector3 big[3] = {{-20, 0, -20}, {0, 0, 40}, {20, 0, -20}};
    const btVector3 small[3] = {{-0.2f, 0, -0.2f}, {0, 0, 0.2f}, {0.2f, 0, -0.2f}};  // all under the box
    const btVector3 spike[3] = {{-3, -2, 0}, {3, -2, 0}, {0, 0.1f, 0}};              // corner up into the box
    struct Case {
        const char* name;
        const btVector3* tri;
        btTransform box;
        Contact expected;
        int points;
        btScalar depth;  // of every point
    };
    const btQuaternion edgeDown(btVector3(0, 0, 1), SIMD_PI / 4);
    // Turned by 45 degrees, the box reaches (0.9 + 0.75) * 0.7071, about 1.167, below its centre.
    const btScalar edgeHeight = (kHalf.x() + kHalf.y()) * SIMDSQRT12;  // centre above the lowest edge
    // Depth is the signed gap between box and triangle, negative when sunk in: a centre at 0.74
    // puts the bottom at 0.74 - 0.75 = -0.01. A gap of 1 cm still counts as contact because it is
    // within the 0.02 passed below.
    const Case cases[] = {
        {"lying on it", big, btTransform(btQuaternion::getIdentity(), {0, 0.75f, 0}), Contact::FaceOn, 4, 0},
        {"sunk 1 cm", big, btTransform(btQuaternion::getIdentity(), {0, 0.74f, 0}), Contact::FaceOn, 4, -0.01f},
        {"1 cm above", big, btTransform(btQuaternion::getIdentity(), {0, 0.76f, 0}), Contact::FaceOn, 4, 0.01f},
        {"30 cm above", big, btTransform(btQuaternion::getIdentity(), {0, 1.05f, 0}), Contact::Apart, 0, 0},
        {"beside it", big, btTransform(btQuaternion::getIdentity(), {40, 0.75f, 0}), Contact::Apart, 0, 0},
        {"on an edge", big, btTransform(edgeDown, {0, edgeHeight, 0}), Contact::FaceOn, 2, 0},
        {"over a small triangle", small, btTransform(btQuaternion::getIdentity(), {0, 0.74f, 0}), Contact::FaceOn, 3, -0.01f},
        {"on a spike", spike, btTransform(btQuaternion::getIdentity(), {0, 0.75f, 0}), Contact::Other, 0, 0},
    };
    for (const Case& c : cases) {
        btVector3 points[8], normal;
        btScalar depths[8];
        // Starts at an impossible value, so a count that was never set cannot pass for a real one.
        int count = -1;
        Contact got = BoxTriangleCollision::Classify(kHalf, c.box, c.tri, 0.02f, points, normal, depths, count);
        EXPECT_EQ(got, c.expected) << c.name;
        // Points, normal and depths are checked only for a face-on result.
        if (got != Contact::FaceOn) continue;
        EXPECT_EQ(count, c.points) << c.name;
        EXPECT_NEAR(normal.y(), 1, 1e-5f) << c.name;
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(depths[i], c.depth, 1e-4f) << c.name;
            EXPECT_NEAR(points[i].y(), 0, 1e-4f) << c.name << ": contact points lie on the triangle";
        }
    }
}

// A flat grid mesh of `cell`-sized quads, 40 m square, at y = 0.
std::shared_ptr<MeshCollider::Mesh> Grid(float cell) {
    auto mesh = std::make_shared<MeshCollider::Mesh>();
    // Quads per side: 4 for 10 m cells, 80 for 0.5 m cells. There is one more vertex than quads in
    // each direction.
    const int n = static_cast<int>(40 / cell);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) mesh->vertices.push_back({-20 + cell * i, 0, -20 + cell * j});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // A row holds n + 1 vertices, so c lies one row further along z than a. The order a,
            // c, b makes the normal point up.
            int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    return mesh;
}

TEST(BoxTriangleCollisionTest, BoxesSettleFlatOnMeshesOfAnyTriangleSize) {
    // Coarse triangles take the face-on answer, fine ones (smaller than the box) partly Bullet's.
    struct Case {
        const char* name;
        float cell;
        Quat drop;  // attitude it is dropped at
    };
    const Case cases[] = {
        {"coarse, flat", 10, Quat::Identity()},
        {"coarse, tilted", 10, Euler(20, 30, 15)},
        {"fine, flat", 0.5f, Quat::Identity()},
        {"fine, tilted", 0.5f, Euler(20, 30, 15)},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        s.runtime.CreateObject("road").AddComponent<MeshCollider>().set_mesh(Grid(c.cell));
        // These are full sizes, twice kHalf, so a box lying flat has its centre at 0.75.
        GameObject& box = s.Box({0.3f, 2.5f, 0.2f}, {1.8f, 1.5f, 4.5f}, 1500);
        box.transform().set_rotation(c.drop);
        s.Step(200);
        EXPECT_NEAR(box.transform().position().y, 0.75f, 3e-3f) << c.name;
        // Height alone would not show a slight lean, so the up axis is held to a tighter bound.
        EXPECT_NEAR(box.transform().up().y, 1, 1e-4f) << c.name << ": not lying on its face";
        EXPECT_LT(BodyOf(box).velocity().Length(), 0.01f) << c.name;
    }
}

}  // namespace
}  // namespace Kestrel::Engine::Testing
