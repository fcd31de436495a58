#include "content/road/road_piece_builder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/layers.h"
#include "content/look/road_look.h"
#include "content/road/cross_section.h"
#include "highway/highway_piece.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "routing/checkpoint.h"
#include "traffic/traffic_path.h"

namespace Kestrel::Content {

using Engine::GameObject;
using Engine::Vec3;

namespace {

// Straight pieces of constant cross-section need no more boxes than this many metres each (ray
// tests on boxes are exact at any size; contacts like boxes of road size better than of 400 m).
constexpr float kPlainSegment = 100.0f;  // m
constexpr float kRailHeight = 1.2f;      // m above the deck: an expressway barrier
constexpr float kJointDepth = 0.3f;      // m of the joint strip below the surface
// A carriageway that ends inside a piece is closed by a wall; its lanes stop this short of it.
constexpr float kStubLaneGap = 16.0f;  // m
constexpr float kLaneTriggerWidth = 3.0f;   // m: inside the lane
constexpr float kLaneTriggerHeight = 3.0f;  // m

class Builder {
public:
    Builder(Engine::Scene& scene, const RoadPiecePlan& plan, std::shared_ptr<const RoadAssets> assets)
        : Builder(scene, plan, std::move(assets), scene.CreateObject(plan.name)) {}
    Builder(Engine::Scene& scene, const RoadPiecePlan& plan, std::shared_ptr<const RoadAssets> assets, GameObject& root)
        : scene_(scene), plan_(plan), assets_(std::move(assets)), blend_(plan.startType, plan.finishType),
          length_(plan.Length()), root_(root) {}

    GameObject& Build(RoadPieceParts when) {
        root_.layer = kRoadLayer;
        // First: components start in the order they were added, and a collider that finds its body
        // already there joins it; one started before the body would be put in the world on its own
        // and then moved over, which for thousands of boxes is most of the highway scene's start.
        Engine::Rigidbody& body = root_.AddComponent<Engine::Rigidbody>();
        body.set_isKinematic(true);
        body.set_useGravity(false);
        if (when == RoadPieceParts::Now) Parts();

        GameObject& finish = Child("Finish", root_.layer);
        const RoadPiecePlan::Frame end = plan_.At(length_);
        finish.transform().SetPositionAndRotation(end.position, Engine::LookRotation(end.forward));

        RoadPieceLayout& layout = root_.AddComponent<RoadPieceLayout>();
        layout.plan = plan_;
        layout.assets = assets_;
        HighwayPiece& piece = root_.AddComponent<HighwayPiece>();
        piece.finish = finish;
        piece._directionType = plan_.bend;
        piece.startType = plan_.startType;
        piece.finishType = plan_.finishType;
        if (when == RoadPieceParts::OnFirstUse)
            piece.partsToBuild = [scene = &scene_, plan = plan_, assets = assets_, root = &root_] {
                Builder(*scene, plan, assets, *root).PartsWhereverThePieceIs();
            };
        return root_;
    }

    // The parts are laid out in the piece's frame: the piece stands at the origin while they are
    // made (it is switched off, so nothing meets it there), then goes back where it was.
    void PartsWhereverThePieceIs() {
        Engine::Transform& t = root_.transform();
        const Vec3 position = t.position();
        const Engine::Quat rotation = t.rotation();
        t.SetPositionAndRotation(Vec3::Zero(), Engine::Quat::Identity());
        root_.runtime().Build([this] { Parts(); });
        t.SetPositionAndRotation(position, rotation);
    }

private:
    void Parts() {
        const bool varying = plan_.bend != HighwayDirectionType::straight || plan_.startType != plan_.finishType;
        const float segment = varying ? assets_->outerWall.length() : kPlainSegment;
        segments_ = std::max(1, static_cast<int>(std::ceil(length_ / segment - 1e-3f)));
        for (int c = 0; c < blend_.carriagewayCount(); ++c) {
            BuildDeck(c);
            BuildLanes(c);
        }
        BuildCheckpoints();
        // Drawn parts only: no colliders, so the physics of the piece stays as above.
        BuildRoadLook(scene_, root_, plan_, assets_);
    }

    GameObject& Child(std::string name, int layer, GameObject* parent = nullptr) {
        GameObject& o = scene_.CreateObject(std::move(name));
        o.layer = layer;
        o.transform().SetParent(&(parent ? *parent : root_).transform(), true);
        return o;
    }

    float T(float s) const { return length_ > 0 ? s / length_ : 0; }
    float Turn(float ds) const {
        return plan_.bend == HighwayDirectionType::straight ? 0.0f : ds / plan_.radius;
    }

    // A box whose top runs along a→b (`above` over it, `below` under it), `extra` longer so that
    // neighbouring boxes close the wedge on the outside of a bend.
    void BoxAlong(const char* name, int layer, Vec3 a, Vec3 b, float width, float below, float above, float extra) {
        const Vec3 d = b - a;
        const float len = d.Length();
        if (len <= 1e-4f) return;
        const Engine::Quat rotation = Engine::LookRotation(d / len);
        GameObject& o = Child(name, layer);
        o.transform().SetPositionAndRotation((a + b) * 0.5f + rotation.Up() * ((above - below) / 2), rotation);
        o.AddComponent<Engine::BoxCollider>().set_size({width, above + below, len + extra});
    }

    void BuildDeck(int c) {
        const float rail = assets_->outerWall.width();
        const float slab = assets_->girder.height;
        const float joint = assets_->joint.length;
        const bool atStart = blend_.presentAtStart(c), atFinish = blend_.presentAtFinish(c);
        const float from = atStart ? joint : 0.0f, to = atFinish ? length_ - joint : length_;
        for (int i = 0; i < segments_; ++i) {
            const float s0 = std::max(from, length_ * i / segments_);
            const float s1 = std::min(to, length_ * (i + 1) / segments_);
            const CarriagewayAt w0 = blend_.At(c, T(s0)), w1 = blend_.At(c, T(s1));
            const float width = std::max(w0.maxX - w0.minX, w1.maxX - w1.minX) + 2 * rail;
            const float extra = width * Turn(s1 - s0) + 0.02f;
            BoxAlong("Surface", kRoadLayer, plan_.Point(s0, (w0.minX + w0.maxX) / 2, w0.deckY),
                     plan_.Point(s1, (w1.minX + w1.maxX) / 2, w1.deckY), width, slab, 0, extra);
            // Rails run the whole length, over the joints too.
            const float r0 = length_ * i / segments_, r1 = length_ * (i + 1) / segments_;
            const CarriagewayAt e0 = blend_.At(c, T(r0)), e1 = blend_.At(c, T(r1));
            const float railExtra = rail * Turn(r1 - r0) + 0.02f;
            BoxAlong("Rail", kRoadRailLayer, plan_.Point(r0, e0.minX - rail / 2, e0.deckY),
                     plan_.Point(r1, e1.minX - rail / 2, e1.deckY), rail, slab, kRailHeight, railExtra);
            BoxAlong("Rail", kRoadRailLayer, plan_.Point(r0, e0.maxX + rail / 2, e0.deckY),
                     plan_.Point(r1, e1.maxX + rail / 2, e1.deckY), rail, slab, kRailHeight, railExtra);
        }
        // Joints where the carriageway meets the next piece; a wall where it ends.
        for (const bool start : {true, false}) {
            const bool present = start ? atStart : atFinish;
            const float s = start ? 0.0f : length_;
            const CarriagewayAt w = blend_.At(c, T(s));
            const float width = w.maxX - w.minX + 2 * rail, mid = (w.minX + w.maxX) / 2;
            const float sign = start ? 1.0f : -1.0f;
            if (present)
                BoxAlong("Joint", kJointLayer, plan_.Point(s, mid, w.deckY), plan_.Point(s + sign * joint, mid, w.deckY),
                         width, kJointDepth, 0, 0);
            else
                BoxAlong("Rail", kRoadRailLayer, plan_.Point(s + sign * 0.5f, mid, w.deckY),
                         plan_.Point(s + sign * 1.5f, mid, w.deckY), width, slab, kRailHeight, 0);
        }
    }

    void BuildLanes(int c) {
        const float from = blend_.presentAtStart(c) ? 0.0f : kStubLaneGap;
        const float to = blend_.presentAtFinish(c) ? length_ : length_ - kStubLaneGap;
        const int steps = std::max(1, static_cast<int>(std::ceil((to - from) / kWaypointSpacing - 1e-3f)));
        for (int k = 0; k < blend_.laneCount(c); ++k) {
            std::vector<Vec3> points;
            for (int i = 0; i <= steps; ++i) {
                const float s = from + (to - from) * i / steps;
                const CarriagewayAt w = blend_.At(c, T(s));
                points.push_back(plan_.Point(s, w.laneX[k], w.deckY));
            }
            if (blend_.At(c, 0).direction < 0) std::reverse(points.begin(), points.end());

            GameObject& lane = Child("Lane " + std::to_string(c) + "." + std::to_string(k), kTrafficPathLayer);
            lane.transform().SetPositionAndRotation(points[0], Engine::LookRotation(points[1] - points[0]));
            std::vector<Engine::Ref<GameObject>> waypoints;
            for (std::size_t i = 0; i < points.size(); ++i) {
                GameObject& p = Child("Waypoint " + std::to_string(i), kTrafficPathLayer, &lane);
                p.transform().set_position(points[i]);
                waypoints.emplace_back(p);
            }
            auto& trigger = lane.AddComponent<Engine::BoxCollider>();
            trigger.set_isTrigger(true);
            trigger.set_size({kLaneTriggerWidth, kLaneTriggerHeight, kLaneTriggerLength});
            trigger.set_center({0, kLaneTriggerHeight / 2, kLaneTriggerLength / 2});
            lane.AddComponent<Corvid::Traffic::TrafficPath>().transforms = std::move(waypoints);
        }
    }

    void BuildCheckpoints() {
        const float rail = assets_->outerWall.width();
        const int count = std::max(1, static_cast<int>(std::ceil(length_ / kCheckpointSpacing - 1e-3f)));
        for (int k = 0; k < count; ++k) {
            const float s = length_ * (k + 0.5f) / count;
            const CarriagewayAt w = blend_.At(0, T(s));
            GameObject& o = Child("Checkpoint " + std::to_string(k), kCheckpointLayer);
            o.transform().SetPositionAndRotation(plan_.Point(s, w.laneX[0], w.deckY + kCheckpointHeight),
                                                 Engine::LookRotation(plan_.At(s).forward));
            auto& body = o.AddComponent<Engine::Rigidbody>();
            body.set_isKinematic(true);
            body.set_useGravity(false);
            auto& box = o.AddComponent<Engine::BoxCollider>();
            box.set_isTrigger(true);
            // Half into each rail, so that a solid one leaves no gap at the edges.
            box.set_size({w.maxX - w.minX + rail, kCheckpointTall, kCheckpointThickness});
            box.set_center({(w.minX + w.maxX) / 2 - w.laneX[0], kCheckpointTall / 2 - kCheckpointHeight, 0});
            o.AddComponent<Corvid::Routing::Checkpoint>();
        }
    }

    Engine::Scene& scene_;
    const RoadPiecePlan& plan_;
    std::shared_ptr<const RoadAssets> assets_;
    CrossSectionBlend blend_;
    float length_;
    GameObject& root_;
    int segments_ = 1;
};

}  // namespace

GameObject& BuildRoadPiece(Engine::Scene& scene, const RoadPiecePlan& plan, std::shared_ptr<const RoadAssets> assets,
                           RoadPieceParts when) {
    return Builder(scene, plan, std::move(assets)).Build(when);
}

}  // namespace Kestrel::Content
