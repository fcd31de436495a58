#include "content/look/scenery.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/look/mesh_builder.h"
#include "content/look/mesh_object.h"
#include "content/look/road_look.h"
#include "platform/base/random.h"
#include "platform/render/mesh_renderer.h"

namespace Kestrel::Content {

using Engine::Color;
using Engine::Vec3;

namespace {

constexpr float kGroundY = -kGroundDepth;

std::shared_ptr<Engine::Material> SceneryMaterial() {
    // White: every scenery mesh carries its colours per vertex.
    static const auto m = std::make_shared<Engine::Material>("Scenery", Color{1, 1, 1, 1});
    return m;
}

void Ground(MeshBuilder& b, Color colour) {
    b.SetColor(colour);
    std::vector<Vec3> disc;
    constexpr int kSides = 24;
    for (int i = 0; i < kSides; ++i) {
        const float a = 2 * Engine::kPi * static_cast<float>(i) / kSides;
        disc.push_back({kSceneryGround * std::cos(a), kGroundY, kSceneryGround * std::sin(a)});
    }
    b.Polygon(disc, Vec3::Up());
}

// A foot on the ring for something `reach` metres across from it, kept whole inside the ring.
Vec3 OnRing(Engine::Random& r, float reach) {
    const float a = r.Range(0, 2 * Engine::kPi), d = r.Range(kSceneryInner + reach, std::max(kSceneryInner + reach, kSceneryOuter - reach));
    return {d * std::cos(a), kGroundY, d * std::sin(a)};
}

Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A cone of `sides` facets: a hill or an island.
void Hill(MeshBuilder& b, Vec3 foot, float radius, float height, int sides, Color colour) {
    const Vec3 top = foot + Vec3{0, height, 0};
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * Engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2 * Engine::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec3 p0 = foot + Vec3{radius * std::cos(a0), 0, radius * std::sin(a0)};
        const Vec3 p1 = foot + Vec3{radius * std::cos(a1), 0, radius * std::sin(a1)};
        b.SetColor(Shade(colour, 0.85f + 0.15f * static_cast<float>(i % 2)));
        b.Triangle(p0, p1, top, (p0 + p1) * 0.5f - foot + Vec3{0, radius * radius / std::max(height, 1.0f), 0});
    }
}

Engine::GameObject& Group(Engine::Scene& scene, const char* name, const MeshBuilder& b) {
    Engine::GameObject& root = scene.CreateObject(name);
    // No shadows either way: nothing on the far ring stands within the sun's shadow distance of
    // the road, and the ground is flat and shows from the road only beyond that distance, where
    // the renderer draws no shadows anyway.
    Engine::GameObject& mesh = AddMeshObject(scene, root, std::string(name) + " Mesh", b.Build(), SceneryMaterial(), false);
    mesh.GetComponent<Engine::MeshRenderer>()->receiveShadows = false;
    return root;
}

}  // namespace

SceneryGroups BuildScenery(Engine::Scene& scene, unsigned seed) {
    Engine::Random r(seed);
    SceneryGroups g;

    MeshBuilder city;
    Ground(city, {0.42f, 0.43f, 0.42f, 1});
    const Color towers[] = {{0.62f, 0.66f, 0.72f, 1}, {0.78f, 0.76f, 0.70f, 1}, {0.40f, 0.46f, 0.55f, 1}, {0.85f, 0.86f, 0.88f, 1}};
    for (int i = 0; i < 70; ++i) {
        const float w = r.Range(25, 55), d = r.Range(25, 55), h = r.Range(40, 220);
        const Vec3 foot = OnRing(r, 0.5f * std::hypot(w, d));
        city.SetColor(towers[r.RangeInclusive(0, 3)]);
        city.Box(foot + Vec3{0, h / 2, 0}, {w, h, d}, Engine::AngleAxis(r.Range(0, 90), Vec3::Up()), false);
    }
    g.city = &Group(scene, "Scenery City", city);

    MeshBuilder hills;
    Ground(hills, {0.33f, 0.47f, 0.26f, 1});
    for (int i = 0; i < 40; ++i) {
        const float green = r.Range(0.8f, 1.1f);
        const float radius = r.Range(90, 220);
        Hill(hills, OnRing(r, radius) + Vec3{0, -2, 0}, radius, r.Range(40, 140), 9, {0.30f * green, 0.50f * green, 0.24f * green, 1});
    }
    g.hills = &Group(scene, "Scenery Hills", hills);

    MeshBuilder bay;
    Ground(bay, {0.16f, 0.33f, 0.48f, 1});  // the water
    for (int i = 0; i < 12; ++i) {
        const float radius = r.Range(60, 160);
        Hill(bay, OnRing(r, radius) + Vec3{0, -1, 0}, radius, r.Range(15, 70), 8, {0.36f, 0.45f, 0.28f, 1});
    }
    // A far shore of low towers along one side, so that the water reads as a bay, not an ocean.
    for (int i = 0; i < 24; ++i) {
        const float a = r.Range(-0.6f, 0.6f), dist = r.Range(kSceneryOuter - 120, kSceneryOuter);
        const float h = r.Range(20, 90);
        bay.SetColor(towers[r.RangeInclusive(0, 3)]);
        bay.Box(Vec3{dist * std::sin(a), kGroundY + h / 2, dist * std::cos(a)}, {30, h, 30}, Engine::Quat::Identity(), false);
    }
    g.bay = &Group(scene, "Scenery Bay", bay);
    return g;
}

const std::vector<std::shared_ptr<Engine::Material>>& SkyMaterials() {
    static const std::vector<std::shared_ptr<Engine::Material>> skies = [] {
        struct Sky {
            const char* name;
            Color top, horizon, ground;
            Color cloud;  // alpha: cover
            Color fog;    // the haze toward its horizon (SkyFog gives it to the scene)
        };
        const Sky table[] = {
            {"SkyClear", {0.20f, 0.42f, 0.80f, 1}, {0.70f, 0.82f, 0.94f, 1}, {0.40f, 0.42f, 0.44f, 1},
             {1.0f, 1.0f, 1.0f, 0.30f}, {0.72f, 0.80f, 0.90f, 1}},
            {"SkyEvening", {0.16f, 0.18f, 0.42f, 1}, {0.98f, 0.56f, 0.30f, 1}, {0.25f, 0.20f, 0.22f, 1},
             {0.95f, 0.62f, 0.55f, 0.40f}, {0.82f, 0.62f, 0.52f, 1}},
            {"SkyOvercast", {0.55f, 0.58f, 0.62f, 1}, {0.78f, 0.79f, 0.80f, 1}, {0.45f, 0.46f, 0.47f, 1},
             {0.86f, 0.87f, 0.89f, 0.75f}, {0.76f, 0.77f, 0.79f, 1}},
        };
        std::vector<std::shared_ptr<Engine::Material>> out;
        for (const Sky& s : table) {
            auto m = std::make_shared<Engine::Material>(s.name, s.horizon, Engine::ShaderKind::Sky);
            m->SetColor("_TopColor", s.top);
            m->SetColor("_HorizonColor", s.horizon);
            m->SetColor("_GroundColor", s.ground);
            m->SetColor("_CloudColor", s.cloud);
            m->SetColor("_FogColor", s.fog);
            m->SetFloat("_Rotation", 0);
            // No disc: the sky turns and the sun light does not, so a drawn sun would drift away
            // from where the shadows say it is. The turning clouds show the rotation instead.
            m->SetFloat("_SunSize", 0);
            out.push_back(std::move(m));
        }
        return out;
    }();
    return skies;
}

}  // namespace Kestrel::Content
