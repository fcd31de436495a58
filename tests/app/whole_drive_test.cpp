// A 30 km drive in this process under the built-in driver, watched every frame: the road chain,
// the traffic pool and the driver's progress keep their rules all the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "../support/temp_dir.h"
#include "app/autopilot_driver.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/program.h"
#include "highway/highway_pooling.h"
#include "platform/runtime/runtime.h"
#include "routing/player.h"
#include "traffic/traffic_pooling.h"

namespace Kestrel::App {
namespace {

using Engine::Vec3;

TEST(WholeDrive, ThirtyKilometresKeepTheRoadAndTrafficRules) {
    Testing::TempDir dir;
    Engine::Runtime runtime;
    // A drive that meets all nine cross-sections within its 30 km (most seeds do; seed 5 stopped
    // meeting one once the broadphase order changed the drive).
    runtime.random().Seed(7);
    runtime.persistentDataPath = dir.str();
    auto owned = std::make_unique<AutopilotDriver>(runtime, AutopilotSettings{GameMode::Run30km});
    AutopilotDriver& driver = *owned;
    runtime.SetInputSource(std::move(owned));
    Content::Boot(runtime);

    std::set<int> contactTypes;
    std::set<Engine::GameObject*> inService;
    float farthestEnd = 0;
    int checkedFrames = 0, spawnsSeen = 0;
    Engine::Ref<HighwayPooling> highway;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 60 * 1200; ++frame) {
        runtime.Frame(dt);
        GameManager* game = driver.gameManager();
        if (!game) continue;
        if (game->state() == GameState::Finished) break;
        if (!highway) highway = runtime.FindObjectOfType<HighwayPooling>();
        auto* traffic = game->player ? game->player->trafficPooling.get() : nullptr;
        ASSERT_TRUE(highway);
        ASSERT_NE(traffic, nullptr);
        const auto& chain = highway->usedPieces();
        // The traffic pool, from the count-down on: every car in exactly one list, at most 40 in
        // service, none put into service close to the player (watched from the first frame, so that
        // an oncoming car placed during the count-down is not taken for one placed next to the car).
        ASSERT_LE(traffic->spawnList.size(), 40u);
        std::set<Engine::GameObject*> now, pooled;
        for (const auto& c : traffic->spawnList) now.insert(c.get());
        for (const auto& c : traffic->availables) pooled.insert(c.get());
        ASSERT_EQ(now.size(), traffic->spawnList.size());
        ASSERT_EQ(now.size() + pooled.size(), 100u);
        for (Engine::GameObject* c : now) ASSERT_FALSE(pooled.contains(c));
        const Vec3 player = game->carBody->position();
        const float playerSpeed = game->carBody->velocity().Length();
        for (Engine::GameObject* c : now) {
            if (inService.contains(c)) continue;
            ++spawnsSeen;
            // Put into service within this frame: at least 200 m away then; since then the player
            // and the car have moved a frame's worth at most.
            EXPECT_GT(Engine::Distance(c->transform().position(), player), 200.0f - (playerSpeed + 25.0f) * dt * 2);
        }
        inService = std::move(now);
        if (game->state() != GameState::On) continue;
        ++checkedFrames;

        // The chain: five pieces end to end with matching cross-sections.
        ASSERT_EQ(chain.size(), 5u);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            ASSERT_TRUE(chain[i] && chain[i]->gameObject().activeSelf());
            contactTypes.insert(static_cast<int>(chain[i]->startContactType()));
            contactTypes.insert(static_cast<int>(chain[i]->finishContactType()));
            if (i == 0) continue;
            ASSERT_EQ(chain[i]->startContactType(), chain[i - 1]->finishContactType());
            ASSERT_LT(Engine::Distance(chain[i]->startTransform().position(), chain[i - 1]->finishTransform().position()), 0.01f);
            ASSERT_LT(Engine::Angle(chain[i]->startTransform().forward(), chain[i - 1]->finishTransform().forward()), 0.1f);
        }
        Vec3 end = chain.back()->finishTransform().position();
        farthestEnd = std::max(farthestEnd, std::sqrt(end.x * end.x + end.z * end.z));

    }
    GameManager* game = driver.gameManager();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->state(), GameState::Finished);
    EXPECT_GE(game->totalTrip(), 30000.0f);
    EXPECT_EQ(contactTypes.size(), 9u) << "a long drive visits every cross-section";
    EXPECT_LT(farthestEnd, 12000.0f) << "the road bends back toward the origin";
    EXPECT_GT(spawnsSeen, 100);
    EXPECT_GT(driver.laneChanges(), 10) << "the driver passes traffic";
    EXPECT_LE(game->player->relocationCount(), 2);
    EXPECT_GT(checkedFrames, 0);
}

}  // namespace
}  // namespace Kestrel::App
