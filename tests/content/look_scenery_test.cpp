// Scenery groups stand clear of the road on their ground, and every sky carries what the sky
// shader reads.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/layers.h"
#include "content/look/road_look.h"
#include "content/look/scenery.h"
#include "look_mesh_checks.h"
#include "platform/base/random.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Content {
namespace {

using Engine::Vec3;
using namespace LookTest;

// Draws the first value from a separate Random(7) and expects the runtime's stream, seeded the
// same, to return that very value after BuildScenery. A single draw made by the scenery would
// shift the stream by one and break the match.
TEST(LookScenery, ThreeGroupsOnTheGroundAndClearOfTheRoadWithoutTouchingTheSharedStream) {
    Engine::Runtime rt;
    SetUpLayers(rt);
    rt.RegisterScene("Scenery", [](Engine::Scene&) {});
    Engine::Scene& scene = rt.LoadSceneNow("Scenery");
    rt.random().Seed(7);
    const float expected = Engine::Random(7).Value();
    const SceneryGroups groups = BuildScenery(scene);
    EXPECT_EQ(rt.random().Value(), expected) << "a seeded drive must not depend on the scenery";

    std::set<std::string> names;
    for (Engine::GameObject* g : groups.all()) {
        ASSERT_TRUE(g);
        names.insert(g->name);
        const auto parts = DrawnParts(*g);
        ASSERT_FALSE(parts.empty()) << g->name;
        for (Engine::MeshFilter* f : parts) {
            ExpectSaneMesh(*f->mesh, g->name);
            for (const Vec3& v : f->mesh->positions) {
                // Taken into the group's own frame, so the height and radius limits below are
                // measured from the group's origin.
                const Vec3 p = g->transform().InverseTransformPoint(f->transform().TransformPoint(v));
                const float d = std::hypot(p.x, p.z);
                ASSERT_GE(p.y, -kGroundDepth - 3.0f) << g->name;  // hills sink a little into it
                ASSERT_LE(d, kSceneryGround + 1.0f) << g->name;
                // Only vertices more than 0.5 above ground level must keep outside the inner
                // radius; lower ones, such as flat ground, may reach in under the road.
                if (p.y > -kGroundDepth + 0.5f) {
                    ASSERT_GE(d, kSceneryInner - 1.0f) << g->name << " stands on the road";
                }
            }
        }
    }
    // The set drops repeats, so this also fails when two groups share a name.
    EXPECT_EQ(names.size(), 3u);
}

TEST(LookScenery, ThreeSkiesForTheSkyShader) {
    const auto& skies = SkyMaterials();
    ASSERT_GE(skies.size(), 3u);
    std::set<std::string> names;
    for (const auto& sky : skies) {
        names.insert(sky->name);
        EXPECT_EQ(sky->shader, Engine::ShaderKind::Sky) << sky->name;
        EXPECT_TRUE(sky->HasFloat("_Rotation")) << sky->name;
        EXPECT_GT(sky->GetColor("_CloudColor", {}).a, 0) << sky->name << ": clouds show the sky turning";
        // The fallback of 1 makes a sky without "_SunSize" fail here too, so the property has to
        // be set to 0 explicitly.
        EXPECT_EQ(sky->GetFloat("_SunSize", 1), 0) << sky->name << ": a turning sky's disc would leave the light";
        EXPECT_NE(sky->GetColor("_TopColor", {}), sky->GetColor("_HorizonColor", {})) << sky->name;
    }
    EXPECT_EQ(names.size(), skies.size());
}

}  // namespace
}  // namespace Kestrel::Content
