/*
 * Checks the scripted test track from both ends. RunTestTrack gets a script file and is judged by
 * its exit code, its CSV rows and its error text. TestTrackRun is stepped by hand while speed,
 * position, yaw and body motion are read from it. The driving tests set their options before
 * constructing the run, hand over an input row in the script's column order (t, steer, gas, brake,
 * handbrake) and step until a simulated time or a condition is met. The expected values are mostly
 * bands, so tuning the car within them keeps the tests green.
 */
#include "content/test_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"

namespace Kestrel::Content {
namespace {

namespace fs = std::filesystem;

// The temporary stream is destroyed at the end of its statement, so the text is on disk before the
// path is returned. A file of the same name is overwritten, which lets the tests run again in the
// same build directory.
std::string WriteScript(const std::string& name, const std::string& text) {
    fs::path dir = fs::path(KESTREL_BINARY_DIR) / "test_track_scripts";
    fs::create_directories(dir);
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
}

TEST(TestTrack, BadScriptsGetOneLineAndExitCodeTwo) {
    const struct { const char* name; const char* text; const char* mentions; } cases[] = {
        {"header.csv", "time,steer,gas,brake,handbrake\n0,0,1,0,0\n", "header"},
        {"number.csv", "t,steer,gas,brake,handbrake\n0,0,1,0,0\n1,0,full,0,0\n", "line 3"},
        {"order.csv", "t,steer,gas,brake,handbrake\n0,0,1,0,0\n2,0,1,0,0\n1,0,1,0,0\n", "ascend"},
        {"equal.csv", "t,steer,gas,brake,handbrake\n0,0,1,0,0\n0,0,1,0,0\n", "ascend"},
        {"columns.csv", "t,steer,gas,brake,handbrake\n0,0,1,0\n", "columns"},
        {"empty.csv", "", "empty"},
        {"no_rows.csv", "t,steer,gas,brake,handbrake\n", "no rows"},
        {"nan.csv", "t,steer,gas,brake,handbrake\n0,nan,1,0,0\n", "steer"},
        {"day.csv", "t,steer,gas,brake,handbrake\n0,0,1,0,0\n86400.5,0,0,1,0\n", "a day"},
        {"junk.csv", "t,steer,gas,brake,handbrake\n0,0,1\x1b[2J,0,0\n", "\\x1b"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunTestTrack(WriteScript(c.name, c.text), std::nullopt, false, out, err), 2) << c.name;
        const std::string e = err.str();
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_NE(e.find(c.mentions), std::string::npos) << e;
        // In order.csv two good rows come before the bad one, so an empty output also shows that
        // nothing is printed before the script is refused.
        EXPECT_TRUE(out.str().empty()) << c.name;
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunTestTrack("/nonexistent/script.csv", std::nullopt, false, out, err), 2);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos);
    std::ostringstream out2, err2;
    // The script has the right header and a full row here, so it is the negative second argument
    // that gets refused.
    EXPECT_EQ(RunTestTrack(WriteScript("ok.csv", "t,steer,gas,brake,handbrake\n0,0,0,0,0\n"), -5.0f, false, out2, err2), 2);
}

TEST(TestTrack, PrintsARowEveryTenthOfASecondUntilTheLastRowsTime) {
    std::ostringstream out, err;
    // The text also covers what the reader must tolerate: CRLF line ends, a blank line, spaces
    // around a cell, and a row at 1.25 s that falls between two printed tenths.
    const std::string path = WriteScript("short.csv", "t,steer,gas,brake,handbrake\r\n0,0,0.5,0,0\r\n\r\n1.25, 0.1 ,1,0,0\r\n2,0,1,0,0\r\n");
    ASSERT_EQ(RunTestTrack(path, std::nullopt, true, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "t,speed_kmh,gear,rpm,x,y,z,yaw_deg");
    int rows = 0;
    double lastT = -1;
    while (std::getline(lines, line)) {
        ++rows;
        lastT = std::stod(line.substr(0, line.find(',')));
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 7) << line;
    }
    EXPECT_EQ(rows, 21);  // 0.0 .. 2.0
    EXPECT_DOUBLE_EQ(lastT, 2.0);
}

// ---- the car on the track, in simulated time

float SpeedReachedAfter(TestTrackRun& run, double seconds) {
    while (run.time() < seconds - 1e-9) run.Step();
    // The margin of 1e-9 in the loop stops rounding in the summed time from adding a step when the
    // time lands just below the target.
    return run.speedKmh();
}

// Returns the run's own clock, not the time since the call. If the speed is never reached the
// result is about `limit`, so a caller's upper bound must lie below its limit for a timeout to
// fail the test.
double SecondsTo(TestTrackRun& run, float kmh, double limit) {
    while (run.speedKmh() < kmh && run.time() < limit) run.Step();
    return run.time();
}

TEST(PlayerCarOnTheTrack, StandsStillAtRestWithoutCreepOrJitter) {
    TestTrackRun run;
    const Engine::Vec3 start = run.car().transform().position();
    float fastest = 0;
    while (run.time() < 10.0) {
        run.Step();
        // The peak over the whole ten seconds catches a jitter that happens to end where it began,
        // which the distance check would miss.
        fastest = std::max(fastest, run.body().velocity().Length());
    }
    EXPECT_LT(Engine::Distance(run.car().transform().position(), start), 0.005f);
    EXPECT_LT(fastest, 0.005f);
    EXPECT_LT(run.body().angularVelocity().Length(), 1e-3f);
}

TEST(PlayerCarOnTheTrack, DroppedFromAMetreSettlesWithinASecond) {
    TestTrackOptions options;
    // Without settling, the fall takes place in the steps counted below. The other run keeps the
    // default options and gives the rest height as soon as it is built.
    options.settleSeconds = 0;
    options.dropHeight = 1.0f;
    TestTrackRun dropped(options);
    TestTrackRun resting;
    const float restHeight = resting.car().transform().position().y;
    while (dropped.time() < 1.0) dropped.Step();
    EXPECT_NEAR(dropped.car().transform().position().y, restHeight, 0.01f);
    EXPECT_LT(dropped.body().velocity().Length(), 0.1f);
    EXPECT_LT(std::fabs(dropped.yawDegrees()), 0.1f);
}

TEST(PlayerCarOnTheTrack, RollingStartReachesHundredInTwoToFourSeconds) {
    TestTrackOptions options;
    options.startKmh = 36.0f;
    TestTrackRun run(options);
    EXPECT_EQ(run.drivetrain().gear(), 2);
    EXPECT_NEAR(run.speedKmh(), 36.0f, 1e-3f);
    run.Input({0, 0, 1, 0, 0});
    // 36 km/h is 10 m/s and 100 km/h is 27.8 m/s, so 2 to 4 s means an average of about 8.9 down
    // to 4.4 m/s².
    const double t = SecondsTo(run, 100, 10);
    EXPECT_GE(t, 2.0);
    EXPECT_LE(t, 4.0);
}

TEST(PlayerCarOnTheTrack, FromRestReachesHundredWithinTenSeconds) {
    TestTrackRun run;
    EXPECT_EQ(run.drivetrain().gear(), 1);
    run.Input({0, 0, 1, 0, 0});
    EXPECT_LE(SecondsTo(run, 100, 20), 10.0);
    EXPECT_LT(std::fabs(run.car().transform().position().x), 0.5f);  // straight on
}

TEST(PlayerCarOnTheTrack, TopSpeedOnALongStraightIsThreeToFourHundredKmh) {
    TestTrackRun run;
    run.Input({0, 0, 1, 0, 0});
    const float top = SpeedReachedAfter(run, 60);
    EXPECT_GE(top, 300.0f);
    EXPECT_LE(top, 420.0f);
}

TEST(PlayerCarOnTheTrack, FullBrakeFromHundredStopsInTwentyToFortyFiveMetres) {
    TestTrackOptions options;
    options.startKmh = 100.0f;
    TestTrackRun run(options);
    const Engine::Vec3 start = run.car().transform().position();
    run.Input({0, 0, 0, 1, 0});
    while (run.speedKmh() > 0.5f && run.time() < 10) run.Step();
    // From 27.8 m/s, stopping in 20 to 45 m means an average deceleration of about 19 down to 8.6
    // m/s². A car that hardly brakes leaves the loop at 10 s, far beyond 45 m.
    const float distance = Engine::Distance(run.car().transform().position(), start);
    EXPECT_GE(distance, 20.0f);
    EXPECT_LE(distance, 45.0f);
    EXPECT_LT(std::fabs(run.yawDegrees()), 2.0f);  // straight, no spin
}

TEST(PlayerCarOnTheTrack, SteeringStepAtHundredFiftyTurnsSteadilyWithoutASpin) {
    TestTrackOptions options;
    options.startKmh = 150.0f;
    TestTrackRun run(options);
    run.Input({0, 0, 0.5f, 0, 0});
    while (run.time() < 1.0) run.Step();
    run.Input({1, 0.2f, 0.5f, 0, 0});
    float previousYaw = run.yawDegrees();
    double turned = 0;
    float worstSlip = 0;
    while (run.time() < 6.0) {
        run.Step();
        const float yaw = run.yawDegrees();
        // Adding up the small signed differences keeps the total continuous where the heading
        // wraps round: from 359 to 1 counts as 2, not as -358.
        turned += Engine::DeltaAngle(previousYaw, yaw);
        previousYaw = yaw;
        // Side-slip: the angle between heading and travel.
        const Engine::Vec3 v = run.body().velocity();
        // The vertical speed is dropped so that movement on the springs does not count as slip.
        worstSlip = std::max(worstSlip, Engine::Angle(run.car().transform().forward(), {v.x, 0, v.z}));
        if (run.time() > 3.0) {
            // Past the turn-in the yaw rate stays within a band: no spin, no wobble.
            const float rate = std::fabs(run.body().angularVelocity().y);
            EXPECT_GT(rate, 0.15f) << run.time();
            EXPECT_LT(rate, 0.7f) << run.time();
        }
    }
    EXPECT_GT(turned, 45.0);   // to the right
    EXPECT_LT(turned, 180.0);
    EXPECT_LT(worstSlip, 10.0f);
    EXPECT_GT(run.speedKmh(), 100.0f);
}

}  // namespace
}  // namespace Kestrel::Content

namespace Kestrel::Content {
namespace {

// At 110 m/s a step moves the car 2.2 m: it must still be stopped by a rail or a wall head on.
TEST(PlayerCarOnTheTrack, HitsRailsAndWallsHeadOnAt110MetresPerSecondWithoutPassingThrough) {
    // `y` is the height of the box's centre, half its height, so both barriers stand on y = 0.
    struct Barrier {
        const char* name;
        Engine::Vec3 size;
        float y;
    };
    for (Barrier b : {Barrier{"rail", {20, 1.0f, 0.5f}, 0.5f}, Barrier{"wall", {20, 3.0f, 2.0f}, 1.5f}}) {
        TestTrackOptions options;
        options.startKmh = 396.0f;
        TestTrackRun run(options);
        // At 110 m/s the car needs about 0.55 s for these 60 m. The 150 steps below last 3 s at
        // 0.02 s each, enough for 330 m if nothing stood in the way.
        const float barrierZ = run.car().transform().position().z + 60.0f;
        Engine::Runtime& rt = run.runtime();
        rt.Build([&] {
            Engine::GameObject& o = rt.CreateObject(b.name);
            o.layer = kRoadRailLayer;
            o.transform().set_position({0, b.y, barrierZ});
            o.AddComponent<Engine::BoxCollider>().set_size(b.size);
        });
        run.Input({0, 0, 1, 0, 0});
        float furthest = -1e9f;
        for (int i = 0; i < 150; ++i) {
            run.Step();
            // The maximum is kept because a car that went through and then came back would look
            // stopped by its final position.
            furthest = std::max(furthest, run.car().transform().position().z);
        }
        // The limit is the barrier's near face: 59.75 m from the start for the rail, 59 m for the
        // wall.
        EXPECT_LT(furthest, barrierZ - b.size.z / 2) << b.name;
        EXPECT_LT(run.speedKmh(), 200.0f) << b.name << ": the car was stopped, not let through";
    }
}

}  // namespace
}  // namespace Kestrel::Content
