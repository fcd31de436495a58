/*
 * Tests the application object by itself: applying options and paint, loading and saving the
 * profile, and reporting saves that fail. AppScene builds a runtime with one Program in it; when
 * its constructor returns, a stored profile has been loaded and the options applied, so a test can
 * check at once. Later changes are made in saveData(), take effect with Reflect and reach the disk
 * with Save. One Program may exist at a time, so the test with two runs ends the first before it
 * builds the second.
 */
#include "core/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "content/body_paint.h"
#include "content/scenes.h"
#include "platform/runtime/runtime.h"
#include "../support/temp_dir.h"

namespace Kestrel {
namespace {

using Engine::Runtime;

// The application object alone, on a scene of its own, with a mixer and two paint materials.
struct AppScene {
    Testing::TempDir dir;
    Runtime rt;
    // Shared with the Program, so a colour it applies can be read here.
    std::vector<std::shared_ptr<Engine::Material>> paint{std::make_shared<Engine::Material>(),
                                                         std::make_shared<Engine::Material>()};
    Program* program = nullptr;

    explicit AppScene(std::string dataPath = "") {
        // The default is a subdirectory that has not been created, so its absence later shows that
        // nothing was written.
        rt.persistentDataPath = dataPath.empty() ? dir.str() + "/data" : dataPath;
        // Both volumes start at 5 and the fog starts off, which the default options do not give,
        // so a change from these shows that the Program applied them.
        rt.audioMixer().Expose("BGMVolume", 5);
        rt.audioMixer().Expose("SEVolume", 5);
        rt.activeScene()->renderSettings.fog = false;
        // The mixer and the materials are set inside Build, together with the component, because
        // the tests expect the options to have reached them when the constructor returns.
        rt.Build([&] {
            Engine::GameObject& o = rt.CreateObject("Program");
            program = &o.AddComponent<Program>();
            program->_audioMixer = &rt.audioMixer();
            program->_bodyMaterials = paint;
        });
    }
    float Db(const char* name) {
        // A start value that no test expects, so a read that fills in nothing makes the comparison
        // fail.
        float v = 99;
        rt.audioMixer().GetFloat(name, v);
        return v;
    }
};

TEST(Program, FirstStartUsesDefaultsAppliesThemAndWritesNothing) {
    AppScene app;
    ASSERT_EQ(Program::global(), app.program);
    EXPECT_EQ(app.program->saveData(), Json::JsonSaveData());
    EXPECT_EQ(app.rt.quality().antiAliasing, 2);
    EXPECT_EQ(app.rt.quality().shadows, Engine::ShadowQuality::HardOnly);
    EXPECT_TRUE(app.rt.activeScene()->renderSettings.fog);
    EXPECT_EQ(app.Db("SEVolume"), 0.0f);
    EXPECT_EQ(app.Db("BGMVolume"), 0.0f);
    for (auto& m : app.paint) {
        // 0xAC is 172, and 172 / 255 is about 0.675: the default paint is a dark red.
        EXPECT_NEAR(m->color.r, 0xAC / 255.0f, 1e-6f);
        EXPECT_EQ(m->color.g, 0.0f);
        EXPECT_EQ(m->color.b, 0.0f);
        EXPECT_EQ(m->color.a, 1.0f);
    }
    EXPECT_FALSE(std::filesystem::exists(app.rt.persistentDataPath));
    EXPECT_FALSE(app.program->loadedFrom().has_value());
}

TEST(Program, OptionsAllOffSilenceAndDisableEverything) {
    AppScene app;
    Options& o = app.program->saveData().options;
    o = Options{};
    o.enableAntiAliasing = o.enableShadows = o.enableBGM = o.enableSE = o.fog = false;
    o.Reflect();
    EXPECT_EQ(app.rt.quality().antiAliasing, 0);
    EXPECT_EQ(app.rt.quality().shadows, Engine::ShadowQuality::Disable);
    EXPECT_FALSE(app.rt.activeScene()->renderSettings.fog);
    // The volumes are in decibels: 0 leaves the sound as it is, -80 is practically silent.
    EXPECT_EQ(app.Db("SEVolume"), -80.0f);
    EXPECT_EQ(app.Db("BGMVolume"), -80.0f);
}

TEST(Program, ReflectWithoutAMixerAppliesTheRestAndWithoutAProgramNothing) {
    // An Options object outside the save data: Reflect applies its own values through the global
    // Program, whose stored options stay at their defaults.
    Options off;
    off.enableAntiAliasing = off.fog = false;
    off.Reflect();  // no application object at all: nothing to reach, and no crash
    AppScene app;
    app.program->_audioMixer = nullptr;  // a scene without sound
    off.enableBGM = off.enableSE = false;
    off.Reflect();
    EXPECT_EQ(app.rt.quality().antiAliasing, 0);
    EXPECT_FALSE(app.rt.activeScene()->renderSettings.fog);
    // The 0 comes from the defaults, applied while the mixer was still set; switching the sound
    // off would have made it -80.
    EXPECT_EQ(app.Db("SEVolume"), 0.0f) << "the mixer it was not given is left alone";
}

TEST(Program, PathsAndTheSingleInstanceRule) {
    AppScene app;
    EXPECT_EQ(app.program->saveFilePath(), app.rt.persistentDataPath + "/profile.kestrelsav");
    EXPECT_EQ(app.program->saveFileBackupPath(), app.program->saveFilePath() + ".bak");

    Engine::GameObject& other = app.rt.CreateObject("second");
    EXPECT_THROW(other.AddComponent<Program>(), std::exception);
    EXPECT_EQ(Program::global(), app.program);
    // The refused component does not stay on the object, so a lookup finds no half-made Program.
    EXPECT_EQ(other.GetComponent<Program>(), nullptr);
}

TEST(Program, SavedProfileIsLoadedByTheNextRun) {
    Testing::TempDir keep;
    // The path belongs to the test and not to an AppScene, whose own directory object ends with it
    // between the runs.
    std::string data = keep.str() + "/d";
    {
        // The inner block ends this Program before the next is made; with both alive the second
        // would be refused.
        AppScene app(data);
        app.program->saveData().mileage = 1234.5;
        app.program->saveData().set_bodyColor({0, 0, 1, 1});
        app.program->saveData().options.fog = false;
        EXPECT_TRUE(app.program->Save());
    }
    AppScene next(data);
    EXPECT_EQ(next.program->saveData().mileage, 1234.5);
    EXPECT_FALSE(next.rt.activeScene()->renderSettings.fog) << "the stored options are applied";
    EXPECT_EQ(next.paint[0]->color, (Engine::Color{0, 0, 1, 1}));
    EXPECT_EQ(next.program->loadedFrom(), ProfileSource::ProfileFile);
}

// A failed save is said once on stderr, kept for the screen, and tried again by the next save.
TEST(Program, AFailedSaveIsSaidOnceAndKeptUntilASaveSucceeds) {
    Testing::TempDir keep;
    // A plain file under the directory's name makes saving fail, since no profile can be created
    // below it.
    const std::string blocker = keep.str() + "/d";
    { std::ofstream(blocker) << "a file where the data directory belongs"; }
    AppScene app(blocker);
    // Three states: empty before the first save, then false or true for the latest one.
    EXPECT_FALSE(app.program->lastSaveStored().has_value());

    for (int attempt = 0; attempt < 2; ++attempt) {
        // Captured around Save alone, so output from start-up is not counted.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(app.program->Save());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.program->lastSaveStored(), false);
        EXPECT_NE(app.program->saveFailure().find(blocker), std::string::npos) << app.program->saveFailure();
        if (attempt == 0) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(blocker), std::string::npos) << said;
        } else {
            EXPECT_TRUE(said.empty()) << "the same failure again is not repeated: " << said;
        }
    }
    // With the file out of the way the same Program can save again, and the success also clears
    // the kept message.
    std::filesystem::remove(blocker);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(app.program->Save());
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(app.program->lastSaveStored(), true);
    EXPECT_TRUE(app.program->saveFailure().empty());
}

// Profile files of another build are kept aside by the first save, which says so once.
TEST(Program, UnreadableProfileFilesAreKeptAsideAndTheNoticeKept) {
    Testing::TempDir keep;
    const std::string data = keep.str() + "/d";
    std::filesystem::create_directories(data);
    { std::ofstream(data + "/profile.kestrelsav") << std::string(160, 'x'); }
    AppScene app(data);
    // 160 times the letter x is no profile, so the run starts on the defaults instead of failing.
    EXPECT_EQ(app.program->saveData(), Json::JsonSaveData());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(app.program->Save());
    // By now the first save has put a good profile in place, so this one sets nothing aside: one
    // line, one notice and one kept file in total.
    EXPECT_TRUE(app.program->Save());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("profile.kestrelsav.unreadable-"), std::string::npos) << said;
    ASSERT_EQ(app.program->notices().size(), 1u);
    EXPECT_NE(app.program->notices()[0].find("profile.kestrelsav.unreadable-"), std::string::npos);
    ASSERT_EQ(FindSetAsideProfiles(app.program->saveFilePath()).size(), 1u);
}

}  // namespace
}  // namespace Kestrel
