#include "content/look/road_look.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/look/look_materials.h"
#include "content/look/mesh_builder.h"
#include "content/look/mesh_object.h"
#include "content/road/cross_section.h"
#include "platform/render/mesh_renderer.h"

namespace Kestrel::Content {

using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float kRailTopInset = 0.3f;   // m: the parapet's sloped inner top edge
constexpr float kRailKnee = 0.85f;      // m above the deck where that slope starts
constexpr float kEdgeLineWidth = 0.2f;  // m, solid lines along the lanes' outer edges
constexpr float kLaneLineWidth = 0.15f; // m, dashes between lanes
constexpr float kGirderInset = 1.5f;    // m each side between the deck's edge and the girder's top
constexpr float kGirderTaper = 1.0f;    // m each side narrower at the girder's bottom
constexpr float kCapHeight = 1.2f;      // m, pier cap beams
constexpr float kColumnSize = 2.0f;     // m square, a single column under one deck
constexpr float kPortalColumnSize = 1.6f;  // m square, the two legs straddling a deck below
constexpr float kPortalClearance = 1.5f;   // m between a straddled deck's edge and a leg

constexpr int kParts = 5;  // asphalt, markings, joints, rails, structure

class RoadLook {
public:
    RoadLook(const RoadPiecePlan& plan, const RoadAssets& assets)
        : plan_(plan), assets_(assets), blend_(plan.startType, plan.finishType), length_(plan.Length()),
          rail_(assets.outerWall.width()), slab_(assets.girder.height), joint_(assets.joint.length) {}

    // The five parts' faces, by material.
    void Geometry() {
        const int steps = std::max(1, static_cast<int>(std::ceil(length_ / kLookStep - 1e-3f)));
        for (int c = 0; c < blend_.carriagewayCount(); ++c) {
            for (int i = 0; i < steps; ++i) Section(c, length_ * i / steps, length_ * (i + 1) / steps);
            Ends(c);
            LaneLines(c);
        }
        const int piers = std::max(1, static_cast<int>(std::lround(length_ / kPierSpacing)));
        for (int k = 0; k < piers; ++k) Piers(length_ * (k + 0.5f) / piers);
    }

    MeshBuilder& part(int k) {
        MeshBuilder* parts[kParts] = {&asphalt_, &marking_, &joint_mesh_, &rail_mesh_, &structure_};
        return *parts[k];
    }

private:
    float T(float s) const { return length_ > 0 ? s / length_ : 0; }
    CarriagewayAt At(int c, float s) const { return blend_.At(c, T(s)); }
    Vec3 P(float s, Vec2 q, float deckY) const { return plan_.Point(s, q.x, deckY + q.y); }

    // A profile (points listed clockwise around the solid, seen along the road; y over the deck)
    // swept from s0 to s1: one quad per edge, facing away from the solid.
    void Sweep(MeshBuilder& b, float s0, float s1, const std::vector<Vec2>& p0, float y0, const std::vector<Vec2>& p1,
               float y1) const {
        const Vec3 right = plan_.At((s0 + s1) / 2).right;
        for (std::size_t i = 0; i + 1 < p0.size(); ++i) {
            const Vec2 d{p0[i + 1].x - p0[i].x + p1[i + 1].x - p1[i].x, p0[i + 1].y - p0[i].y + p1[i + 1].y - p1[i].y};
            const Vec3 out = right * -d.y + Vec3::Up() * d.x;
            if (&b == &marking_) b.LineQuad(P(s0, p0[i], y0), P(s0, p0[i + 1], y0), P(s1, p1[i + 1], y1), P(s1, p1[i], y1), out);
            else b.Quad(P(s0, p0[i], y0), P(s0, p0[i + 1], y0), P(s1, p1[i + 1], y1), P(s1, p1[i], y1), out);
        }
    }

    template <class Profile>
    void SweepBy(MeshBuilder& b, int c, float s0, float s1, Profile profile) const {
        const CarriagewayAt w0 = At(c, s0), w1 = At(c, s1);
        Sweep(b, s0, s1, profile(w0), w0.deckY, profile(w1), w1.deckY);
    }

    void Section(int c, float s0, float s1) {
        const float rail = rail_, slab = slab_, h = kRailLookHeight;
        SweepBy(rail_mesh_, c, s0, s1, [&](const CarriagewayAt& w) {
            return std::vector<Vec2>{{w.minX - rail, -slab}, {w.minX - rail, h}, {w.minX - kRailTopInset, h},
                                     {w.minX, kRailKnee}, {w.minX, 0}};
        });
        SweepBy(rail_mesh_, c, s0, s1, [&](const CarriagewayAt& w) {
            return std::vector<Vec2>{{w.maxX, 0}, {w.maxX, kRailKnee}, {w.maxX + kRailTopInset, h},
                                     {w.maxX + rail, h}, {w.maxX + rail, -slab}};
        });
        SweepBy(structure_, c, s0, s1, [&](const CarriagewayAt& w) {
            return std::vector<Vec2>{{w.maxX + rail, -slab}, {w.minX - rail, -slab}};
        });
        SweepBy(structure_, c, s0, s1, [&](const CarriagewayAt& w) {
            const float cx = (w.minX + w.maxX) / 2, top = (w.maxX - w.minX) / 2 + rail - kGirderInset;
            const float bottom = top - kGirderTaper, y = -slab - kGirderDepth;
            return std::vector<Vec2>{{cx + top, -slab}, {cx + bottom, y}, {cx - bottom, y}, {cx - top, -slab}};
        });
        // Solid edge lines run over the joints too; only the asphalt stops short of them.
        for (const bool left : {true, false})
            SweepBy(marking_, c, s0, s1, [&](const CarriagewayAt& w) {
                const float x = left ? w.minX + kShoulderWidth : w.maxX - kShoulderWidth - kEdgeLineWidth;
                return std::vector<Vec2>{{x, kMarkingLift}, {x + kEdgeLineWidth, kMarkingLift}};
            });
        const float a0 = std::max(s0, blend_.presentAtStart(c) ? joint_ : 0.0f);
        const float a1 = std::min(s1, blend_.presentAtFinish(c) ? length_ - joint_ : length_);
        if (a1 > a0)
            SweepBy(asphalt_, c, a0, a1, [](const CarriagewayAt& w) {
                return std::vector<Vec2>{{w.minX, 0}, {w.maxX, 0}};
            });
    }

    // Joints where the carriageway meets the next piece; a closing wall where it ends.
    void Ends(int c) {
        for (const bool start : {true, false}) {
            const float s = start ? 0.0f : length_, sign = start ? 1.0f : -1.0f;
            if (start ? blend_.presentAtStart(c) : blend_.presentAtFinish(c)) {
                SweepBy(joint_mesh_, c, start ? 0.0f : length_ - joint_, start ? joint_ : length_,
                        [](const CarriagewayAt& w) { return std::vector<Vec2>{{w.minX, 0}, {w.maxX, 0}}; });
                continue;
            }
            const CarriagewayAt w = At(c, s);
            const float width = w.maxX - w.minX + 2 * rail_;
            const Vec3 centre = plan_.Point(s + sign, (w.minX + w.maxX) / 2, w.deckY + (kRailLookHeight - slab_) / 2);
            rail_mesh_.Box(centre, {width, kRailLookHeight + slab_, 1.0f}, Engine::LookRotation(plan_.At(s).forward));
        }
    }

    // Dashes between neighbouring lanes, counted from the piece's start; none where two lanes merge.
    void LaneLines(int c) {
        const float period = assets_.laneLine.length + assets_.laneLine.interval;
        const float dash = assets_.laneLine.length;
        if (period <= 0 || dash <= 0) return;
        const float from = joint_, to = length_ - joint_;
        for (int k = 0; k + 1 < blend_.laneCount(c); ++k) {
            for (float a = from + assets_.laneLine.interval / 2; a < to; a += period) {
                const float b = std::min(a + dash, to);
                const CarriagewayAt w0 = At(c, a), w1 = At(c, b);
                const auto apart = [&](const CarriagewayAt& w) {
                    return std::fabs(w.laneX[k + 1] - w.laneX[k]) > 0.6f * kLaneWidth;
                };
                if (!apart(w0) || !apart(w1)) continue;
                const auto profile = [&](const CarriagewayAt& w) {
                    const float x = (w.laneX[k] + w.laneX[k + 1]) / 2;
                    return std::vector<Vec2>{{x - kLaneLineWidth / 2, kMarkingLift}, {x + kLaneLineWidth / 2, kMarkingLift}};
                };
                Sweep(marking_, a, b, profile(w0), w0.deckY, profile(w1), w1.deckY);
            }
        }
    }

    // A column under each deck down to the ground with a cap beam under its girder; a deck with
    // another one below it stands on two legs either side of that one instead.
    void Piers(float s) {
        const Engine::Quat turn = Engine::LookRotation(plan_.At(s).forward);
        const float ground = -kGroundDepth;
        std::vector<CarriagewayAt> decks;
        for (int c = 0; c < blend_.carriagewayCount(); ++c) decks.push_back(At(c, s));
        const auto Column = [&](float x, float top, float size) {
            if (top - ground < 0.3f) return;
            structure_.Box(plan_.Point(s, x, (top + ground) / 2), {size, top - ground, size}, turn, false);
        };
        for (std::size_t c = 0; c < decks.size(); ++c) {
            const CarriagewayAt& w = decks[c];
            const float girderBottom = w.deckY - slab_ - kGirderDepth, capBottom = girderBottom - kCapHeight;
            float lo = w.minX - rail_, hi = w.maxX + rail_;
            bool straddles = false;
            for (std::size_t d = 0; d < decks.size(); ++d) {
                const CarriagewayAt& u = decks[d];
                if (d == c || u.deckY > w.deckY - 1.0f) continue;
                if (u.maxX + rail_ - 0.5f < lo || u.minX - rail_ + 0.5f > hi) continue;  // beside it, not under
                straddles = true;
                lo = std::min(lo, u.minX - rail_);
                hi = std::max(hi, u.maxX + rail_);
            }
            const float cx = (w.minX + w.maxX) / 2;
            if (straddles) {
                const float left = lo - kPortalClearance - kPortalColumnSize / 2;
                const float right = hi + kPortalClearance + kPortalColumnSize / 2;
                Column(left, capBottom, kPortalColumnSize);
                Column(right, capBottom, kPortalColumnSize);
                structure_.Box(plan_.Point(s, (left + right) / 2, girderBottom - kCapHeight / 2),
                               {right - left + kPortalColumnSize, kCapHeight, kPortalColumnSize}, turn);
            } else {
                const float width = (w.maxX - w.minX) + 2 * rail_ - 2 * (kGirderInset + kGirderTaper) + 1.0f;
                Column(cx, capBottom, kColumnSize);
                structure_.Box(plan_.Point(s, cx, girderBottom - kCapHeight / 2), {width, kCapHeight, kColumnSize}, turn);
            }
        }
    }

    const RoadPiecePlan& plan_;
    const RoadAssets& assets_;
    CrossSectionBlend blend_;
    float length_, rail_, slab_, joint_;
    MeshBuilder asphalt_, marking_, joint_mesh_, rail_mesh_, structure_;
};

// Makes the look of one piece whenever one of its meshes is asked for its data: all five parts at
// once (they come from one pass over the plan), into those of the five still alive and empty.
struct LookSource {
    RoadPiecePlan plan;
    std::shared_ptr<const RoadAssets> assets;
    std::weak_ptr<Engine::Mesh> meshes[kParts];

    void Make() {
        RoadLook look(plan, *assets);
        look.Geometry();
        for (int k = 0; k < kParts; ++k)
            if (auto mesh = meshes[k].lock(); mesh && mesh->positions.empty()) look.part(k).MoveInto(*mesh);
    }
};

}  // namespace

void BuildRoadLook(Engine::Scene& scene, Engine::GameObject& root, const RoadPiecePlan& plan,
                   std::shared_ptr<const RoadAssets> assets) {
    const RoadAssets& a = *assets;
    auto source = std::make_shared<LookSource>(LookSource{plan, std::move(assets), {}});
    // Markings are lines a few centimetres wide: far away they are thinner than a pixel.
    std::shared_ptr<Engine::Material> lines = SharedMaterial(a.laneLine.material);
    lines->thinLines = true;
    // Rails and structure are solids, open at most underneath: their faces toward a sun above the
    // horizon cover all the shadow they cast.
    enum class Shadows { None, Open, Closed };
    const struct {
        const char* name;
        std::shared_ptr<Engine::Material> material;
        Shadows shadows;
    } parts[kParts] = {{"Look Asphalt", SharedMaterial(a.surface.material), Shadows::Open},
                       {"Look Markings", std::move(lines), Shadows::None},
                       {"Look Joints", SharedMaterial(a.joint.material), Shadows::None},
                       {"Look Rails", RailConcreteMaterial(), Shadows::Closed},
                       {"Look Structure", StructureMaterial(), Shadows::Closed}};
    for (int k = 0; k < kParts; ++k) {
        auto mesh = std::make_shared<Engine::Mesh>();
        mesh->source = [source](Engine::Mesh&) { source->Make(); };
        source->meshes[k] = mesh;
        Engine::GameObject& o = AddMeshObject(scene, root, parts[k].name, std::move(mesh), parts[k].material,
                                              parts[k].shadows != Shadows::None);
        o.GetComponent<Engine::MeshRenderer>()->closedCaster = parts[k].shadows == Shadows::Closed;
    }
}

}  // namespace Kestrel::Content
