/*
 * Checks how the game moves between scenes: which are loaded, in what order, what survives a
 * switch and what is made afresh. Flow registers small scenes and boots the start-up one, whose
 * Program, SceneLoader and music carry an EternalGameObject and live on while other scenes come
 * and go. A test then waits with RunUntilActive until the wanted scene is active and the loading
 * scene is gone. Changes to highways and fogOption belong before Boot, which reads them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_manager.h"
#include "core/program.h"
#include "core/scene_loader.h"
#include "core/title_manager.h"
#include "platform/runtime/audio_listener.h"
#include "platform/runtime/runtime.h"
#include "presentation/background_music.h"
#include "../support/temp_dir.h"

namespace Kestrel {
namespace {

using Engine::Runtime;
using Engine::Scene;

// Holds no data; one sits in each highway scene, so a Ref to it tells whether that scene has been
// unloaded.
struct Marker : Engine::Component {};

// A small game: the start-up objects, a loading scene with its listener, two highway scenes, a
// title scene and a stand-in game scene, all authored with fog except the loading scene.
struct Flow {
    Testing::TempDir dir;
    Runtime rt;
    std::vector<std::string> highways{"HighwayA", "HighwayB"};
    bool fogOption = true;

    void Register() {
        rt.persistentDataPath = dir.str();
        // The builder runs when the scene is loaded, not here, and reaches this object through the
        // captured pointer, so the Flow must not be moved or copied away after Register.
        rt.RegisterScene("Startup", [this](Scene& s) {
            rt.audioMixer().Expose("BGMVolume");
            rt.audioMixer().Expose("SEVolume");
            Engine::GameObject& app = s.CreateObject("Program");
            app.AddComponent<EternalGameObject>();
            Program& p = app.AddComponent<Program>();
            p._audioMixer = &rt.audioMixer();
            Engine::GameObject& l = s.CreateObject("Loader");
            l.AddComponent<EternalGameObject>();
            SceneLoader& loader = l.AddComponent<SceneLoader>();
            loader.loadingScene = "Loading";
            loader.titleScene = "Title";
            loader.mainScene = "Game";
            // With an empty list the loader goes straight to the target scene, which a test below
            // relies on.
            loader.highwayScenes = highways;
            Engine::GameObject& music = s.CreateObject("Music");
            music.AddComponent<EternalGameObject>();
            music.AddComponent<BackgroundMusic>();
        });
        // The loading, title and game scenes each bring a listener, so a count of one after a
        // switch shows that the others are gone.
        rt.RegisterScene("Loading", [](Scene& s) { s.CreateObject("LoadingCamera").AddComponent<Engine::AudioListener>(); });
        for (auto& h : highways)
            rt.RegisterScene(h, [](Scene& s) {
                s.renderSettings.fog = true;
                s.CreateObject("Road").AddComponent<Marker>();
            });
        rt.RegisterScene("Title", [](Scene& s) {
            s.renderSettings.fog = true;
            s.CreateObject("Title").AddComponent<TitleManager>();
            s.CreateObject("TitleCamera").AddComponent<Engine::AudioListener>();
        });
        rt.RegisterScene("Game", [](Scene& s) {
            s.renderSettings.fog = true;
            s.CreateObject("GameCamera").AddComponent<Engine::AudioListener>();
        });
    }
    void Boot() {
        Register();
        rt.LoadSceneNow("Startup");
        // The Program exists once the start-up scene is loaded, and the title is not active yet,
        // so the option is in place before the first switch.
        if (!fogOption) Program::global()->saveData().options.fog = false;
    }
    bool RunUntilActive(const std::string& name) {
        // A retry goes from Game to Game: without this frame the old scene would meet the
        // condition at once, and the wait would end before anything was reloaded.
        rt.Frame(1.0f / 60.0f);  // a requested switch begins at the next frame
        return rt.RunUntil([&] {
            // Being active is not enough; while the loading scene is still there, its listener and
            // its name would turn up in the checks.
            return rt.activeScene() && rt.activeScene()->name() == name && !rt.GetSceneByName("Loading");
        }, 60);
    }
    std::vector<std::string> Loaded() const {
        std::vector<std::string> names;
        for (Scene* s : rt.loadedScenes()) names.push_back(s->name());
        return names;
    }
};

TEST(SceneFlow, StartUpLeadsToTheTitleWithTheHighwaysBelowAndOnlyTheTitleListener) {
    Flow f;
    f.Boot();
    Engine::Ref<Program> program(Program::global());
    Engine::Ref<SceneLoader> loader(SceneLoader::loader());
    ASSERT_TRUE(f.RunUntilActive("Title"));
    // The highways come first and the target last. Startup is no longer listed, so the Program and
    // the loader have outlived the scene that created them.
    EXPECT_EQ(f.Loaded(), (std::vector<std::string>{"HighwayA", "HighwayB", "Title"}));
    auto listeners = f.rt.FindObjectsOfType<Engine::AudioListener>();
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners[0]->gameObject().name, "TitleCamera");
    EXPECT_TRUE(program.IsAlive());
    EXPECT_TRUE(loader.IsAlive());
    EXPECT_TRUE(f.rt.activeScene()->renderSettings.fog);
    EXPECT_EQ(BackgroundMusic::global()->currentTrack(), BackgroundMusic::Track::Title);
    EXPECT_TRUE(f.rt.errors().empty());
}

TEST(SceneFlow, FogFollowsTheOptionInTheNewlyActiveScene) {
    Flow f;
    f.fogOption = false;
    f.Boot();
    ASSERT_TRUE(f.RunUntilActive("Title"));
    EXPECT_FALSE(f.rt.activeScene()->renderSettings.fog) << "the title scene is authored with fog";
}

TEST(SceneFlow, WithoutHighwaysOnlyTheTargetSceneIsLoaded) {
    Flow f;
    f.highways.clear();
    f.Boot();
    ASSERT_TRUE(f.RunUntilActive("Title"));
    EXPECT_EQ(f.Loaded(), (std::vector<std::string>{"Title"}));
}

TEST(SceneFlow, StartingAGameAndRetryingReloadEverythingAndKeepTheMode) {
    Flow f;
    f.Boot();
    ASSERT_TRUE(f.RunUntilActive("Title"));
    f.rt.FindObjectOfType<TitleManager>()->StartGame(static_cast<int>(GameMode::Run10km));
    // Set by StartGame itself, before a frame has run. The game scene here has no GameManager, so
    // the mode can be read only because it is static.
    EXPECT_EQ(GameManager::gameMode(), GameMode::Run10km);
    ASSERT_TRUE(f.RunUntilActive("Game"));
    EXPECT_EQ(f.Loaded(), (std::vector<std::string>{"HighwayA", "HighwayB", "Game"}));
    // Taken from the first game's highways; after the retry this one must be dead while a lookup
    // finds a new one.
    Engine::Ref<Marker> road(f.rt.FindObjectOfType<Marker>());

    SceneLoader::loader()->LoadMainGame();  // what Retry does after saving
    ASSERT_TRUE(f.RunUntilActive("Game"));
    EXPECT_FALSE(road.IsAlive()) << "the highway scenes are loaded afresh";
    EXPECT_NE(f.rt.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(GameManager::gameMode(), GameMode::Run10km);
    EXPECT_EQ(f.rt.FindObjectsOfType<Engine::AudioListener>().size(), 1u);

    SceneLoader::loader()->LoadTitle();
    ASSERT_TRUE(f.RunUntilActive("Title"));
    // Four switches after Boot the Program is still there.
    EXPECT_NE(Program::global(), nullptr);
}

TEST(SceneFlow, PausingOrQuittingOnTheTitleWritesNothing) {
    Flow f;
    f.Boot();
    ASSERT_TRUE(f.RunUntilActive("Title"));
    f.rt.NotifyPause(true);
    f.rt.NotifyQuit();
    // The data path is this very directory, so finding it empty rules out a backup as well as the
    // profile.
    EXPECT_TRUE(std::filesystem::is_empty(f.dir.path())) << "no session exists on the title screen";
}

TEST(SceneFlow, ASecondSceneLoaderIsRefused) {
    Flow f;
    f.Boot();
    SceneLoader* first = SceneLoader::loader();
    // No frame is needed first, as Boot has already created the loader; the refused one must not
    // take its place.
    EXPECT_THROW(f.rt.CreateObject("again").AddComponent<SceneLoader>(), std::exception);
    EXPECT_EQ(SceneLoader::loader(), first);
}

}  // namespace
}  // namespace Kestrel
