/*
 * Plays whole drives through the game's scenes, from boot over the title to the finish, and checks
 * the rules of the modes: targets, time limits, what is recorded and when the profile is written.
 * A Session boots the content and starts a mode; a test then usually runs frames until the state
 * is On, fixes the distance with SetDistance and steps to the frame where something must change.
 * Results are read from the live GameManager or, through Stored, from the file on disk.
 */
#include "core/game_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "content/layers.h"
#include "content/scenes.h"
#include "controls/car_tilt_controller.h"
#include "controls/input_state_shadow.h"
#include "core/program.h"
#include "core/scene_loader.h"
#include "core/title_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/audio_listener.h"
#include "platform/runtime/runtime.h"
#include "presentation/background_music.h"
#include "profile/profile_file.h"
#include "routing/player.h"
#include "platform/ui/text.h"
#include "ui/main_game_ui.h"
#include "vehicle/automatic_transmission.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"
#include "../support/temp_dir.h"

namespace Kestrel {
namespace {

using Engine::Runtime;
using Engine::Scene;

// Frames of an eighth of a second add up exactly, so the comparisons at equality can be seen.
constexpr float kExactFrame = 0.125f;

// The game's own scenes as the content registers them, the start-up scene loaded as the game
// boots, and the drive started from the title the way the menus start it. A case overrides only
// what it needs: the data directory, the automatic-transmission option, the distance.
struct Session {
    // Declared before the runtime and so destroyed after it: the directory object outlives
    // whatever may still write there.
    Testing::TempDir dir;
    Runtime rt;

    // The order matters: the data path is set before Boot, and the option is written before
    // StartGame, so that the drive begins with it. The checks are EXPECT because gtest's fatal
    // ASSERT macros return from the function and cannot be used in a constructor.
    explicit Session(GameMode mode, bool enableAT = true) {
        rt.printErrors = true;
        rt.persistentDataPath = dir.str();
        Content::Boot(rt);
        Program::global()->saveData().options.enableAT = enableAT;
        EXPECT_TRUE(rt.RunUntil([&] { return rt.FindObjectOfType<TitleManager>() != nullptr; }, 60));
        rt.FindObjectOfType<TitleManager>()->StartGame(mode);
        EXPECT_TRUE(rt.RunUntil([&] { return gm() != nullptr; }, 60));
        // Taken once the GameManager has appeared, so the time spent on loading scenes is not part
        // of the four seconds measured later.
        startTime = rt.time().time;
    }
    // Looked up on each call and not kept, since a retry replaces the object. The result is null
    // until a drive's scene is there, and the accessors below dereference it, so they need a
    // loaded drive.
    GameManager* gm() const { return rt.FindObjectOfType<GameManager>(); }
    Player& player() const { return *gm()->player; }
    Corvid::Vehicle::CarController& car() const { return *gm()->carInterface; }
    Engine::Rigidbody& body() const { return *gm()->carBody; }
    MainGameUI& ui() const { return *gm()->ui; }
    // Runs through the rolling start and the count-down; false means that the limit was used up
    // first. Tests that compare times for equality pass kExactFrame, since sums of 1/60 are
    // rounded.
    bool RunUntilOn(float dt = 1.0f / 60.0f) {
        return rt.RunUntil([&] { return gm()->state() == GameState::On; }, 2000, dt);
    }
    // The drive's distance as the case sets it. The player's own measuring (the checkpoints
    // passed and the progress past the last one) stops, so that the car rolling on along the
    // road adds nothing to it.
    void SetDistance(float metres) {
        player().set_enabled(false);
        player().set_totalDistance(metres);
    }
    // Reads the file back instead of asking the Program, so a test sees what was really written. A
    // failed load is reported and gives empty data, on which a caller's size check then stops the
    // test before it reads a record.
    Json::JsonSaveData Stored() const {
        std::string path = dir.str() + "/profile.kestrelsav";
        auto loaded = LoadProfileFile(path, path + ".bak");
        EXPECT_TRUE(loaded.has_value());
        return loaded ? loaded->data : Json::JsonSaveData();
    }
    bool SaveFileExists() const { return std::filesystem::exists(dir.path() / "profile.kestrelsav"); }
    double startTime = 0;
};

TEST(GameManager, RollingStartAndCountDownTakeFourSecondsOfGameTimeBeforeThePlayerDrives) {
    Session s(GameMode::Run5km);
    GameManager& gm = *s.gm();
    // The components are there from the start but switched off; the same references show the
    // change once the state is On.
    auto& tilt = *s.rt.FindObjectOfType<CarTiltController>();
    auto& shadow = *s.rt.FindObjectOfType<InputStateShadow>();
    auto& at = *s.rt.FindObjectOfType<AutomaticTransmission>();
    Engine::Rigidbody& body = s.body();

    EXPECT_EQ(gm.state(), GameState::NotStarted);
    EXPECT_EQ(gm.targetTrip(), 5000.0f);
    EXPECT_EQ(gm.targetTime(), 0.0f);
    EXPECT_FALSE(tilt.enabled());
    EXPECT_FALSE(at.enabled());
    EXPECT_FALSE(shadow.show);
    EXPECT_FALSE(s.player().measuringDistance());
    EXPECT_EQ(s.car().shiftTarget(), 2);
    EXPECT_FLOAT_EQ(s.car().gasRateTarget(), 0.3f);
    // The car starts in motion, at 10 m/s along its own forward axis; the length of the difference
    // catches a wrong direction as well as a wrong speed.
    EXPECT_NEAR((body.velocity() - body.transform().forward() * 10.0f).Length(), 0.0f, 0.5f);
    EXPECT_EQ(BackgroundMusic::global()->currentTrack(), BackgroundMusic::Track::MainGame);

    ASSERT_TRUE(s.RunUntilOn());
    // 0.5 s and 3.5 s make 4 s of game time, or 240 frames of 1/60 s.
    EXPECT_NEAR(s.rt.time().time - s.startTime, 0.5 + 3.5, 1e-4);
    EXPECT_TRUE(s.ui().canPause);
    EXPECT_TRUE(tilt.enabled());
    EXPECT_TRUE(at.enabled());
    EXPECT_TRUE(shadow.show);
    EXPECT_TRUE(s.player().measuringDistance());
    EXPECT_EQ(s.car().gasRateTarget(), 0.0f);
    EXPECT_GT(body.velocity().Length(), 10.0f) << "the car rolled on under 30 % gas";
    EXPECT_TRUE(s.rt.errors().empty());
}

TEST(GameManager, WithTheAutomaticTransmissionOptionOffTheCarStaysInItsGear) {
    // Full gas for five seconds from the rolling start: far past the revs where the automatic
    // transmission, when the option has it on, shifts up out of second gear.
    for (bool enableAT : {false, true}) {
        // A fresh Session for each setting, so both drives begin in the same gear and differ in
        // the option alone.
        Session s(GameMode::FreeRoam, enableAT);
        ASSERT_TRUE(s.RunUntilOn());
        EXPECT_EQ(s.gm()->AT->enabled(), enableAT);
        EXPECT_EQ(s.gm()->targetTrip(), 0.0f);
        EXPECT_EQ(s.gm()->targetTime(), 0.0f);
        auto& drivetrain = *s.body().GetComponent<Corvid::Vehicle::Drivetrain>();
        ASSERT_EQ(drivetrain.gear(), 2) << "the rolling start's gear";
        // One press is enough, as no release follows during the 300 frames.
        s.gm()->controller->OnGasDown();
        float topRpm = 0;
        for (int frame = 0; frame < 300; ++frame) {
            s.rt.Frame(1.0f / 60.0f);
            topRpm = std::max(topRpm, drivetrain.rpm());
            if (!enableAT) {
                // Checked in each frame, because a shift up and back down again would not show at
                // the end.
                ASSERT_EQ(drivetrain.gear(), 2) << "frame " << frame;
            }
        }
        if (enableAT) {
            EXPECT_GT(drivetrain.gear(), 2) << "the same drive with the option on shifts up";
        } else {
            // Staying in second would prove little if the engine had never revved high enough to
            // shift.
            EXPECT_GT(topRpm, 0.9f * drivetrain.maxRpm) << "held in second to the revs where it would shift";
        }
    }
}

TEST(GameManager, ArcadeTargetsMoveOnePerFrameWithFiftySecondsEach) {
    Session s(GameMode::Arcade);
    GameManager& gm = *s.gm();
    EXPECT_FLOAT_EQ(gm.targetTrip(), 1500.0f);
    EXPECT_FLOAT_EQ(gm.targetTime(), 50.0f);
    ASSERT_TRUE(s.RunUntilOn());

    s.SetDistance(100000.0f);  // far past several targets at once
    // Pairs of target distance and time limit, one for each frame. At 100000 m these targets are
    // all passed already, yet a frame moves on by one only and adds 50 s: 50 becomes 100, then
    // 150, 200 and 250.
    const float expected[][2] = {{3535.26f, 100}, {6120.0f, 150}, {9263.5f, 200}, {12973.0f, 250}};
    for (int i = 0; i < 4; ++i) {
        s.rt.Frame(1.0f / 60.0f);
        // The target of 1500 m was in place from the start, so the first frame here brings number
        // 2.
        EXPECT_NEAR(gm.targetTrip(), expected[i][0], 0.1f) << "target " << i + 2;
        EXPECT_EQ(gm.targetTime(), expected[i][1]);
        EXPECT_TRUE(s.ui().timeExtended->gameObject().activeSelf()) << "the HUD shows the extension";
    }
}

TEST(GameManager, ArcadeReachesTargetsAtEqualityAndEndsOnlyWhenTheLimitIsStrictlyPassed) {
    Session s(GameMode::Arcade);
    GameManager& gm = *s.gm();
    ASSERT_TRUE(s.RunUntilOn(kExactFrame));
    s.SetDistance(1499.0f);
    // 320 frames of 0.125 s. Stopping at 40 s stays below the first limit of 50 s, so the drive
    // cannot run out of time before the target is tried.
    ASSERT_TRUE(s.rt.RunUntil([&] { return gm.totalTime() >= 40.0f; }, 1000, kExactFrame));
    EXPECT_EQ(gm.totalTime(), 40.0f);
    EXPECT_FLOAT_EQ(gm.targetTrip(), 1500.0f);

    s.SetDistance(1500.0f);  // exactly on the target
    s.rt.Frame(kExactFrame);
    EXPECT_NEAR(gm.targetTrip(), 3535.26f, 0.01f);
    EXPECT_EQ(gm.targetTime(), 100.0f);
    EXPECT_TRUE(s.ui().timeExtended->gameObject().activeSelf()) << "the HUD shows the extension";

    ASSERT_TRUE(s.rt.RunUntil([&] { return gm.totalTime() >= 100.0f; }, 1000, kExactFrame));
    EXPECT_EQ(gm.totalTime(), 100.0f);
    EXPECT_EQ(gm.state(), GameState::On) << "at the limit exactly the drive goes on";
    // This step gives 100.125 s, the first value above the limit.
    s.rt.Frame(kExactFrame);
    EXPECT_EQ(gm.state(), GameState::Finished);
    EXPECT_TRUE(s.ui().finish->activeSelf()) << "the HUD shows the finish";

    Json::JsonSaveData stored = s.Stored();
    ASSERT_EQ(stored.arcadeRecords.size(), 1u);
    // The car kept rolling for another 60 s after the target, so an unchanged 1500 also shows that
    // SetDistance holds the distance still.
    EXPECT_EQ(stored.arcadeRecords[0].distance, 1500.0f);
}

TEST(GameManager, DistanceModeFinishesInTheFrameTheGoalIsReachedAndRecordsTheTime) {
    Session s(GameMode::Run5km);
    GameManager& gm = *s.gm();
    ASSERT_TRUE(s.RunUntilOn(kExactFrame));
    // A tenth of a metre short: ten seconds of frames must not end the drive, so the goal is not
    // met by rounding up.
    s.SetDistance(4999.9f);
    s.rt.RunFrames(80, kExactFrame);
    EXPECT_EQ(gm.state(), GameState::On);
    s.SetDistance(5000.0f);
    s.rt.Frame(kExactFrame);
    EXPECT_EQ(gm.state(), GameState::Finished);
    float finishTime = gm.totalTime();
    // 80 frames before the goal and the one that reaches it make 81 * 0.125 = 10.125 s. The
    // finishing frame counts, and the clock stood at 0 when the state became On.
    EXPECT_EQ(finishTime, 81 * kExactFrame);

    // The finish takes the car out of the player's hands: tilt control off, gas released, brake at
    // its full rate.
    EXPECT_FALSE(s.rt.FindObjectOfType<CarTiltController>()->enabled());
    EXPECT_EQ(s.car().gasRateTarget(), 0.0f);
    EXPECT_EQ(s.car().brakeRateTarget(), 1.0f);
    EXPECT_EQ(s.car().shiftTarget(), 0);
    EXPECT_TRUE(s.player().measuringDistance()) << "checkpoints still count while the car comes to rest";
    EXPECT_EQ(BackgroundMusic::global()->currentTrack(), BackgroundMusic::Track::None);

    s.rt.RunFrames(4, kExactFrame);  // 0.5 s later the result music starts
    EXPECT_EQ(BackgroundMusic::global()->currentTrack(), BackgroundMusic::Track::Result);
    s.rt.RunFrames(10, kExactFrame);
    EXPECT_EQ(gm.totalTime(), finishTime) << "time stops at the finish";

    Json::JsonSaveData stored = s.Stored();
    ASSERT_EQ(stored.run5kmRecords.size(), 1u);
    // Compared for equality with the live clock, so the time must pass through the file without
    // loss.
    EXPECT_EQ(stored.run5kmRecords[0].time, finishTime);
}

TEST(GameManager, TimedModeFinishesOnceSixtySecondsAreStrictlyPassedAndRecordsTheDistance) {
    Session s(GameMode::RunFor1Minutes);
    GameManager& gm = *s.gm();
    EXPECT_EQ(gm.targetTime(), 60.0f);
    ASSERT_TRUE(s.RunUntilOn(kExactFrame));
    s.SetDistance(2345.5f);
    ASSERT_TRUE(s.rt.RunUntil([&] { return gm.totalTime() >= 60.0f; }, 1000, kExactFrame));
    // 480 frames make exactly 60 s: no time is left, but the limit is not yet passed. The next
    // frame gives 60.125 s and ends the drive.
    EXPECT_EQ(gm.state(), GameState::On);
    EXPECT_EQ(gm.timeLeft(), 0.0f);
    s.rt.Frame(kExactFrame);
    EXPECT_EQ(gm.state(), GameState::Finished);
    ASSERT_EQ(s.Stored().runFor1MinutesRecords.size(), 1u);
    EXPECT_EQ(s.Stored().runFor1MinutesRecords[0].distance, 2345.5f);
}

TEST(GameManager, PausedTimeDoesNotCount) {
    Session s(GameMode::RunFor3Minutes);
    GameManager& gm = *s.gm();
    ASSERT_TRUE(s.RunUntilOn());
    s.rt.RunFrames(30);
    float before = gm.totalTime();
    // Frames go on at time scale 0, so the total has to follow scaled time and not the number of
    // frames.
    s.rt.time().timeScale = 0;  // the HUD's pause
    s.rt.RunFrames(300);
    EXPECT_EQ(gm.totalTime(), before);
    s.rt.time().timeScale = 1;
    s.rt.RunFrames(1);
    EXPECT_GT(gm.totalTime(), before);
}

TEST(GameManager, FreeRoamNeverEndsAndLeavingSavesTheMileageWithoutARecord) {
    Session s(GameMode::FreeRoam);
    GameManager& gm = *s.gm();
    ASSERT_TRUE(s.RunUntilOn(0.25f));
    s.SetDistance(1e6f);
    // 1300 frames of 0.25 s are 325 s. Both targets are 0 in this mode, which has to mean no
    // target, not one that is reached at once.
    s.rt.RunFrames(1300, 0.25f);  // over five minutes
    EXPECT_EQ(gm.state(), GameState::On);
    EXPECT_GT(gm.totalTime(), 320.0f);

    Program::global()->saveData().mileage = 4321.0;  // what the checkpoints would have added
    gm.BackToTitle();
    // Read before another frame runs, so the save has to happen inside BackToTitle and not during
    // the scene change.
    Json::JsonSaveData stored = s.Stored();
    EXPECT_EQ(stored.mileage, 4321.0);
    EXPECT_TRUE(stored.arcadeRecords.empty() && stored.run5kmRecords.empty() && stored.runFor1MinutesRecords.empty());
    EXPECT_TRUE(s.rt.RunUntil([&] { return s.rt.FindObjectOfType<TitleManager>() != nullptr; }, 30));
}

TEST(GameManager, BackgroundingSavesOnceAndComingBackDoesNot) {
    Session s(GameMode::Run10km);
    ASSERT_TRUE(s.RunUntilOn());
    EXPECT_FALSE(s.SaveFileExists());
    s.rt.NotifyPause(true);
    EXPECT_TRUE(s.SaveFileExists());
    // Removing the file makes a further write visible: if coming back saved as well, the file
    // would be there again.
    std::filesystem::remove(s.dir.path() / "profile.kestrelsav");
    s.rt.NotifyPause(false);
    EXPECT_FALSE(s.SaveFileExists());
    s.rt.NotifyQuit();
    EXPECT_TRUE(s.SaveFileExists());
}

TEST(GameManager, RetryKeepsTheModeAndStartsTheTargetsAfresh) {
    Session s(GameMode::Arcade);
    ASSERT_TRUE(s.RunUntilOn());
    s.SetDistance(2000.0f);
    s.rt.Frame(1.0f / 60.0f);
    // 2000 m is past 1500 but short of 3535.26, so one target is passed and the limit is 100,
    // which a fresh start can be told from.
    EXPECT_EQ(s.gm()->targetTime(), 100.0f);
    // A Ref can tell when its object is gone. Until the scenes are switched gm() still finds the
    // old manager, so the wait below needs both conditions.
    Engine::Ref<GameManager> old(s.gm());

    old->Retry();
    EXPECT_TRUE(s.SaveFileExists());
    ASSERT_TRUE(s.rt.RunUntil([&] { return !old.IsAlive() && s.gm() != nullptr; }, 30));
    // The mode is static and outlives the manager, while the targets and the state are those of
    // the new one.
    EXPECT_EQ(GameManager::gameMode(), GameMode::Arcade);
    EXPECT_FLOAT_EQ(s.gm()->targetTrip(), 1500.0f);
    EXPECT_EQ(s.gm()->targetTime(), 50.0f);
    EXPECT_EQ(s.gm()->state(), GameState::NotStarted);
}

}  // namespace
}  // namespace Kestrel
