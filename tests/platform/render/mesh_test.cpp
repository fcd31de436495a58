#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include "../../support/vec_near.h"

namespace Kestrel::Engine {
namespace {

using Kestrel::Testing::VecNear;

TEST(Mesh, NormalsFollowTheCrossProductWindingAndAverageWhereShared) {
    // A floor triangle wound (a, c, b) as the ground is, and a wall sharing the edge b-d.
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 2, 0}};
    m.indices = {0, 2, 1, 1, 3, 4};  // floor faces up (+y); wall (1, 3, 4) faces -x
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), 5u);
    EXPECT_TRUE(VecNear(m.normals[0], Vec3::Up()));
    EXPECT_TRUE(VecNear(m.normals[2], Vec3::Up()));
    EXPECT_TRUE(VecNear(m.normals[4], {-1, 0, 0}));
    // Shared by both faces, weighted by area (the wall is twice the floor's area at vertex 1).
    EXPECT_TRUE(VecNear(m.normals[1], Vec3{-2.0f, 1.0f, 0}.Normalized()));

    Mesh bad;
    bad.positions = {{0, 0, 0}};
    bad.indices = {0, 0, 3};
    EXPECT_THROW(bad.RecalculateNormals(), std::invalid_argument);
    bad.indices = {0, 0};
    EXPECT_THROW(bad.RecalculateNormals(), std::invalid_argument);
}

TEST(Mesh, BoundsCoverThePositionsAndFollowAChange) {
    Mesh m;
    Vec3 lo, hi;
    m.GetBounds(lo, hi);
    EXPECT_EQ(lo, Vec3::Zero());
    EXPECT_EQ(hi, Vec3::Zero());
    m.positions = {{1, -2, 3}, {-4, 5, 0.5f}, {2, 0, -6}};
    m.MarkChanged();
    m.GetBounds(lo, hi);
    EXPECT_EQ(lo, (Vec3{-4, -2, -6}));
    EXPECT_EQ(hi, (Vec3{2, 5, 3}));
    const auto version = m.version();
    m.positions.push_back({10, 10, 10});
    m.MarkChanged();
    EXPECT_GT(m.version(), version);
    m.GetBounds(lo, hi);
    EXPECT_EQ(hi, (Vec3{10, 10, 10}));
}

}  // namespace
}  // namespace Kestrel::Engine
