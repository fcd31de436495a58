// Skid marks: the quads AddPolygon builds and trims, and the strips the real car's wheels leave
// when it slides, with the slip threshold met exactly at its limit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "car_on_ground.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "presentation/skidmark.h"
#include "../support/vec_near.h"

namespace Kestrel {
namespace {

using Kestrel::Testing::VecNear;
using Engine::Vec2;
using Engine::Vec3;
using Engine::WheelHit;
using PresentationTesting::CarOnGround;

WheelHit Hit(Vec3 point, Vec3 forward, Vec3 normal = Vec3::Up()) {
    WheelHit h;
    h.point = point;
    h.forwardDir = forward;
    h.normal = normal;
    return h;
}

Skidmark& MarksObject(Engine::Runtime& rt, Vec3 position, std::function<void(Skidmark&)> set = {}) {
    Skidmark* marks = nullptr;
    rt.Build([&] {
        Engine::GameObject& o = rt.CreateObject("Skidmarks");
        o.transform().set_position(position);
        o.AddComponent<Engine::MeshFilter>();
        o.AddComponent<Engine::MeshRenderer>();
        marks = &o.AddComponent<Skidmark>();
        marks->mark = std::make_shared<Engine::Material>("Skid", Engine::Color{0.1f, 0.1f, 0.1f, 0.8f});
        if (set) set(*marks);
    });
    return *marks;
}

std::vector<float> Xs(const std::vector<Vec2>& v) {
    std::vector<float> out;
    for (Vec2 p : v) out.insert(out.end(), {p.x, p.y});
    return out;
}

TEST(Skidmark, BeforeTheFirstFrameHandsItsMeshAndMaterialToItsObject) {
    Engine::Runtime rt;
    Skidmark& marks = MarksObject(rt, {});
    rt.Frame(0.0f);
    ASSERT_NE(marks.mesh, nullptr);
    EXPECT_EQ(marks.GetComponent<Engine::MeshFilter>()->mesh, marks.mesh);
    EXPECT_EQ(marks.GetComponent<Engine::MeshRenderer>()->material, marks.mark);
    EXPECT_TRUE(marks.mesh->dynamic);
    EXPECT_TRUE(marks.mesh->positions.empty());
}

// The object sits at (10, 0, 5): points are stored in its local space, widths and lift in world axes.
TEST(Skidmark, OneQuadRunsFromContactToContactAcrossTheTyreAndLiesFaceUp) {
    struct Case {
        const char* name;
        WheelHit from, to;
        std::vector<Vec3> verts;
    };
    const Vec3 o{10, 0, 5};
    const std::vector<Case> cases = {
        {"straight", Hit(o, Vec3::Forward()), Hit(o + Vec3{0, 0, 1}, Vec3::Forward()),
         {{-0.075f, 0.03f, 0}, {0.075f, 0.03f, 0}, {-0.075f, 0.03f, 1}, {0.075f, 0.03f, 1}}},
        // The far end's sideways axis follows its own heading (here turned to +x: across is -z).
        {"heading turns", Hit(o, Vec3::Forward()), Hit(o + Vec3{1, 0, 1}, Vec3::Right()),
         {{-0.075f, 0.03f, 0}, {0.075f, 0.03f, 0}, {1, 0.03f, 1.075f}, {1, 0.03f, 0.925f}}},
        // The lift is the near end's normal for all four vertices.
        {"normals differ", Hit(o, Vec3::Forward()), Hit(o + Vec3{0, 0, 1}, Vec3::Forward(), Vec3{-1, 1, 0}.Normalized()),
         {{-0.075f, 0.03f, 0}, {0.075f, 0.03f, 0}, {-0.053033f, -0.023033f, 1}, {0.053033f, 0.083033f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Runtime rt;
        Skidmark& marks = MarksObject(rt, o);
        rt.Frame(0.0f);
        const auto version = marks.mesh->version();
        marks.AddPolygon(c.from, c.to);
        ASSERT_EQ(marks.verts.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(VecNear(marks.verts[i], c.verts[i])) << "vertex";
        EXPECT_EQ(Xs(marks.uvs), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
        EXPECT_EQ(marks.tris, (std::vector<int32_t>{0, 2, 1, 2, 3, 1}));
        const Engine::Mesh& mesh = *marks.mesh;
        EXPECT_GT(mesh.version(), version);
        ASSERT_TRUE(marks.mesh->EnsureData());  // made from the lists when asked for, as the renderer does
        ASSERT_EQ(mesh.positions.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(VecNear(mesh.positions[i], marks.verts[i])) << "uploaded vertex";
        EXPECT_EQ(Xs(mesh.uvs), Xs(marks.uvs));
        EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 2, 1, 2, 3, 1}));
        ASSERT_EQ(mesh.normals.size(), 4u);
        if (std::string(c.name) == "straight") {
            for (Vec3 n : mesh.normals) EXPECT_TRUE(VecNear(n, Vec3::Up())) << "normal: the mark faces the sky";
        }
    }
}

TEST(Skidmark, PastMaxMarkTheOldestQuadGoesAndIndicesShiftDown) {
    Engine::Runtime rt;
    Skidmark& marks = MarksObject(rt, {}, [](Skidmark& m) { m.maxMark = 2; });
    rt.Frame(0.0f);
    auto at = [](float z) { return Hit({0, 0, z}, Vec3::Forward()); };
    const std::vector<int32_t> twoQuads{0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5};
    for (int k = 0; k < 3; ++k) marks.AddPolygon(at(static_cast<float>(k)), at(static_cast<float>(k + 1)));
    ASSERT_EQ(marks.verts.size(), 8u);
    EXPECT_EQ(marks.uvs.size(), 8u);
    EXPECT_EQ(marks.tris, twoQuads);
    EXPECT_FLOAT_EQ(marks.verts[0].z, 1.0f);  // the quad from 0 to 1 is gone
    EXPECT_FLOAT_EQ(marks.verts[7].z, 3.0f);
    for (int k = 3; k < 10; ++k) marks.AddPolygon(at(static_cast<float>(k)), at(static_cast<float>(k + 1)));
    EXPECT_EQ(marks.tris, twoQuads);
    EXPECT_FLOAT_EQ(marks.verts[0].z, 8.0f);
    // The mesh is made from the trimmed lists: the same vertices, normals and uvs.
    const Engine::Mesh& mesh = *marks.mesh;
    ASSERT_TRUE(marks.mesh->EnsureData());
    ASSERT_EQ(mesh.positions.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(mesh.positions[i].z, marks.verts[i].z) << "vertex " << i;
    EXPECT_EQ(Xs(mesh.uvs), Xs(marks.uvs));
    ASSERT_EQ(mesh.normals.size(), 8u);
    for (Vec3 n : mesh.normals) EXPECT_TRUE(VecNear(n, Vec3::Up()));
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>(twoQuads.begin(), twoQuads.end())));
    // A mesh changed from outside is taken back to the lists whole, and one asked for again after
    // more quads shows them.
    marks.mesh->positions.clear();
    marks.mesh->MarkChanged();
    marks.AddPolygon(at(10), at(11));
    ASSERT_TRUE(marks.mesh->EnsureData());
    ASSERT_EQ(mesh.positions.size(), 8u);
    EXPECT_FLOAT_EQ(mesh.positions[0].z, 9.0f);
    EXPECT_FLOAT_EQ(mesh.positions[7].z, 11.0f);
}

// Runs before the Skidmark each frame (created first): sets its threshold from this frame's slip of
// the wheel, as the frame plan asks, and records the contact.
struct ThresholdProbe : Engine::Component {
    Skidmark* marks = nullptr;
    Engine::WheelCollider* wheel = nullptr;
    std::vector<float> plan;  // threshold minus slip, per frame; the last entry repeats
    std::vector<WheelHit> hits;
    std::size_t frame = 0;
    void OnFrame() override {
        WheelHit h;
        if (!wheel->GetGroundHit(h)) return;
        hits.push_back(h);
        const float slip = std::fabs(h.sidewaysSlip) + std::fabs(h.forwardSlip);
        marks->slipThreshold = slip + plan[std::min(frame++, plan.size() - 1)];
    }
};

struct SlidingCar : CarOnGround {
    Skidmark* marks = nullptr;
    ThresholdProbe* probe = nullptr;
    explicit SlidingCar(std::vector<float> plan) {
        runtime->Build([&] {
            probe = &runtime->CreateObject("Probe").AddComponent<ThresholdProbe>();
            marks = &MarksObject(*runtime, {}, [&](Skidmark& m) { m.wheelCollider = &Wheel(0); });
            probe->marks = marks;
            probe->wheel = &Wheel(0);
            probe->plan = std::move(plan);
        });
        body.set_velocity({8, 0, 0});  // sideways: every tyre slides
    }
};

TEST(Skidmark, DrawsOnlyWhileTheSlipStrictlyExceedsTheThreshold) {
    struct Case {
        float thresholdMinusSlip;
        std::size_t quads;  // after three frames
    };
    for (const Case& c : {Case{0.0f, 0}, Case{-1e-4f, 2}, Case{1e-4f, 0}}) {
        SCOPED_TRACE(c.thresholdMinusSlip);
        SlidingCar s({c.thresholdMinusSlip});
        s.runtime->RunFrames(3, 0.02f);
        ASSERT_EQ(s.probe->hits.size(), 3u);
        EXPECT_GT(std::fabs(s.probe->hits[0].sidewaysSlip), 0.5f);  // it does slide
        EXPECT_EQ(s.marks->verts.size(), 4 * c.quads);
        EXPECT_EQ(s.marks->tris.size(), 6 * c.quads);
    }
}

TEST(Skidmark, AFrameWithoutSkidLeavesAGapBetweenStrips) {
    SlidingCar s({-1e-4f, -1e-4f, -1e-4f, 1e-4f, -1e-4f, -1e-4f});
    s.runtime->RunFrames(6, 0.02f);
    ASSERT_EQ(s.probe->hits.size(), 6u);
    ASSERT_EQ(s.marks->verts.size(), 12u);  // frames 2, 3 and 6 add a quad; 4 skids not, 5 starts anew
    // The third quad starts at frame 5's contact, not at frame 3's.
    const auto& v = s.marks->verts;
    EXPECT_TRUE(VecNear((v[8] + v[9]) * 0.5f - Vec3{0, 0.03f, 0}, s.probe->hits[4].point))
        << "strip start after the gap";
    EXPECT_TRUE(VecNear((v[10] + v[11]) * 0.5f - Vec3{0, 0.03f, 0}, s.probe->hits[5].point)) << "strip end";
    EXPECT_TRUE(VecNear((v[4] + v[5]) * 0.5f - Vec3{0, 0.03f, 0}, s.probe->hits[1].point)) << "second quad start";
}

// A real slide on the default threshold: every wheel lays a strip on the road while it slides,
// lifted off the road by the offset, and the strip's quads join end to start.
TEST(Skidmark, EachWheelOfASlidingCarLaysAJoinedStripOnTheRoad) {
    CarOnGround s;
    std::vector<Skidmark*> marks;
    s.runtime->Build([&] {
        for (int i = 0; i < 4; ++i)
            marks.push_back(&MarksObject(*s.runtime, {}, [&](Skidmark& m) { m.wheelCollider = &s.Wheel(i); }));
    });
    s.body.set_velocity({8, 0, 0});
    s.runtime->RunFrames(30);
    for (Skidmark* m : marks) {
        const std::size_t q = m->verts.size() / 4;
        EXPECT_GE(q, 10u);
        EXPECT_EQ(m->verts.size(), 4 * q);
        EXPECT_EQ(m->uvs.size(), 4 * q);
        EXPECT_EQ(m->tris.size(), 6 * q);
        for (Vec3 p : m->verts) EXPECT_NEAR(p.y, 0.03f, 0.01f);
        for (std::size_t k = 1; k < q; ++k) {
            EXPECT_TRUE(VecNear(m->verts[4 * k], m->verts[4 * k - 2])) << "joined";
        }
        ASSERT_TRUE(m->mesh->EnsureData());
        EXPECT_EQ(m->mesh->positions.size(), m->verts.size());
    }
}

}  // namespace
}  // namespace Kestrel
