// A long drive over the real highway scene: a stand-in for the player car moves along the chain's
// first lane (no car physics), and the chain must keep up with it the whole way.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "content/highway_scenes.h"
#include "content/layers.h"
#include "highway/highway_pooling.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_path.h"

namespace Kestrel::Content {
namespace {

using Engine::Vec3;
using Corvid::Traffic::TrafficPath;

constexpr float kStep = 0.02f;        // s, one physics step a frame
constexpr float kSpeed = 70.0f;       // m/s: 250 km/h
constexpr float kDriveLength = 30000; // m

// Call it only for pieces in use: the lane is found by its child name, and neither the child nor
// its path is checked for null.
TrafficPath& PlayerLane(HighwayPiece& piece) {
    Engine::Transform* lane = piece.transform().Find("Lane 0.0");
    return *lane->gameObject().GetComponent<TrafficPath>();
}

class HighwayDrive : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(HighwayDrive, ChainKeepsFiveConnectedPiecesAheadVisitsEveryTypeAndStaysNearTheOrigin) {
    Engine::Runtime rt;
    // Seeded before any scene is loaded, so that whatever the scenes and the chain draw follows
    // from the test parameter.
    rt.random().Seed(GetParam());
    SetUpLayers(rt);
    rt.RegisterScene(kHighwayScene, BuildHighwayScene);
    rt.RegisterScene("Drive", [](Engine::Scene& scene) {
        Engine::GameObject& player = scene.CreateObject("Player");
        player.transform().set_position({0, 0.05f, 0});
        HighwayPooling& pooling = scene.CreateObject("HighwayPooling").AddComponent<HighwayPooling>();
        pooling.player = player;
        pooling.initalPiece = FindInitialPiece(scene.runtime());
    });
    // The highway goes first because the "Drive" builder looks up the initial piece in it; the
    // additive load then keeps those pieces alive.
    rt.LoadSceneNow(kHighwayScene);
    rt.LoadSceneNow("Drive", Engine::LoadSceneMode::Additive);
    Engine::GameObject& player = *rt.Find("Player");
    const HighwayPooling& pooling = *rt.FindObjectOfType<HighwayPooling>();
    for (int i = 0; i < 10; ++i) rt.Frame(kStep);  // the initial build, a step per append
    ASSERT_EQ(pooling.usedPieces().size(), 5u);

    Engine::Ref<HighwayPiece> current = pooling.usedPieces().front();
    float along = 0, driven = 0, farthest = 0;
    std::set<int> types;
    int advances = 0;
    const HighwayPiece* oldest = current.get();
    while (driven < kDriveLength) {
        along += kSpeed * kStep;
        driven += kSpeed * kStep;
        // The remainder carries over: at 400.4 on a 400 m lane the player goes on 0.4 m into the
        // next piece. A loop, so that a lane shorter than the remainder is passed as well.
        while (along > PlayerLane(*current).length()) {
            along -= PlayerLane(*current).length();
            const auto& chain = pooling.usedPieces();
            // Looked up afresh each time, since the chain may have dropped its front piece since
            // the last crossing.
            auto it = std::find(chain.begin(), chain.end(), current);
            ASSERT_TRUE(it != chain.end() && it + 1 != chain.end()) << "drove off the road's end after " << driven << " m";
            current = *(it + 1);
        }
        // The player moves before the frame runs, so the chain reacts to this step's position and
        // the checks below see the result.
        player.transform().set_position(PlayerLane(*current).GetPathPosition(along) + Vec3{0, 0.05f, 0});
        rt.Frame(kStep);

        const auto& chain = pooling.usedPieces();
        ASSERT_EQ(chain.size(), 5u) << "after " << driven << " m";
        // A new front piece means the chain has let go of its oldest one.
        if (chain.front().get() != oldest) ++advances, oldest = chain.front().get();
        for (std::size_t i = 0; i < chain.size(); ++i) {
            types.insert(static_cast<int>(chain[i]->startContactType()));
            EXPECT_TRUE(chain[i]->gameObject().activeInHierarchy());
            if (i == 0) continue;
            const Engine::Transform& prev = chain[i - 1]->finishTransform();
            const Engine::Transform& next = chain[i]->startTransform();
            ASSERT_EQ(chain[i - 1]->finishContactType(), chain[i]->startContactType());
            ASSERT_LT(Engine::Distance(prev.position(), next.position()), 0.01f);
            // A cosine above 0.99999 allows a kink of about a quarter of a degree at the seam.
            ASSERT_GT(Engine::Dot(prev.forward(), next.forward()), 0.99999f);
        }
        // The road ahead never runs short: the pool always had a piece to append.
        const Vec3 end = chain.back()->finishTransform().position();
        farthest = std::max(farthest, end.Length());
        // Road left is the rest of the current lane plus the full lanes of the pieces after it;
        // the 700 m demanded below are ten seconds of driving.
        float ahead = PlayerLane(*current).length() - along;
        for (auto it = std::find(chain.begin(), chain.end(), current) + 1; it != chain.end(); ++it)
            ahead += PlayerLane(**it).length();
        ASSERT_GT(ahead, 700.0f) << "after " << driven << " m";
    }
    std::string seen;
    for (int t : types) seen += std::to_string(t) + " ";
    EXPECT_EQ(types.size(), static_cast<std::size_t>(kHighwayContactTypeCount)) << "types seen: " << seen;
    EXPECT_LT(farthest, 12000.0f);
    // More than 60 changes in 30 km means the front piece is replaced at least every 500 m on
    // average.
    EXPECT_GT(advances, 60);
    EXPECT_TRUE(rt.errors().empty()) << rt.errors().front();
    RecordProperty("farthest_road_end_m", static_cast<int>(farthest));
}

INSTANTIATE_TEST_SUITE_P(Seeds, HighwayDrive, ::testing::Values(1u, 2u));

}  // namespace
}  // namespace Kestrel::Content
