// Scenery groups: one shown at random, or all hidden when the profile's hideEnv option asks.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "../support/temp_dir.h"
#include "core/program.h"
#include "platform/runtime/runtime.h"
#include "presentation/environment_randomizer.h"
#include "presentation/environment_switcher.h"

namespace Kestrel {
namespace {

struct Scenery {
    Engine::Runtime rt;
    std::unique_ptr<Testing::TempDir> dir;
    std::vector<Engine::GameObject*> groups;

    // With an application object whose profile carries `hideEnv`, or with none.
    explicit Scenery(int groupCount, std::optional<bool> hideEnv = std::nullopt) {
        // Silences only the printing; errors are still collected in rt.errors(), which the tests
        // check at their end.
        rt.printErrors = false;
        // A fixed seed makes the sequence of random picks the same on each run.
        rt.random().Seed(4242u);
        // Tests whether a value was given, not the value itself: false still builds a Program,
        // with the option off, while nullopt builds none.
        if (hideEnv) {
            dir = std::make_unique<Testing::TempDir>();
            rt.persistentDataPath = dir->str();
            rt.audioMixer().Expose("BGMVolume");
            rt.audioMixer().Expose("SEVolume");
            rt.Build([&] {
                Program& program = rt.CreateObject("Program").AddComponent<Program>();
                program._audioMixer = &rt.audioMixer();
                program.set_enabled(false);  // its start would leave for the title screen
            });
            // Set before Holder creates the components, so the option is already in place when
            // they are first enabled.
            Program::global()->saveData().options.hideEnv = *hideEnv;
        }
        for (int i = 0; i < groupCount; ++i) groups.push_back(&rt.CreateObject("Group" + std::to_string(i)));
    }

    // Both components get the same groups through this, so either one's effect shows in shown().
    std::vector<Engine::Ref<Engine::GameObject>> refs() const { return {groups.begin(), groups.end()}; }
    int shown() const {
        int n = 0;
        for (auto* g : groups) n += g->activeSelf() ? 1 : 0;
        return n;
    }
    // The environment object; the components in the order asked.
    Engine::GameObject& Holder(bool randomizer, bool switcher, bool switcherFirst = false) {
        Engine::GameObject* made = nullptr;
        rt.Build([&] {
            Engine::GameObject& o = rt.CreateObject("Environment");
            auto addSwitcher = [&] { o.AddComponent<EnvironmentSwitcher>().environments = refs(); };
            // This condition and the one two lines down exclude each other, so the switcher is
            // added at most once, before or after the randomizer.
            if (switcher && switcherFirst) addSwitcher();
            if (randomizer) o.AddComponent<EnvironmentRandomizer>().environments = refs();
            if (switcher && !switcherFirst) addSwitcher();
            made = &o;
        });
        // A frame of zero length lets the new components start without any time passing.
        rt.Frame(0.0f);
        return *made;
    }
};

TEST(EnvironmentRandomizer, ShowsExactlyOneGroupAndEachComesUpOverReenables) {
    Scenery s(3);
    Engine::GameObject& env = s.Holder(true, false);
    std::set<int> seen;
    for (int i = 0; i < 30; ++i) {
        // Checks the pick left by the previous pass: the first pass sees the one from Holder, the
        // other 29 see re-enables.
        ASSERT_EQ(s.shown(), 1);
        for (int k = 0; k < 3; ++k)
            if (s.groups[k]->activeSelf()) seen.insert(k);
        // Turning the component off and on is what makes it pick again.
        env.GetComponent<EnvironmentRandomizer>()->set_enabled(false);
        env.GetComponent<EnvironmentRandomizer>()->set_enabled(true);
    }
    // With even picks, 30 draws would miss one of three groups about once in 60,000 seeds.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(EnvironmentRandomizer, WithNoGroupsChangesNothing) {
    Scenery s(2);
    // One group hidden and one shown, so that a stray change in either direction is noticed.
    s.groups[1]->SetActive(false);
    Engine::GameObject* env = nullptr;
    s.rt.Build([&] { env = &s.rt.CreateObject("Environment"); env->AddComponent<EnvironmentRandomizer>(); });
    s.rt.Frame(0.0f);
    // Called directly too, so the empty list is met both at the start and on request.
    env->GetComponent<EnvironmentRandomizer>()->Randomize();
    EXPECT_TRUE(s.groups[0]->activeSelf());
    EXPECT_FALSE(s.groups[1]->activeSelf());
    EXPECT_TRUE(s.rt.errors().empty());
}

TEST(EnvironmentSwitcher, HideEnvHidesEveryGroupAndKeepsTheRandomizerFromShowingOne) {
    struct Case {
        const char* name;
        std::optional<bool> hideEnv;
        bool switcherFirst;
        int shown;
    };
    for (const Case& c : {Case{"hidden, randomizer first", true, false, 0}, Case{"hidden, switcher first", true, true, 0},
                          Case{"shown", false, false, 1}, Case{"no application object", std::nullopt, true, 1}}) {
        SCOPED_TRACE(c.name);
        Scenery s(3, c.hideEnv);
        Engine::GameObject& env = s.Holder(true, true, c.switcherFirst);
        EXPECT_EQ(s.shown(), c.shown);
        // Hiding leaves the randomizer disabled, in either order of components.
        EXPECT_EQ(env.GetComponent<EnvironmentRandomizer>()->enabled(), c.shown == 1);
        // Enabled again (the object reactivated): the option still holds.
        env.SetActive(false);
        // A disabled component stays disabled when its object is reactivated, so the hidden cases
        // stay at 0; in the shown cases a new pick still leaves 1.
        env.SetActive(true);
        EXPECT_EQ(s.shown(), c.shown);
        EXPECT_TRUE(s.rt.errors().empty());
    }
}

TEST(EnvironmentSwitcher, WithoutRandomizerHidesTheGroupsOnly) {
    Scenery s(2, true);
    s.Holder(false, true);
    EXPECT_EQ(s.shown(), 0);
}

}  // namespace
}  // namespace Kestrel
