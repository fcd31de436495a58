// The drawn road: every piece of the catalogue has its meshes, they stay inside the piece (none
// reaches past its ends, where the next piece begins), and the lane lines are dashed as the
// line-marker record says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "content/layers.h"
#include "content/look/road_look.h"
#include "content/road/cross_section.h"
#include "content/road/piece_catalogue.h"
#include "content/road/road_piece_builder.h"
#include "look_mesh_checks.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Content {
namespace {

using Engine::Vec3;
using namespace LookTest;

// Distance along the reference line of a point in the piece's frame.
float AlongLine(const RoadPiecePlan& plan, Vec3 p) {
    if (plan.bend == HighwayDirectionType::straight) return p.z;
    const float sign = plan.bend == HighwayDirectionType::right ? 1.0f : -1.0f;
    return plan.radius * std::atan2(p.z, -sign * (p.x - sign * plan.radius));
}

class LookRoad : public ::testing::Test {
protected:
    LookRoad() {
        SetUpLayers(rt_);
        rt_.RegisterScene("Road", [](Engine::Scene&) {});
        scene_ = &rt_.LoadSceneNow("Road");
    }
    Engine::GameObject& Build(const RoadPiecePlan& plan) { return BuildRoadPiece(*scene_, plan, ExpresswayAssets()); }
    Engine::Runtime rt_;
    Engine::Scene* scene_ = nullptr;
};

TEST_F(LookRoad, EveryPieceHasSaneMeshesByMaterialInsideItsExtent) {
    for (const RoadPiecePlan& plan : HighwayPieceCatalogue()) {
        Engine::GameObject& root = Build(plan);
        const Aabb solid = SolidBoxes(root);
        std::set<std::string> names;
        for (Engine::MeshFilter* f : DrawnParts(root)) {
            const std::string what = plan.name + "/" + f->gameObject().name;
            names.insert(f->gameObject().name);
            EXPECT_TRUE(f->transform().IsChildOf(root.transform())) << what;
            ExpectSaneMesh(*f->mesh, what);
            const bool onDeck = f->gameObject().name != "Look Rails" && f->gameObject().name != "Look Structure";
            if (onDeck) {  // asphalt, markings and joints face the sky
                for (const Vec3& n : f->mesh->normals) ASSERT_GT(n.y, 0.99f) << what;
            }
            for (const Vec3& v : f->mesh->positions) {
                const Vec3 p = root.transform().InverseTransformPoint(f->transform().TransformPoint(v));
                const float s = AlongLine(plan, p);
                ASSERT_GE(s, -0.01f) << what << " reaches back into the previous piece";
                ASSERT_LE(s, plan.Length() + 0.01f) << what << " reaches into the next piece";
                ASSERT_GE(p.y, -kGroundDepth - 1e-3f) << what << " below the ground";
                // Sideways: piers stand a little outside the decks' footprint, nothing further.
                Aabb around = solid;
                around.min.y = -kGroundDepth;
                ASSERT_TRUE(around.Contains(p, 4.0f)) << what << " at " << p.x << ", " << p.y << ", " << p.z;
            }
        }
        for (const char* part : {"Look Asphalt", "Look Markings", "Look Joints", "Look Rails", "Look Structure"})
            EXPECT_TRUE(names.contains(part)) << plan.name << " lacks " << part;
    }
}

TEST_F(LookRoad, LaneLinesAreDashesOfTheMarkersLengthAtItsPeriod) {
    const RoadPiecePlan plan = HighwayPieceCatalogue().front();  // 400 m straight, 2 + 2 lanes
    Engine::GameObject& root = Build(plan);
    const auto assets = ExpresswayAssets();
    const Engine::MeshFilter* markings = nullptr;
    for (Engine::MeshFilter* f : DrawnParts(root))
        if (f->gameObject().name == "Look Markings") markings = f;
    ASSERT_TRUE(markings);
    // Quads (four vertices each) of the line between the player's two lanes, at x = 1.75.
    std::vector<float> starts;
    const auto& v = markings->mesh->positions;
    for (std::size_t q = 0; q + 3 < v.size(); q += 4) {
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (std::size_t i = q; i < q + 4; ++i)
            x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x), z0 = std::min(z0, v[i].z), z1 = std::max(z1, v[i].z);
        if (std::fabs((x0 + x1) / 2 - kLaneWidth / 2) > 0.01f) continue;
        EXPECT_NEAR(z1 - z0, assets->laneLine.length, 1e-3f);
        EXPECT_GT(v[q].y, 0.0f) << "above the asphalt";
        starts.push_back(z0);
    }
    std::sort(starts.begin(), starts.end());
    ASSERT_GE(starts.size(), 15u);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], assets->laneLine.length + assets->laneLine.interval, 1e-3f);
    EXPECT_GE(starts.front(), assets->joint.length) << "no dash on the joint";
}

}  // namespace
}  // namespace Kestrel::Content
