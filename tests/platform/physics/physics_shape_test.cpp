/*
 * Shape tests that build a small scene, run it in fixed steps and then check where bodies ended up
 * and what was reported. Fast shots at thin barriers compare continuous with discrete detection;
 * other cases drop or drive bodies on boxes, meshes and hulls and measure height, tilt and
 * progress. Tables of cases pair a builder callback with the expected number, and a case gets a
 * fresh scene so that leftovers can't affect the next. Two helpers make the triangle meshes, which
 * are handed to colliders through shared pointers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "physics_scene.h"

namespace Kestrel::Engine::Testing {
namespace {

// A car-sized box fired at a barrier at 110 m/s: 2.2 m per step, more than its own half length.
struct Shot {
    PhysicsScene s;
    GameObject* car = nullptr;
    void Fire(CollisionDetectionMode mode) {
        // The nose starts at -12 + 2.2 = -9.8, so at 2.2 m per step it reaches z = 0 during the
        // fifth step.
        car = &s.Box({0, 1, -12}, {1.8f, 1.2f, 4.4f}, 1400);
        Rigidbody& rb = BodyOf(*car);
        // Without gravity the shot stays level at y = 1, with no ground needed in the scene.
        rb.set_useGravity(false);
        rb.set_collisionDetectionMode(mode);
        rb.set_velocity({0, 0, 110});
        // 100 steps are 2 s. With nothing in the way the car would end near z = -12 + 220 = 208.
        s.Step(100);
    }
};

std::shared_ptr<MeshCollider::Mesh> WallMesh() {
    // A zero-thickness wall of two triangles across z = 0, 10 m wide and 4 m high.
    auto mesh = std::make_shared<MeshCollider::Mesh>();
    mesh->vertices = {{-5, -1, 0}, {5, -1, 0}, {5, 3, 0}, {-5, 3, 0}};
    // The two triangles share the diagonal 0-2, so the car, 1.8 m wide and centred on x = 0,
    // strikes across both.
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

TEST(PhysicsContinuousTest, FastCarStopsAtThinBarriers) {
    struct Case {
        const char* name;
        std::function<void(PhysicsScene&)> build;
        float face;  // z of the barrier's near face
    };
    // Every near face lies at z = 0: the box wall is centred at 0.15 with half thickness 0.15, the
    // rail at 0.25 with half thickness 0.25.
    const Case cases[] = {
        {"box wall 0.3 m", [](PhysicsScene& s) { s.Box({0, 1, 0.15f}, {10, 4, 0.3f}); }, 0},
        {"rail 0.5 m x 1 m", [](PhysicsScene& s) { s.Box({0, 0.9f, 0.25f}, {10, 1, 0.5f}); }, 0},
        {"triangle-mesh wall",
         [](PhysicsScene& s) {
             GameObject& wall = s.runtime.CreateObject("wall");
             wall.AddComponent<MeshCollider>().set_mesh(WallMesh());
         },
         0},
    };
    for (const Case& c : cases) {
        Shot shot;
        // The barrier has to exist before Fire, which runs the whole simulation before it returns.
        c.build(shot.s);
        shot.Fire(CollisionDetectionMode::Continuous);
        // Position is the car's centre; half of its 4.4 m length gives the nose.
        float front = shot.car->transform().position().z + 2.2f;
        EXPECT_LT(front, c.face + 0.1f) << c.name << ": passed through";
        // A rebound is allowed, but only within 30 m of the face.
        EXPECT_GT(front, c.face - 30) << c.name;
        EXPECT_LT(BodyOf(*shot.car).velocity().z, 1) << c.name << ": still heading on";
    }
}

TEST(PhysicsContinuousTest, DiscreteCarTunnelsThroughAThinMeshWall) {
    // Why continuous detection exists: the same shot, discrete, ends up behind the wall.
    Shot shot;
    GameObject& wall = shot.s.runtime.CreateObject("wall");
    wall.AddComponent<MeshCollider>().set_mesh(WallMesh());
    shot.Fire(CollisionDetectionMode::Discrete);
    // The wall stands at z = 0, so a centre beyond 10 has the whole car behind it.
    EXPECT_GT(shot.car->transform().position().z, 10);
}

TEST(PhysicsShapeTest, ShapesRestOnTheirSurfaces) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> add;
        float restHeight;  // of the pivot above the ground
    };
    // Eight corner points and no indices: the convex case works from the vertices alone.
    auto hull = std::make_shared<MeshCollider::Mesh>();
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) hull->vertices.push_back({x, y, z});
    const Case cases[] = {
        {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>().set_radius(0.3f); }, 0.3f},
        {"capsule upright",
         [](GameObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.set_radius(0.25f);
             // The height includes the round caps, so the pivot rests at 1.5 / 2 = 0.75.
             c.set_height(1.5f);
         },
         0.75f},
        {"capsule lying",
         [](GameObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.set_radius(0.25f);
             c.set_height(1.5f);
             // Direction 0 lays the long axis along x, so the radius alone sets the rest height.
             c.set_direction(0);
         },
         0.25f},
        {"convex hull cube",
         [hull](GameObject& o) {
             auto& c = o.AddComponent<MeshCollider>();
             c.set_convex(true);
             c.set_mesh(hull);
         },
         0.5f},
        {"box with centre offset",
         [](GameObject& o) {
             auto& c = o.AddComponent<BoxCollider>();
             c.set_size({2, 0.4f, 2});
             // The half height is 0.2 and the centre sits 0.2 above the pivot, which puts the
             // underside level with the pivot: rest height 0.
             c.set_center({0, 0.2f, 0});
         },
         0.0f},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        s.Ground();
        GameObject* o = nullptr;
        s.runtime.Build([&] {
            o = &s.runtime.CreateObject(c.name);
            o->transform().set_position({0, 2, 0});
            c.add(*o);
            o->AddComponent<Rigidbody>();
        });
        s.Step(200);
        EXPECT_NEAR(o->transform().position().y, c.restHeight, 3e-3f) << c.name;
        // Height alone would not show a body that had turned, so the rotation must also stay near
        // its starting value.
        EXPECT_LT(Angle(o->transform().rotation(), Quat::Identity()), 1.0f) << c.name;
    }
}

TEST(PhysicsShapeTest, BoxRestsOnAStaticTriangleMeshThatOutlivesItsOwner) {
    PhysicsScene s;
    auto mesh = std::make_shared<MeshCollider::Mesh>();
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Wound so that the right-hand normals point up, towards the falling box.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    std::weak_ptr<MeshCollider::Mesh> watch = mesh;
    GameObject& road = s.runtime.CreateObject("road");
    road.AddComponent<MeshCollider>().set_mesh(mesh);
    // Drops the test's own reference; from here the weak pointer shows whether anything else holds
    // the mesh.
    mesh.reset();
    EXPECT_FALSE(watch.expired()) << "the collider keeps the triangles Bullet refers to";
    GameObject& box = s.Box({1, 2, 1}, {1, 1, 1}, 1400);
    s.Step(150);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 3e-3f);
    s.runtime.Destroy(road);
    // The release is checked after one more step, not straight after Destroy.
    s.Step();
    EXPECT_TRUE(watch.expired());
}

// A flat strip of 3 m by 2 m quads from z0 to z1, 6 m wide.
std::shared_ptr<MeshCollider::Mesh> RoadStrip(float z0, float z1) {
    auto mesh = std::make_shared<MeshCollider::Mesh>();
    // The division truncates, so lengths should be multiples of 2 m: -10 to 20 gives 15 rows of
    // quads, while an odd length would stop short of z1.
    const int across = 2, along = static_cast<int>((z1 - z0) / 2);
    for (int j = 0; j <= along; ++j)
        for (int i = 0; i <= across; ++i) mesh->vertices.push_back({-3.0f + 3.0f * i, 0, z0 + 2.0f * j});
    for (int j = 0; j < along; ++j)
        for (int i = 0; i < across; ++i) {
            // Corners of one quad: a and b on the near row, c and d on the next. With three
            // vertices per row, j = 1 and i = 0 give 3, 4, 6, 7.
            int a = j * (across + 1) + i, b = a + 1, c = a + across + 1, d = c + 1;
            // Both triangles are wound with their right-hand normals up.
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    return mesh;
}

TEST(PhysicsShapeTest, BodiesDrivenOverMeshSeamsStayFlat) {
    // Edges between triangles, and between road pieces that join flush, must not trip a body
    // pushed along the surface (traffic holding its speed).
    struct Case {
        const char* name;
        bool pieces;  // two strips meeting at z = 20, else one strip
        bool sphere;  // a ball of 0.33 m, else a car-sized box
    };
    const Case cases[] = {
        {"box over one mesh", false, false},
        {"box over two pieces", true, false},
        {"ball over two pieces", true, true},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        auto strip = [&](float z0, float z1) {
            auto& m = s.runtime.CreateObject("road").AddComponent<MeshCollider>();
            m.set_mesh(RoadStrip(z0, z1));
            // Set on single strips too, so the cases differ only in the join and the body.
            m.set_flushOpenEdges(true);
        };
        if (c.pieces) {
            strip(-10, 20);
            strip(20, 80);
        } else {
            strip(-10, 80);
        }
        GameObject* o = nullptr;
        // Ball radius or half the box's 1.5 m height; the body starts on the surface, so no drop
        // disturbs the measurement.
        const float rest = c.sphere ? 0.33f : 0.75f;
        s.runtime.Build([&] {
            o = &s.runtime.CreateObject("car");
            // At x = 0.4 the box spans -0.5 to 1.3 and straddles the lengthwise seam at x = 0.
            o->transform().set_position({0.4f, rest, 0});
            if (c.sphere)
                o->AddComponent<SphereCollider>().set_radius(0.33f);
            else
                o->AddComponent<BoxCollider>().set_size({1.8f, 1.5f, 4.5f});
            o->AddComponent<Rigidbody>().set_mass(1500);
        });
        Rigidbody& body = BodyOf(*o);
        float worstRise = 0, worstTilt = 0;
        // At 25 m/s a step covers 0.5 m; stopping at z = 70 keeps the body clear of the road's end
        // at 80.
        for (int i = 0; i < 150 && o->transform().position().z < 70; ++i) {
            Vec3 v = body.velocity();
            // VelocityChange ignores mass, so this adds exactly the speed that is lacking: 25 at
            // first, then whatever contact took away.
            body.AddForce({0, 0, 25 - v.z}, ForceMode::VelocityChange);
            s.Step();
            worstRise = std::max(worstRise, o->transform().position().y - rest);
            // A ball rolls, so its rotation says nothing about tipping.
            if (!c.sphere) worstTilt = std::max(worstTilt, Angle(o->transform().rotation(), Quat::Identity()));
        }
        // Passing 40 proves the body got well beyond the join at z = 20 instead of snagging there.
        EXPECT_GT(o->transform().position().z, 40) << c.name;
        EXPECT_LT(worstRise, 0.02f) << c.name << ": bumped up";
        EXPECT_LT(worstTilt, 2.0f) << c.name << ": tipped";
    }
}

TEST(PhysicsShapeTest, BadMeshesAreRefusedAndKeepThePreviousOne) {
    PhysicsScene s;
    GameObject& o = s.runtime.CreateObject("mesh");
    auto& c = o.AddComponent<MeshCollider>();
    auto good = std::make_shared<MeshCollider::Mesh>();
    good->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    good->indices = {0, 2, 1};
    c.set_mesh(good);
    auto outOfRange = std::make_shared<MeshCollider::Mesh>(*good);
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    outOfRange->indices = {0, 1, 3};
    EXPECT_THROW(c.set_mesh(outOfRange), std::invalid_argument);
    auto ragged = std::make_shared<MeshCollider::Mesh>(*good);
    // Two indices don't make a whole triangle.
    ragged->indices = {0, 1};
    EXPECT_THROW(c.set_mesh(ragged), std::invalid_argument);
    // Compares pointers: after both refusals the collider still holds the very same mesh object.
    EXPECT_EQ(c.mesh(), good);
    EXPECT_THROW(o.AddComponent<CapsuleCollider>().set_direction(3), std::invalid_argument);
}

TEST(PhysicsShapeTest, TriangleMeshOnABodyIsReportedAndLeftOut) {
    PhysicsScene s;
    s.runtime.printErrors = false;
    auto mesh = WallMesh();
    s.runtime.Build([&] {
        GameObject& o = s.runtime.CreateObject("bad");
        // The mesh is left non-convex; together with the Rigidbody below, that is the combination
        // to be reported.
        o.AddComponent<MeshCollider>().set_mesh(mesh);
        o.AddComponent<Rigidbody>();
    });
    s.Step();
    EXPECT_FALSE(s.runtime.errors().empty());
}

}  // namespace
}  // namespace Kestrel::Engine::Testing
