// The road chain in small scenes with the real runtime and physics: the initial build, the advance
// test, the hand-over to the spawner, and the choice of each appended piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "road_scene.h"
#include "traffic/traffic_pooling.h"

namespace Kestrel::Testing {
namespace {

std::vector<PieceShape> Mixed(int perBend, C type = C::片側2車線) {
    std::vector<PieceShape> out;
    for (int i = 0; i < perBend; ++i)
        for (D d : {D::straight, D::left, D::right}) out.push_back({d, type, type});
    return out;
}

void ExpectConnected(const RoadScene& s) {
    const auto& chain = s.chain();
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const Engine::Transform& prevFinish = chain[i - 1]->finishTransform();
        const Engine::Transform& start = chain[i]->startTransform();
        EXPECT_LT(Engine::Distance(prevFinish.position(), start.position()), 1e-3f) << "piece " << i;
        EXPECT_LT(Engine::Angle(prevFinish.rotation(), start.rotation()), 0.01f) << "piece " << i;
        EXPECT_EQ(chain[i]->startContactType(), chain[i - 1]->finishContactType()) << "piece " << i;
    }
}

void ExpectOnlyChainActive(const RoadScene& s) {
    for (const Engine::Ref<HighwayPiece>& ref : s.pooling->highwayPieces) {
        HighwayPiece* piece = ref.get();
        const bool inChain = std::find(s.chain().begin(), s.chain().end(), piece) != s.chain().end();
        EXPECT_EQ(piece->gameObject().activeSelf(), inChain) << piece->gameObject().name;
    }
}

// Probes the chain at the very first physics step, before the pooling's own test runs or not.
struct FirstStepProbe : Engine::Component {
    HighwayPooling* pooling = nullptr;
    int firstStepChain = -1;
    void OnPhysicsStep() override {
        if (firstStepChain < 0) firstStepChain = static_cast<int>(pooling->usedPieces().size());
    }
};

TEST(HighwayPoolingBuild, ChainsInitialPlusActiveCountEndToEndAndParksTheRest) {
    RoadScene s;
    s.runtime->random().Seed(11);
    FirstStepProbe* probe = nullptr;
    HighwayPiece* switchedOff = nullptr;
    s.Build({}, Vec3{30, 0, -40}, 20.0f, Mixed(4), [&](HighwayPooling& p) {
        probe = &p.gameObject().AddComponent<FirstStepProbe>();
        probe->pooling = &p;
        switchedOff = &s.MakePiece({}, "SwitchedOff");  // not part of the road: stays out of the pool
        switchedOff->gameObject().SetActive(false);
    });
    s.Step(10);

    EXPECT_EQ(probe->firstStepChain, 2);  // initial piece and the first append were in place at once
    ASSERT_EQ(s.chain().size(), 5u);
    EXPECT_EQ(s.chain().front(), s.initial);
    EXPECT_EQ(s.pooling->highwayPieces.size(), s.pool.size() - 1);
    EXPECT_EQ(std::count(s.pooling->highwayPieces.begin(), s.pooling->highwayPieces.end(), switchedOff), 0);
    ExpectConnected(s);
    ExpectOnlyChainActive(s);
    EXPECT_TRUE(s.runtime->errors().empty());

    // The physics world took up the moved bodies: the newest slab is under its own start.
    const Engine::Transform& start = s.newest().startTransform();
    Engine::RaycastHit hit;
    const Vec3 probePoint = start.position() + start.forward() * (kPieceLength * 0.5f) + Vec3::Up() * 5.0f;
    ASSERT_TRUE(Engine::PhysicsWorld::Of(*s.runtime).Raycast(probePoint, -Vec3::Up(), 20.0f, hit));
    EXPECT_EQ(hit.collider->GetComponent<HighwayPiece>(), &s.newest());
}

TEST(HighwayPoolingBuild, MissingInitialPieceIsReportedAndNothingMoves) {
    RoadScene s;
    s.Build({}, Mixed(1), [](HighwayPooling& p) { p.initalPiece = nullptr; });
    s.Step(5);
    EXPECT_TRUE(s.chain().empty());
    EXPECT_FALSE(s.runtime->errors().empty());
}

// Straight pieces only, 100 m long, from the origin along +z: the oldest finish is at z = 100.
struct AdvanceCase {
    const char* name;
    Vec3 player;
    bool advances;
};

TEST(HighwayPoolingAdvance, NeedsThePlayerPastTheFinishAndFarFromBothEnds) {
    const AdvanceCase cases[] = {
        {"just past the finish", {0, 0, 150}, false},
        {"past, 299 m from the finish", {0, 0, 399}, false},
        {"beside the finish, within the threshold", {250, 0, 101}, false},
        {"behind the finish, far away", {0, 0, -5000}, false},
        {"level with the piece, far to the side", {5000, 0, 50}, false},
        {"past, 301 m from the finish", {0, 0, 401}, true},
        {"past and far to the side", {3000, 0, 2000}, true},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RoadScene s;
        s.Build({}, std::vector<PieceShape>(8, PieceShape{}), [](HighwayPooling&) {});
        s.Step(5);
        ASSERT_EQ(s.chain().size(), 5u);
        HighwayPiece* before = &s.oldest();
        s.PlacePlayer(c.player);
        s.Step(1);
        EXPECT_EQ(&s.oldest() != before, c.advances);
        EXPECT_EQ(s.chain().size(), 5u);
        EXPECT_EQ(s.pooling->requests.size(), c.advances ? 1u : 0u);
    }
}

TEST(HighwayPoolingAdvance, AtMostOnePerStepAndInvariantsHoldAsTheRoadRunsOn) {
    RoadScene s;
    s.runtime->random().Seed(3);
    s.Build({}, Mixed(4), [](HighwayPooling&) {});
    s.Step(5);
    s.PlacePlayer({0, 0, 1e6f});  // past every piece: still one advance per step
    s.Step(1);
    EXPECT_EQ(s.pooling->requests.size(), 1u);

    for (int i = 0; i < 40; ++i) {
        PassOldest(s, 500.0f);
        s.Step(1);
        ASSERT_EQ(s.chain().size(), 5u);
        ExpectConnected(s);
        ExpectOnlyChainActive(s);
        // The appended piece arrived at its place; it did not sweep there (a kinematic body moving
        // hundreds of metres in a step would fling whatever it touched).
        EXPECT_LT(s.newest().rigidbody->velocity().Length(), 1e-3f);
    }
    EXPECT_EQ(s.pooling->requests.size(), 41u);
    EXPECT_TRUE(s.runtime->errors().empty());
}

TEST(HighwayPoolingAdvance, HandsTheSpawnerTheSecondNewestPiecesActiveLanesAndTwoOrThree) {
    RoadScene s;
    s.runtime->random().Seed(5);
    s.Build({}, Mixed(4), [](HighwayPooling&) {});
    s.Step(5);
    std::set<int32_t> counts;
    for (int i = 0; i < 30; ++i) {
        HighwayPiece* secondNewest = s.chain()[s.chain().size() - 2].get();
        PassOldest(s, 500.0f);
        s.Step(1);
        ASSERT_EQ(s.pooling->requests.size(), static_cast<std::size_t>(i + 1));
        const auto& r = s.pooling->requests.back();
        ASSERT_EQ(r.paths.size(), 1u);  // the switched-off lanes stay out
        EXPECT_EQ(r.paths[0]->gameObject().name, secondNewest->gameObject().name + ".lane");
        EXPECT_NE(secondNewest, &s.newest());
        counts.insert(r.maxCount);
    }
    EXPECT_EQ(counts, (std::set<int32_t>{2, 3}));
}

TEST(HighwayPoolingAdvance, RealSpawnerOrNoneBothAdvanceCleanly) {
    for (bool withSpawner : {false, true}) {
        SCOPED_TRACE(withSpawner ? "with an empty traffic pool" : "without a spawner");
        RoadScene s;
        s.Build({}, Mixed(3), [&](HighwayPooling& p) {
            if (!withSpawner) return;
            Engine::GameObject& o = s.runtime->CreateObject("Traffic");
            auto& traffic = o.AddComponent<TrafficPooling>();
            traffic.poolSize = 0;
            traffic.player = s.player;
            traffic.highwayPooling = &p;
            p.trafficPooling = &traffic;
        });
        s.Step(5);
        for (int i = 0; i < 5; ++i) {
            PassOldest(s, 350.0f);
            s.Step(1);
        }
        s.PlacePlayer(s.oldest().startTransform().position());  // behind: no further advance
        s.Step(10);  // let staged spawns run their course
        EXPECT_EQ(s.pooling->requests.size(), 5u);
        EXPECT_EQ(s.chain().size(), 5u);
        EXPECT_TRUE(s.runtime->errors().empty()) << s.runtime->errors().front();
    }
}

TEST(HighwayPoolingAdvance, ExhaustedPoolKeepsTheChainAndRetriesAtTheNextAdvance) {
    RoadScene s;
    // Two compatible pieces besides the initial one; the third is of another cross-section.
    s.Build({}, {{}, {}, {D::straight, C::一方3車線, C::一方3車線}}, [](HighwayPooling&) {});
    s.Step(5);
    ASSERT_EQ(s.chain().size(), 3u);  // the build stopped short, it did not fail
    HighwayPiece* oldest = &s.oldest();

    s.PlacePlayer({0, 0, 1000});
    s.Step(3);
    EXPECT_EQ(s.chain().size(), 3u);
    EXPECT_EQ(&s.oldest(), oldest);  // nothing appended, so nothing retired
    EXPECT_TRUE(s.pooling->requests.empty());
    ExpectConnected(s);

    // A fresh compatible piece joins the pool: the very next step appends it and retires the oldest.
    HighwayPiece& spare = s.MakePiece({}, "Spare");
    s.pooling->highwayPieces.emplace_back(&spare);
    s.Step(1);
    EXPECT_EQ(s.chain().size(), 3u);
    EXPECT_EQ(&s.newest(), &spare);
    EXPECT_FALSE(oldest->gameObject().activeSelf());
    EXPECT_EQ(s.pooling->requests.size(), 1u);
    ExpectConnected(s);
}

// One append (numOfActivePiece = 1) after an initial piece, in a fresh scene per seed.
struct AppendTrial {
    PieceShape initial;
    Vec3 position;
    float yaw = 0;
    std::vector<PieceShape> pool;
    D lastLast = D::straight;
    D last = D::straight;
};

// The appended piece's shape, or nullopt when nothing was appended.
std::optional<PieceShape> AppendOnce(const AppendTrial& t, uint32_t seed) {
    RoadScene s;
    s.runtime->random().Seed(seed);
    s.Build(t.initial, t.position, t.yaw, t.pool, [&](HighwayPooling& p) {
        p.numOfActivePiece = 1;
        p.lastLastPiece = t.lastLast;
        p.lastPiece = t.last;
    });
    s.PlacePlayer(t.position);  // on the initial piece, so that no advance muddles the append
    s.Step(2);
    if (s.chain().size() != 2) return std::nullopt;
    EXPECT_TRUE(s.pooling->requests.empty());
    const HighwayPiece& n = s.newest();
    EXPECT_EQ(s.pooling->lastPiece, n.directionType());
    EXPECT_EQ(s.pooling->lastLastPiece, t.last);
    return PieceShape{n.directionType(), n.startContactType(), n.finishContactType()};
}

TEST(HighwayPoolingChoice, AfterTwoLeftsALeftComesOnlyWhenNothingElseFits) {
    AppendTrial t{{}, {}, 0, Mixed(2), D::left, D::left};
    std::set<D> seen;
    for (uint32_t seed = 1; seed <= 60; ++seed) seen.insert(AppendOnce(t, seed)->bend);
    EXPECT_EQ(seen, (std::set<D>{D::straight, D::right}));

    // Only lefts fit (the straight and right pieces have another cross-section): a left is taken.
    t.pool = {{D::left}, {D::left}, {D::straight, C::一方2車線, C::一方2車線}, {D::right, C::一方2車線, C::一方2車線}};
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        auto got = AppendOnce(t, seed);
        EXPECT_EQ(got->bend, D::left);
        EXPECT_EQ(got->start, C::片側2車線);
    }
}

TEST(HighwayPoolingChoice, TransitionIsNotFollowedByTheTransitionBack) {
    const C a = C::片側2車線, b = C::片側3車線, c = C::一方3車線;
    AppendTrial t{{D::straight, a, b}, {}, 0,
                  {{D::straight, b, a}, {D::left, b, a}, {D::straight, b, b}, {D::right, b, c}, {D::straight, a, a}}};
    std::set<C> ends;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        auto got = AppendOnce(t, seed);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->start, b);
        EXPECT_NE(got->finish, a);
        ends.insert(got->finish);
    }
    EXPECT_EQ(ends, (std::set<C>{b, c}));

    // Only the way back fits: nothing is appended.
    t.pool = {{D::straight, b, a}, {D::straight, a, a}};
    EXPECT_FALSE(AppendOnce(t, 1));
}

struct FarCase {
    const char* name;
    float yaw;  // heading of the road's end, degrees; 0 is straight away from the origin (+z)
    D expected;
};

TEST(HighwayPoolingChoice, FarFromTheOriginTheRoadTurnsBack) {
    const FarCase cases[] = {
        {"heading out, a little right", 30, D::right},
        {"heading out, a little left", -30, D::left},
        {"70 degrees off the way home, right", 110, D::right},
        {"70 degrees off the way home, left", -110, D::left},
        {"50 degrees off the way home, right", 130, D::straight},
        {"50 degrees off the way home, left", -130, D::straight},
        {"straight home", 180, D::straight},
    };
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The end at about 9 km on +z; a straight initial piece, so its finish has its heading.
        AppendTrial t{{}, {0, 0, 9000}, c.yaw, Mixed(2)};
        for (uint32_t seed = 1; seed <= 8; ++seed) EXPECT_EQ(AppendOnce(t, seed)->bend, c.expected);
    }
}

}  // namespace
}  // namespace Kestrel::Testing
