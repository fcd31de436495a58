// Whole drives: the built-in driver plays every mode from start-up to the result, and the profile
// it leaves behind holds the record and the mileage.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_process.h"
#include "../support/temp_dir.h"

namespace Kestrel::App {
namespace {

using nlohmann::json;

// One parameter set of the suite. A null recordList marks a mode that has no finish, for which the
// test expects an unfinished drive and no record.
struct Drive {
    const char* mode;
    const char* recordList;  // the profile's list for the mode, or null
    const char* extra;       // further arguments
};

// GoogleTest finds this by argument-dependent lookup and prints the mode and arguments with a
// failure; without it the struct would be shown as raw bytes.
void PrintTo(const Drive& d, std::ostream* os) { *os << d.mode << " " << d.extra; }

class AutopilotDrive : public ::testing::TestWithParam<Drive> {};

// Reads the profile through a second run of the executable, so the tests see what reached the disk
// and not just what the drive reported. The exit code is checked with EXPECT because ASSERT needs
// a function that returns void.
json Profile(const Testing::TempDir& dir) {
    Testing::ProcessResult shown = Testing::RunKestrel("profile show --data-dir " + dir.str());
    EXPECT_EQ(shown.code, 0);
    return json::parse(shown.out);
}

TEST_P(AutopilotDrive, FinishesAndLeavesItsRecordAndMileageInTheProfile) {
    const Drive& d = GetParam();
    Testing::TempDir dir;
    // d.extra comes last, so the manual case passes --seed twice, 7 and then 11.
    Testing::ProcessResult r =
        Testing::RunKestrel(std::string("--headless --autopilot ") + d.mode + " --seed 7 --data-dir " + dir.str() + " " + d.extra);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // One newline means that the result is the whole of stdout; a stray log line stops the test
    // here, before the parse.
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    json line = json::parse(r.out);
    for (const char* key : {"mode", "finished", "totalTrip", "totalTime", "record", "mileage", "relocations",
                            "simSeconds", "wallSeconds"})
        EXPECT_TRUE(line.contains(key)) << key;
    EXPECT_EQ(line["mode"], d.mode);
    EXPECT_LE(line["relocations"].get<int>(), 2) << "the driver keeps to the road (a reset gets it past a pile-up)";

    json profile = Profile(dir);
    const double mileage = profile["mileage"];
    // The directory starts empty, so the saved total is this drive's mileage alone and must equal
    // the reported one.
    EXPECT_DOUBLE_EQ(line["mileage"].get<double>(), mileage);
    // Mileage counts whole checkpoint-to-checkpoint stretches; the drive's distance also counts the
    // part past the last checkpoint (checkpoints are less than 80 m apart), which is a little
    // negative while the car's middle is still short of the checkpoint its nose has entered.
    const double trip = line["totalTrip"];
    EXPECT_GT(trip, 0);
    // For a trip of 5010 m the mileage must be above 4930 m and at most 5015 m.
    EXPECT_LE(mileage, trip + 5.0);
    EXPECT_GT(mileage, trip - 80.0);

    if (d.recordList) {
        EXPECT_TRUE(line["finished"].get<bool>());
        ASSERT_TRUE(line["record"].is_number());
        const json& list = profile[d.recordList];
        ASSERT_EQ(list.size(), 1u) << profile.dump();
        // Modes over a fixed distance record a time, the others a distance: run5kmRecords contains
        // "km" and selects time, while arcadeRecords and runFor1MinutesRecords do not and select
        // distance.
        const char* field = std::string(d.recordList).find("km") != std::string::npos ? "time" : "distance";
        // Compared as floats, so digits beyond single precision in either JSON text do not matter.
        EXPECT_FLOAT_EQ(list[0][field].get<float>(), line["record"].get<float>());
        for (const char* other : {"arcadeRecords", "runFor1MinutesRecords", "runFor3MinutesRecords", "runFor5MinutesRecords",
                                  "run5kmRecords", "run10kmRecords", "run30kmRecords"})
            if (std::string(other) != d.recordList) {
                // A drive may add to its own list only.
                EXPECT_TRUE(profile[other].empty()) << other;
            }
    } else {
        // The exit code was still 0 above: running out the time is the normal end of free roaming,
        // unlike a race that is cut short.
        EXPECT_FALSE(line["finished"].get<bool>());
        EXPECT_TRUE(line["record"].is_null());
        EXPECT_GE(line["simSeconds"].get<double>(), 59.9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, AutopilotDrive,
    ::testing::Values(Drive{"FreeRoam", nullptr, "--max-seconds 60"}, Drive{"Arcade", "arcadeRecords", ""},
                      Drive{"RunFor1Minutes", "runFor1MinutesRecords", ""},
                      Drive{"RunFor3Minutes", "runFor3MinutesRecords", ""},
                      Drive{"RunFor5Minutes", "runFor5MinutesRecords", ""}, Drive{"Run5km", "run5kmRecords", ""},
                      Drive{"Run10km", "run10kmRecords", ""}, Drive{"Run30km", "run30kmRecords", ""},
                      Drive{"Run5km", "run5kmRecords", "--manual --seed 11"}),
    [](const ::testing::TestParamInfo<Drive>& drive) {
        // Test names must be unique within the suite and Run5km occurs twice, so the manual drive
        // becomes Run5kmManual.
        return std::string(drive.param.mode) + (std::string(drive.param.extra).find("--manual") != std::string::npos ? "Manual" : "");
    });

TEST(AutopilotRuns, BriskEnoughForFiveKilometresInFourMinutesAndMileageAddsUp) {
    Testing::TempDir dir;
    Testing::ProcessResult first = Testing::RunKestrel("--headless --autopilot Run5km --seed 3 --data-dir " + dir.str());
    ASSERT_EQ(first.code, 0) << first.err;
    json a = json::parse(first.out);
    // 5000 m in 240 s is an average of about 75 km/h.
    EXPECT_LT(a["totalTime"].get<double>(), 240.0);
    EXPECT_GE(a["totalTrip"].get<double>(), 5000.0);

    // The same data directory is used again, so this drive starts from the first one's mileage and
    // must leave its record in place.
    Testing::ProcessResult second = Testing::RunKestrel("--headless --autopilot RunFor1Minutes --seed 4 --data-dir " + dir.str());
    ASSERT_EQ(second.code, 0) << second.err;
    json b = json::parse(second.out);
    json profile = Profile(dir);
    EXPECT_EQ(profile["run5kmRecords"].size(), 1u);
    EXPECT_EQ(profile["runFor1MinutesRecords"].size(), 1u);
    // The reported mileage is the running total of the profile, so the second drive's share is the
    // difference, held to the same bounds as a single drive's.
    const double added = b["mileage"].get<double>() - a["mileage"].get<double>();
    EXPECT_LE(added, b["totalTrip"].get<double>() + 5.0);
    EXPECT_GT(added, b["totalTrip"].get<double>() - 80.0);
}

TEST(AutopilotRuns, AnUnfinishedDriveExitsWithOneAndStillSavesItsMileage) {
    Testing::TempDir dir;
    // Covering 30 km in 40 s would take 750 m/s, so the time limit is sure to end this drive
    // first.
    Testing::ProcessResult r = Testing::RunKestrel("--headless --autopilot Run30km --max-seconds 40 --data-dir " + dir.str());
    EXPECT_EQ(r.code, 1);
    json line = json::parse(r.out);
    EXPECT_FALSE(line["finished"].get<bool>());
    EXPECT_TRUE(line["record"].is_null());
    json profile = Profile(dir);
    EXPECT_TRUE(profile["run30kmRecords"].empty());
    EXPECT_GT(profile["mileage"].get<double>(), 100.0) << "quitting during a drive saves";
}

TEST(AutopilotRuns, ReportsProgressOnStderrAndKeepsStdoutToTheResult) {
    Testing::TempDir dir;
    Testing::ProcessResult r = Testing::RunKestrel("--headless --autopilot FreeRoam --max-seconds 30 --report-every 10 --data-dir " + dir.str());
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    const json result = json::parse(r.out);
    std::istringstream lines(r.err);
    std::vector<json> reports;
    for (std::string l; std::getline(lines, l);) reports.push_back(json::parse(l));
    // 30 s with a report every 10 s gives three, the last at the very end of the drive.
    ASSERT_EQ(reports.size(), 3u) << r.err;
    double mileage = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The tolerance leaves room for a report that falls on the frame next to the exact
        // multiple of 10 s.
        EXPECT_NEAR(reports[i]["simSeconds"].get<double>(), 10.0 * static_cast<double>(i + 1), 0.02);
        EXPECT_GE(reports[i]["mileage"].get<double>(), mileage);
        mileage = reports[i]["mileage"];
        EXPECT_LE(reports[i]["wrecks"].get<int>(), reports[i]["traffic"].get<int>());
        EXPECT_LE(reports[i]["traffic"].get<int>(), 40);
    }
    EXPECT_GT(reports.back()["traffic"].get<int>(), 0) << "the road has traffic by 30 s";
    // The last report and the result describe the same moment, so their totals must agree exactly.
    EXPECT_DOUBLE_EQ(reports.back()["mileage"].get<double>(), result["mileage"].get<double>());
    EXPECT_EQ(reports.back()["relocations"], result["relocations"]);
}

}  // namespace
}  // namespace Kestrel::App
