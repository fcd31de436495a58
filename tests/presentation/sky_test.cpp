// Random skies and their slow turn, on camera objects of small scenes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "platform/render/skybox.h"
#include "platform/runtime/runtime.h"
#include "presentation/random_skybox.h"
#include "presentation/sky_fog.h"
#include "presentation/skybox_rotation.h"

namespace Kestrel {
namespace {

using Engine::Material;
using Sky = std::shared_ptr<Material>;

std::vector<Sky> Skies(int n) {
    std::vector<Sky> out;
    // Each call makes new materials, but the names repeat from Sky0, so skies of two calls can be
    // told apart by address only.
    for (int i = 0; i < n; ++i)
        out.push_back(std::make_shared<Material>("Sky" + std::to_string(i), Engine::Color{}, Engine::ShaderKind::Sky));
    return out;
}

// A camera object with a Skybox, a RandomSkybox and, when asked, a SkyboxRotation after it.
Engine::Skybox& SkyCamera(Engine::Runtime& rt, std::vector<Sky> skies, bool useLast, bool rotate = false) {
    Engine::Skybox* skybox = nullptr;
    rt.Build([&] {
        Engine::GameObject& o = rt.CreateObject("Camera");
        // The Skybox comes first because the components added after it work on the sky of the same
        // object.
        skybox = &o.AddComponent<Engine::Skybox>();
        auto& random = o.AddComponent<RandomSkybox>();
        random.skyboxies = std::move(skies);
        random.useLastSkybox = useLast;
        if (rotate) o.AddComponent<SkyboxRotation>();
    });
    // Zero time passes, so the components start but a rotation is still at its starting angle on
    // return.
    rt.Frame(0.0f);
    return *skybox;
}

// The last pick is static and outlives each test's runtime. The fixture clears it before and after
// each test, so that no pick reaches the next one.
struct RandomSkyboxTest : ::testing::Test {
    Engine::Runtime rt;
    void SetUp() override {
        rt.printErrors = false;
        RandomSkybox::set_lastSkybox(nullptr);
        rt.random().Seed(777u);
    }
    void TearDown() override { RandomSkybox::set_lastSkybox(nullptr); }
};

TEST_F(RandomSkyboxTest, PicksFromItsSkiesAndRemembersThePickUnlessItReusesOne) {
    struct Case {
        const char* name;
        bool earlierPick, useLast;
        bool expectEarlier;  // the camera shows the earlier pick, which stays the last one
    };
    // The first row asks for reuse with nothing to reuse, so the component must fall back to its
    // own list.
    for (const Case& c : {Case{"first pick of the run, reuse asked", false, true, false},
                          Case{"first pick of the run", false, false, false},
                          Case{"reuse the earlier pick", true, true, true},
                          Case{"fresh pick over an earlier one", true, false, false}}) {
        SCOPED_TRACE(c.name);
        const Sky earlier = std::make_shared<Material>("Earlier", Engine::Color{}, Engine::ShaderKind::Sky);
        RandomSkybox::set_lastSkybox(c.earlierPick ? earlier : nullptr);
        // A list of one makes the fresh pick certain, so the expected sky doesn't depend on the
        // random sequence.
        const std::vector<Sky> one = Skies(1);
        Engine::Skybox& sky = SkyCamera(rt, one, c.useLast);
        EXPECT_EQ(sky.material, c.expectEarlier ? earlier : one[0]);
        // Holds in all four cases: a fresh pick replaces the remembered one, a reused one stays.
        EXPECT_EQ(RandomSkybox::lastSkybox(), sky.material);
    }
}

TEST_F(RandomSkyboxTest, EverySkyOfSeveralComesUp) {
    const std::vector<Sky> skies = Skies(3);
    // Raw addresses are enough here, as the skies vector keeps the materials alive for the whole
    // loop.
    std::set<Material*> seen;
    for (int i = 0; i < 60; ++i) {
        // Reuse is off; otherwise the first pick would be repeated 60 times and the set would stay
        // at one.
        Engine::Skybox& sky = SkyCamera(rt, skies, false);
        ASSERT_NE(sky.material, nullptr);
        seen.insert(sky.material.get());
    }
    EXPECT_EQ(seen.size(), 3u);
}

// The title scene picks from skies it builds; the game scene, built after the title is gone and
// with skies of its own, shows the title's pick.
TEST_F(RandomSkyboxTest, HandsItsPickOnToTheNextScene) {
    Material* titlePick = nullptr;
    Material* gamePick = nullptr;
    // Registering only stores the builder; the objects and their skies are made when the scene is
    // loaded.
    rt.RegisterScene("Title", [&](Engine::Scene& s) {
        auto& o = s.CreateObject("TitleCamera");
        o.AddComponent<Engine::Skybox>();
        o.AddComponent<RandomSkybox>().skyboxies = Skies(4);
    });
    rt.RegisterScene("Game", [&](Engine::Scene& s) {
        auto& o = s.CreateObject("GameCamera");
        o.AddComponent<Engine::Skybox>();
        auto& r = o.AddComponent<RandomSkybox>();
        // These four are different objects from the title's, so a pick from this list could not
        // equal titlePick.
        r.skyboxies = Skies(4);
        r.useLastSkybox = true;
    });
    rt.LoadSceneNow("Title");
    rt.Frame(0.0f);
    titlePick = rt.Find("TitleCamera")->GetComponent<Engine::Skybox>()->material.get();
    ASSERT_NE(titlePick, nullptr);
    rt.LoadSceneNow("Game");
    rt.Frame(0.0f);
    gamePick = rt.Find("GameCamera")->GetComponent<Engine::Skybox>()->material.get();
    EXPECT_EQ(gamePick, titlePick);
    // The title's camera is gone, so the material shown by the game scene was handed over through
    // the remembered pick.
    EXPECT_EQ(rt.Find("TitleCamera"), nullptr);
}

TEST_F(RandomSkyboxTest, NothingToPickFromIsReportedAndLeavesTheSkyAlone) {
    const Sky before = Skies(1)[0];
    Engine::Skybox* skybox = nullptr;
    rt.Build([&] {
        auto& o = rt.CreateObject("Camera");
        skybox = &o.AddComponent<Engine::Skybox>();
        // Given before RandomSkybox is added, so that any replacement of it would show.
        skybox->material = before;
        o.AddComponent<RandomSkybox>();
    });
    rt.Frame(0.0f);
    EXPECT_EQ(skybox->material, before);
    // A failed pick must not be remembered either.
    EXPECT_EQ(RandomSkybox::lastSkybox(), nullptr);
    ASSERT_EQ(rt.errors().size(), 1u);
    EXPECT_NE(rt.errors()[0].find("no sky materials"), std::string::npos);
}

TEST_F(RandomSkyboxTest, TheRotationStartsAtARandomAngleOnThePickedSky) {
    std::set<float> starts;
    for (int i = 0; i < 20; ++i) {
        Engine::Skybox& sky = SkyCamera(rt, Skies(2), false, true);
        ASSERT_TRUE(sky.material->HasFloat("_Rotation"));
        const float r = sky.material->GetFloat("_Rotation");
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 360.0f);
        starts.insert(r);
    }
    // At least 16 different angles out of 20 are asked for, which leaves room for a few chance
    // repeats but fails on a fixed start.
    EXPECT_GT(starts.size(), 15u);
}

TEST_F(RandomSkyboxTest, TheSkyTurnsByTheFrameTimesTheSpeedAndWrapsPast360) {
    struct Case {
        float start, speed, dt, expected;
    };
    // The angle wraps only when it goes past 360: 359.9 + 4 * 0.05 = 360.1 becomes 0.1, while
    // 359.8 + 0.2 = 360 stays 360. With a frame of 0 a start of 360 is left as it is.
    for (const Case& c : {Case{359.9f, 4, 0.05f, 0.1f}, Case{360, 4, 0, 360}, Case{360, 4, 0.05f, 0.2f},
                          Case{100, 0.5f, 0.05f, 100.025f}, Case{359.8f, 4, 0.05f, 360}}) {
        SCOPED_TRACE(c.start);
        // Each case gets its own sky, because the cameras of earlier cases remain in the runtime
        // and would turn a shared material as well.
        Engine::Skybox& sky = SkyCamera(rt, Skies(1), false, true);
        sky.GetComponent<SkyboxRotation>()->argularSpeed = c.speed;
        // Replaces the random starting angle, so the frame that follows begins from a known value.
        sky.material->SetFloat("_Rotation", c.start);
        rt.Frame(c.dt);
        EXPECT_NEAR(sky.material->GetFloat("_Rotation"), c.expected, 1e-4f);
    }
}

TEST_F(RandomSkyboxTest, AtTheDefaultSpeedTheSkyTurnsHalfADegreeASecond) {
    Engine::Skybox& sky = SkyCamera(rt, Skies(1), false, true);
    sky.material->SetFloat("_Rotation", 10);
    // 600 frames of 1/60 s make 10 s, and at half a degree a second that adds 5 to the starting
    // 10. The tolerance is wider than in the test above because rounding adds up over the frames.
    rt.RunFrames(600, 1.0f / 60.0f);
    EXPECT_NEAR(sky.material->GetFloat("_Rotation"), 15.0f, 1e-3f);
}

TEST_F(RandomSkyboxTest, TheFogTakesThePickedSkysFogColourAndKeepsItsOwnWithoutOne) {
    const Engine::Color grey{0.5f, 0.5f, 0.5f, 1}, warm{0.8f, 0.6f, 0.5f, 1};
    for (bool withFogColour : {true, false}) {
        SCOPED_TRACE(withFogColour);
        Engine::Scene* scene = rt.activeScene();
        ASSERT_NE(scene, nullptr);
        // Reset on each pass, since the first one leaves the warm colour in the scene and the
        // second must start from grey.
        scene->renderSettings.fogColor = grey;
        // Starts switched off so that the last check can notice a component switching it on.
        scene->renderSettings.fog = false;
        std::vector<Sky> skies = Skies(1);
        // Only the first pass gives the sky this property; in the second it is absent, which must
        // leave the scene's colour unchanged.
        if (withFogColour) skies[0]->SetColor("_FogColor", warm);
        rt.Build([&] {
            Engine::GameObject& o = rt.CreateObject("Camera");
            o.AddComponent<Engine::Skybox>();
            o.AddComponent<RandomSkybox>().skyboxies = skies;
            o.AddComponent<SkyFog>();
        });
        rt.Frame(0.0f);
        const Engine::Color fog = scene->renderSettings.fogColor, want = withFogColour ? warm : grey;
        EXPECT_EQ(fog.r, want.r);
        EXPECT_EQ(fog.g, want.g);
        EXPECT_EQ(fog.b, want.b);
        EXPECT_FALSE(scene->renderSettings.fog) << "switching fog on is the options' business";
    }
}

}  // namespace
}  // namespace Kestrel
