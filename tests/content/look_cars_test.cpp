// The drawn cars: the player car's body is in the paint materials and its wheels are posed by the
// wheels; traffic kinds each have their own shape within their collider and a body colour per
// copy; and a full road of them stays within the triangle budget of a software renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

#include "content/body_paint.h"
#include "content/layers.h"
#include "content/look/look_materials.h"
#include "content/player_car.h"
#include "content/road/piece_catalogue.h"
#include "content/road/road_piece_builder.h"
#include "content/traffic_cars.h"
#include "look_mesh_checks.h"
#include "platform/physics/wheel_collider.h"
#include "platform/runtime/runtime.h"
#include "vehicle/wheel.h"

namespace Kestrel::Content {
namespace {

using Engine::Vec3;
using namespace LookTest;

// gtest builds a new fixture for each test, so every test has its own runtime and its own empty
// scene to put cars in.
class LookCars : public ::testing::Test {
protected:
    LookCars() {
        // The layers are set up before any car or road piece is built in this runtime.
        SetUpLayers(rt_);
        rt_.RegisterScene("Cars", [](Engine::Scene&) {});
        scene_ = &rt_.LoadSceneNow("Cars");
    }
    // Finds a drawn part by the name of its object and returns its renderer, the first one if
    // several share the name. It gives null when there is none, so callers check the result before
    // using it.
    Engine::MeshRenderer* Part(Engine::GameObject& root, const std::string& name) {
        for (Engine::MeshFilter* f : DrawnParts(root))
            if (f->gameObject().name == name) return f->gameObject().GetComponent<Engine::MeshRenderer>();
        return nullptr;
    }
    Engine::Runtime rt_;
    Engine::Scene* scene_ = nullptr;
};

TEST_F(LookCars, PlayerCarIsPaintedByTheBodyPaintAndDrawnWithinItsOutline) {
    Engine::GameObject& car = rt_.Instantiate(BuildPlayerCar, scene_);
    // Two materials matter here: index 0 paints the body and index 1 the mirrors. The checks
    // compare pointers, as the car must use these very materials and not copies of equal colour.
    const auto& paint = BodyPaintMaterials();
    Engine::MeshRenderer* body = Part(car, "Body");
    Engine::MeshRenderer* mirrors = Part(car, "Mirrors");
    ASSERT_TRUE(body && mirrors);
    EXPECT_EQ(body->material, paint[0]);
    EXPECT_EQ(mirrors->material, paint[1]);
    // Kept so that it can be put back below: the material is shared and not the car's own, so the
    // test colour would otherwise stay in it.
    const Engine::Color before = paint[0]->color;
    paint[0]->color = {0.1f, 0.2f, 0.9f, 1};
    EXPECT_EQ(body->material->color, (Engine::Color{0.1f, 0.2f, 0.9f, 1})) << "painting the material repaints the car";
    paint[0]->color = before;
    // Closed and facing outward: the extruded body and the wheels enclose a positive volume.
    EXPECT_GT(SignedVolume6(*body->gameObject().GetComponent<Engine::MeshFilter>()->mesh) / 6, 2.0f);

    // The outline is in the car's own space, so each vertex below goes from its part's space to
    // the world and from there into the car's space before it is compared.
    const Aabb outline = SolidBoxes(car);
    for (Engine::MeshFilter* f : DrawnParts(car)) {
        ExpectSaneMesh(*f->mesh, f->gameObject().name);
        // Wheel models are recognised by "Model" in their name. A body part named that way would
        // drop out of the outline check.
        if (f->gameObject().name.find("Model") != std::string::npos) continue;  // wheels: below
        for (const Vec3& v : f->mesh->positions)
            EXPECT_TRUE(outline.Contains(car.transform().InverseTransformPoint(f->transform().TransformPoint(v)), 0.2f))
                << f->gameObject().name;
    }
    EXPECT_LT(Triangles(car), 1000u);
}

TEST_F(LookCars, EachWheelPosesItsOwnWheelModelFromItsCollider) {
    Engine::GameObject& car = rt_.Instantiate(BuildPlayerCar, scene_);
    const auto wheels = car.GetComponentsInChildren<Corvid::Vehicle::Wheel>();
    ASSERT_EQ(wheels.size(), 4u);
    // A set of pointers: if two wheels posed the same model, it would hold fewer than four
    // entries.
    std::set<Engine::Transform*> models;
    for (auto* w : wheels) {
        ASSERT_TRUE(w->model) << w->gameObject().name;
        models.insert(w->model.get());
        EXPECT_NE(w->model.get(), &w->transform()) << "the collider's object stays put";
        auto* filter = w->model->gameObject().GetComponent<Engine::MeshFilter>();
        ASSERT_TRUE(filter && filter->mesh) << w->gameObject().name;
        ExpectSaneMesh(*filter->mesh, w->model->gameObject().name);
        // The sign alone matters here, so the sixfold volume is not divided: triangles wound the
        // wrong way would make it negative.
        EXPECT_GT(SignedVolume6(*filter->mesh), 0.0f) << "tyre faces outward";
    }
    EXPECT_EQ(models.size(), 4u);
    // Falling freely with the wheels hanging and the front ones steered, the models follow.
    for (auto* w : wheels) w->set_angle(20);
    // Ten frames of 0.02 s let the wheels hang and the steering take effect. The scene has no
    // ground, so nothing holds the car up.
    for (int i = 0; i < 10; ++i) rt_.Frame(0.02f);
    for (auto* w : wheels) {
        Vec3 p;
        Engine::Quat q;
        // The collider's pose is the reference: each model must match it in world space in both
        // position and rotation.
        w->wheelCollider()->GetWorldPose(p, q);
        EXPECT_LT(Engine::Distance(w->model->position(), p), 1e-4f) << w->gameObject().name;
        EXPECT_LT(Engine::Angle(w->model->rotation(), q), 0.01f) << w->gameObject().name;
    }
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(rt_.errors().empty()) << rt_.errors().front();
}

TEST_F(LookCars, TrafficKindsHaveTheirOwnShapeWithinTheirBoxAndVaryInColour) {
    const auto templates = TrafficCarTemplates();
    // Collects mesh pointers over all kinds and copies. Its size can equal the number of kinds
    // only if copies share a mesh and no two kinds do.
    std::set<const Engine::Mesh*> shapes;
    for (const Engine::Template& t : templates) {
        std::set<const Engine::Material*> colours;
        // Twelve copies give the colours room to vary; the check after this loop needs no more
        // than two different ones among them.
        for (int copy = 0; copy < 12; ++copy) {
            Engine::GameObject& car = rt_.Instantiate(t, scene_);
            Engine::MeshRenderer* body = Part(car, "Body");
            ASSERT_TRUE(body) << car.name;
            const auto& paints = TrafficPaintMaterials();
            EXPECT_NE(std::find(paints.begin(), paints.end(), body->material), paints.end()) << car.name;
            colours.insert(body->material.get());
            auto* mesh = body->gameObject().GetComponent<Engine::MeshFilter>()->mesh.get();
            shapes.insert(mesh);
            EXPECT_GT(SignedVolume6(*mesh), 0.0f) << car.name << " body faces outward";
            // The copies of a kind share their mesh, so the costlier look at every vertex is made
            // for the first one only.
            if (copy > 0) continue;
            // The drawn car fills its collider box: within it, and most of its length and height.
            const Aabb box = SolidBoxes(car);
            Aabb drawn;
            for (Engine::MeshFilter* f : DrawnParts(car)) {
                ExpectSaneMesh(*f->mesh, car.name + "/" + f->gameObject().name);
                for (const Vec3& v : f->mesh->positions) drawn.Add(car.transform().InverseTransformPoint(f->transform().TransformPoint(v)));
            }
            for (int i = 0; i < 3; ++i) {
                // The drawn car may stand out of its box by 0.05 on each side.
                EXPECT_GE(drawn.min[i], box.min[i] - 0.05f) << car.name << " axis " << i;
                EXPECT_LE(drawn.max[i], box.max[i] + 0.05f) << car.name << " axis " << i;
                // The drawn car must also not be much smaller than its box. With a box 4.5 long,
                // the drawn car has to be longer than 4.05.
                EXPECT_GT(drawn.max[i] - drawn.min[i], 0.9f * (box.max[i] - box.min[i])) << car.name << " axis " << i;
            }
        }
        EXPECT_GT(colours.size(), 1u) << "copies of a kind differ in colour";
    }
    EXPECT_EQ(shapes.size(), templates.size()) << "each kind its own mesh, shared by its copies";
}

// What a drive shows at most: the five pieces with the most triangles, 40 cars of the heaviest
// kind and the player car.
TEST_F(LookCars, AFullRoadOfTrafficStaysWithinTheTriangleBudget) {
    std::vector<std::size_t> pieces;
    for (const RoadPiecePlan& plan : HighwayPieceCatalogue())
        pieces.push_back(Triangles(BuildRoadPiece(*scene_, plan, ExpresswayAssets())));
    // Sorting through reverse iterators puts the largest first: 100, 300, 200 becomes 300, 200,
    // 100.
    std::sort(pieces.rbegin(), pieces.rend());
    std::size_t road = 0;
    // Reads five entries without checking the size, so the catalogue must hold at least five
    // pieces.
    for (int i = 0; i < 5; ++i) road += pieces[static_cast<std::size_t>(i)];
    std::size_t heaviest = 0;
    for (const Engine::Template& t : TrafficCarTemplates()) heaviest = std::max(heaviest, Triangles(rt_.Instantiate(t, scene_)));
    const std::size_t player = Triangles(rt_.Instantiate(BuildPlayerCar, scene_));
    // The 5 and the 40 are the limits the whole-drive test enforces on the road chain and on the
    // traffic in service. If either is raised there, this sum has to follow.
    const std::size_t total = road + 40 * heaviest + player;
    // Printed on success too, so the distance to the budget can be seen before it is used up.
    std::cout << "road (5 largest pieces) " << road << ", traffic car at most " << heaviest << ", player car " << player
              << ", total " << total << " triangles\n";
    EXPECT_LT(total, 60000u);
}

}  // namespace
}  // namespace Kestrel::Content
