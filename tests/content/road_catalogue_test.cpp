// The road pool as the chain needs it: every contact type with all three bends, one connected
// graph of transitions, ends that line up across every possible seam, and the parts every piece
// must carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "content/highway_scenes.h"
#include "content/layers.h"
#include "content/road/piece_catalogue.h"
#include "content/road/road_assets.h"
#include "content/road/road_piece_builder.h"
#include "content/traffic_cars.h"
#include "traffic/traffic_move.h"
#include "traffic/traffic_path_tracker.h"
#include "highway/highway_piece.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"
#include "routing/checkpoint.h"
#include "traffic/traffic_path.h"

namespace Kestrel::Content {
namespace {

using Engine::Vec3;
using Corvid::Traffic::TrafficPath;

int Index(HighwayContactType t) { return static_cast<int>(t); }

TEST(RoadCatalogue, EveryTypeHasAllBendsAndTheTransitionsFormOneStronglyConnectedGraph) {
    const auto pieces = HighwayPieceCatalogue();
    std::map<int, std::set<HighwayDirectionType>> bends;
    std::map<int, std::set<int>> next;
    for (const RoadPiecePlan& p : pieces) {
        if (p.startType == p.finishType)
            bends[Index(p.startType)].insert(p.bend);
        else
            next[Index(p.startType)].insert(Index(p.finishType));
    }
    for (int t = 0; t < kHighwayContactTypeCount; ++t) {
        EXPECT_EQ(bends[t].size(), 3u) << "type " << t;
        // Reachability from t, over transitions (a plain piece can always come in between, so
        // the no-immediate-return rule does not cut any path).
        std::set<int> seen{t};
        std::vector<int> todo{t};
        while (!todo.empty()) {
            const int u = todo.back();
            todo.pop_back();
            for (int v : next[u])
                if (seen.insert(v).second) todo.push_back(v);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kHighwayContactTypeCount)) << "from type " << t;
    }
    EXPECT_EQ(pieces.front().name, kInitialPieceName);
    EXPECT_EQ(pieces.front().bend, HighwayDirectionType::straight);
}

// The highway scene once, shared by the tests below (building it is the slow part).
class HighwayScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rt_ = new Engine::Runtime();
        SetUpLayers(*rt_);
        rt_->RegisterScene(kHighwayScene, BuildHighwayScene);
        rt_->LoadSceneNow(kHighwayScene);
        pieces_ = rt_->FindObjectsOfType<HighwayPiece>();
        for (HighwayPiece* piece : pieces_) piece->CompleteParts();  // what first use makes of each
    }
    static void TearDownTestSuite() {
        delete rt_;
        rt_ = nullptr;
    }
    static Engine::Runtime* rt_;
    static std::vector<HighwayPiece*> pieces_;
};
Engine::Runtime* HighwayScene::rt_ = nullptr;
std::vector<HighwayPiece*> HighwayScene::pieces_;

// Lane ends and checkpoints of a piece in the frame of one of its connectors.
struct Ends {
    std::set<std::pair<int, int>> lanesIn, lanesOut;  // cm (x, y) of lanes entering / leaving there
    std::vector<Vec3> checkpoints;                      // in that connector's frame
};

std::pair<int, int> Cm(Vec3 v) { return {static_cast<int>(std::lround(v.x * 100)), static_cast<int>(std::lround(v.y * 100))}; }

Ends EndsAt(const HighwayPiece& piece, bool atFinish) {
    const Engine::Transform& c = atFinish ? piece.finishTransform() : piece.startTransform();
    Ends e;
    for (const auto& path : piece.trafficPaths()) {
        const Vec3 first = c.InverseTransformPoint(path->GetWaypoint(0));
        const Vec3 last = c.InverseTransformPoint(path->GetWaypoint(path->numOfWaypoints() - 1));
        if (std::fabs(first.z) < 0.01f) e.lanesIn.insert(Cm(first));
        if (std::fabs(last.z) < 0.01f) e.lanesOut.insert(Cm(last));
    }
    for (auto* cp : piece.gameObject().GetComponentsInChildren<Corvid::Routing::Checkpoint>())
        e.checkpoints.push_back(c.InverseTransformPoint(cp->position()));
    return e;
}

TEST_F(HighwayScene, EveryCompatibleSeamLinesUpLanesAndKeepsCheckpointsCloserThan80m) {
    ASSERT_EQ(pieces_.size(), HighwayPieceCatalogue().size());
    int seams = 0;
    for (HighwayPiece* a : pieces_)
        for (HighwayPiece* b : pieces_) {
            if (a == b || a->finishContactType() != b->startContactType()) continue;
            ++seams;
            const Ends out = EndsAt(*a, true), in = EndsAt(*b, false);
            const std::string seam = a->gameObject().name + " | " + b->gameObject().name;
            // Lanes with the road run out of A into B; the oncoming ones out of B into A.
            EXPECT_EQ(out.lanesOut, in.lanesIn) << seam;
            EXPECT_EQ(out.lanesIn, in.lanesOut) << seam;
            EXPECT_FALSE(out.lanesOut.empty()) << seam;
            float gap = 1e9f;
            for (Vec3 p : out.checkpoints)
                for (Vec3 q : in.checkpoints) gap = std::min(gap, Engine::Distance(p, q));
            EXPECT_LT(gap, 80.0f) << seam;
        }
    EXPECT_GT(seams, 300);
}

TEST_F(HighwayScene, EachPieceCarriesItsBodyRoadPartsLanesAndCheckpoints) {
    Engine::PhysicsWorld& physics = Engine::PhysicsWorld::Of(*rt_);
    int initial = 0;
    for (HighwayPiece* piece : pieces_) {
        // Alone in the world, so that the ray tests below meet this piece only.
        for (HighwayPiece* other : pieces_) other->gameObject().SetActive(other == piece);
        Engine::GameObject& root = piece->gameObject();
        const std::string& name = root.name;
        initial += name == kInitialPieceName;
        ASSERT_TRUE(piece->rigidbody) << name;
        EXPECT_TRUE(piece->rigidbody->isKinematic()) << name;
        ASSERT_TRUE(piece->finish) << name;
        EXPECT_TRUE(piece->finish->transform().IsChildOf(root.transform())) << name;

        std::map<int, int> solid;
        for (auto* c : root.GetComponentsInChildren<Engine::Collider>())
            if (!c->isTrigger()) ++solid[c->gameObject().layer];
        EXPECT_GT(solid[kRoadLayer], 0) << name;
        EXPECT_GT(solid[kRoadRailLayer], 1) << name;
        EXPECT_GE(solid[kJointLayer], 1) << name;
        EXPECT_LT(solid[kRoadLayer] + solid[kRoadRailLayer] + solid[kJointLayer], 400) << name;

        ASSERT_FALSE(piece->trafficPaths().empty()) << name;
        for (const auto& path : piece->trafficPaths()) {
            auto* trigger = path->GetComponent<Engine::BoxCollider>();
            ASSERT_TRUE(trigger) << name;
            EXPECT_TRUE(trigger->isTrigger()) << name;
            EXPECT_EQ(path->gameObject().layer, kTrafficPathLayer) << name;
            EXPECT_LT(Engine::Distance(path->transform().position(), path->GetWaypoint(0)), 1e-3f) << name;
            for (int i = 1; i < path->numOfWaypoints(); ++i) {
                const float step = path->distances[i] - path->distances[i - 1];
                EXPECT_GT(step, 1.0f) << name;
                EXPECT_LE(step, 21.0f) << name;
            }
        }

        // Every checkpoint stands 2.35 m over the deck.
        auto checkpoints = root.GetComponentsInChildren<Corvid::Routing::Checkpoint>();
        ASSERT_GE(checkpoints.size(), 2u) << name;
        for (std::size_t i = 0; i < checkpoints.size(); ++i) {
            auto* cp = checkpoints[i];
            auto* box = cp->GetComponent<Engine::BoxCollider>();
            ASSERT_TRUE(box) << name;
            EXPECT_TRUE(box->isTrigger()) << name;
            EXPECT_EQ(cp->gameObject().layer, kCheckpointLayer) << name;
            EXPECT_NEAR(Engine::Dot(cp->direction(), piece->startTransform().forward()), 1.0f, 0.2f) << name;
            Engine::RaycastHit hit;
            ASSERT_TRUE(physics.Raycast(cp->position(), {0, -1, 0}, 10.0f, hit, 1 << kRoadLayer)) << name;
            EXPECT_NEAR(hit.distance, 2.35f, 0.01f) << name;
            if (i > 0) {
                EXPECT_LT(Engine::Distance(cp->position(), checkpoints[i - 1]->position()), 80.0f) << name;
            }
        }
    }
    for (HighwayPiece* piece : pieces_) piece->gameObject().SetActive(true);
    EXPECT_EQ(initial, 1);
    HighwayPiece* start = FindInitialPiece(*rt_);
    ASSERT_TRUE(start);
    EXPECT_LT(start->transform().position().Length(), 1e-4f);
    EXPECT_EQ(start->startContactType(), HighwayContactType::片側2車線);
}

// A piece waiting in the pool carries only its connectors; its first use, wherever the chain has
// put it, makes the parts a piece built whole has, in the same places in its frame.
TEST(RoadPieceParts, FirstUseMakesWhatABuiltPieceHasInItsOwnFrame) {
    Engine::Runtime rt;
    SetUpLayers(rt);
    rt.RegisterScene("Road", [](Engine::Scene&) {});
    Engine::Scene& scene = rt.LoadSceneNow("Road");
    const RoadPiecePlan plan = HighwayPieceCatalogue()[5];  // a bend
    ASSERT_NE(plan.bend, HighwayDirectionType::straight);
    Engine::GameObject& whole = BuildRoadPiece(scene, plan, ExpresswayAssets());
    Engine::GameObject& later = BuildRoadPiece(scene, plan, ExpresswayAssets(), RoadPieceParts::OnFirstUse);
    later.SetActive(false);
    HighwayPiece& piece = *later.GetComponent<HighwayPiece>();
    EXPECT_TRUE(later.GetComponentsInChildren<Engine::Collider>(true).empty());
    EXPECT_TRUE(piece.trafficPaths().empty());
    ASSERT_TRUE(piece.finish);

    later.transform().SetPositionAndRotation({300, 0, -40}, Engine::Euler(0, 70, 0));
    piece.OnSetUsed();
    EXPECT_TRUE(later.activeSelf());
    EXPECT_EQ(later.transform().position(), (Vec3{300, 0, -40})) << "left where the chain put it";
    const auto local = [](Engine::GameObject& root, const Engine::Transform& t) {
        return root.transform().InverseTransformPoint(t.position());
    };
    const auto a = whole.GetComponentsInChildren<Engine::Collider>(true), b = later.GetComponentsInChildren<Engine::Collider>(true);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_LT(Engine::Distance(local(whole, a[i]->transform()), local(later, b[i]->transform())), 1e-3f) << i;
    const auto& paths = piece.trafficPaths();
    ASSERT_EQ(paths.size(), whole.GetComponent<HighwayPiece>()->trafficPaths().size());
    EXPECT_LT(Engine::Distance(local(later, piece.finish->transform()), plan.At(plan.Length()).position), 1e-3f);
    EXPECT_EQ(later.GetComponentsInChildren<Engine::MeshFilter>(true).size(), whole.GetComponentsInChildren<Engine::MeshFilter>(true).size());
}

// The cars that drive on these roads: every template a whole traffic car on "Traffic", heavier
// as it grows, its centre of mass low in its body.
TEST(RoadTraffic, TemplatesAreWholeTrafficCarsOnTheTrafficLayer) {
    Engine::Runtime rt;
    SetUpLayers(rt);
    rt.RegisterScene("Cars", [](Engine::Scene&) {});
    Engine::Scene& scene = rt.LoadSceneNow("Cars");
    const auto templates = TrafficCarTemplates();
    ASSERT_GE(templates.size(), 4u);
    float lastMass = 0;
    for (const Engine::Template& t : templates) {
        Engine::GameObject& car = rt.Instantiate(t, Vec3{0, 0, 0}, Engine::Quat::Identity(), &scene);
        EXPECT_EQ(car.layer, kTrafficLayer) << car.name;
        auto* body = car.GetComponent<Engine::Rigidbody>();
        ASSERT_TRUE(body) << car.name;
        EXPECT_FALSE(body->isKinematic()) << car.name;
        EXPECT_GT(body->mass(), lastMass) << car.name;
        lastMass = body->mass();
        EXPECT_TRUE(car.GetComponent<TrafficMove>()) << car.name;
        EXPECT_TRUE(car.GetComponent<Corvid::Traffic::TrafficPathTracker>()) << car.name;
        const auto colliders = car.GetComponentsInChildren<Engine::Collider>();
        ASSERT_FALSE(colliders.empty()) << car.name;
        for (auto* c : colliders) EXPECT_EQ(c->gameObject().layer, kTrafficLayer) << car.name;
        // The body is its box itself (no compound): the box sits on the centre of mass, on the road.
        ASSERT_EQ(colliders.size(), 1u) << car.name;
        auto* box = dynamic_cast<Engine::BoxCollider*>(colliders[0]);
        ASSERT_TRUE(box) << car.name;
        EXPECT_NEAR(box->center().y - box->size().y / 2, 0.0f, 1e-4f) << car.name;
        EXPECT_NEAR(body->centerOfMass().y, box->center().y, 1e-4f) << car.name;
    }
    EXPECT_TRUE(rt.errors().empty()) << rt.errors().front();
}

}  // namespace
}  // namespace Kestrel::Content
