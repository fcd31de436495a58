/*
 * Checks the command line at two levels. The CommandLine tests call the parser and the help text
 * in-process with tables of accepted and refused arguments, while the Executable tests start the
 * built program and look at its exit code, stdout, stderr and the files it leaves. Both hold to
 * one convention: a refused command line yields a single line of error text, which the program
 * turns into exit code 2 with nothing on stdout. The tests that start the program with valid
 * arguments each use their own temporary data directory, so none depends on another's profile.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "../support/run_process.h"
#include "../support/temp_dir.h"

namespace Kestrel::App {
namespace {

// The table checks only which command each form selects; the values of some options are checked
// after it.
TEST(CommandLine, AcceptsTheDocumentedForms) {
    struct Case {
        std::vector<std::string> args;
        CommandLine::Command command;
    };
    // What the options mean together decides the command, not their order: --headless alone is
    // Headless, but with --autopilot before or after it the command is Autopilot.
    const Case cases[] = {
        {{}, CommandLine::Command::Play},
        {{"--headless"}, CommandLine::Command::Headless},
        {{"--headless", "--frames", "10", "--seed", "7", "--data-dir", "/tmp/x/"}, CommandLine::Command::Headless},
        {{"--headless", "--test-track", "s.csv", "--start-kmh", "150", "--manual"}, CommandLine::Command::TestTrack},
        {{"--help"}, CommandLine::Command::Help},
        {{"--version"}, CommandLine::Command::Version},
        {{"profile", "show"}, CommandLine::Command::ProfileShow},
        {{"profile", "show", "--data-dir", "/d"}, CommandLine::Command::ProfileShow},
        {{"profile", "set", "hideEnv", "true", "--data-dir", "/d"}, CommandLine::Command::ProfileSet},
        {{"--headless", "--autopilot", "Run5km", "--max-seconds", "600", "--seed", "2"}, CommandLine::Command::Autopilot},
        {{"--autopilot", "FreeRoam", "--headless", "--manual"}, CommandLine::Command::Autopilot},
        {{"--autopilot", "Run5km"}, CommandLine::Command::Autopilot},
        {{"--mode", "Run10km", "--screenshot", "a.png", "--at", "12.5"}, CommandLine::Command::Play},
        {{"--headless", "--screenshot", "a.png", "--at", "0"}, CommandLine::Command::Headless},
        {{"--headless", "--mode", "Run5km", "--input-script", "s.txt"}, CommandLine::Command::Headless},
        {{"--headless", "--autopilot", "Run5km", "--input-script", "s.txt"}, CommandLine::Command::Autopilot},
        {{"--headless", "--autopilot", "FreeRoam", "--max-seconds", "360000", "--report-every", "1800"}, CommandLine::Command::Autopilot},
    };
    for (const Case& c : cases) {
        // A fresh CommandLine for each case, so nothing carries over from the one before.
        CommandLine cl;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(c.args, cl, error)) << error;
        EXPECT_EQ(cl.command, c.command);
    }
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--headless", "--frames", "10", "--seed", "7", "--data-dir", "/tmp/x/"}, cl, error));
    EXPECT_EQ(cl.frames, 10);
    EXPECT_EQ(cl.seed, 7u);
    EXPECT_EQ(cl.dataDir, "/tmp/x") << "the profile path supplies its own separator";
    // cl held 10 frames from the parse before, so a parse that left the field alone would fail the
    // next check.
    ASSERT_TRUE(ParseCommandLine({"--headless", "--frames", "0"}, cl, error)) << "boots and quits at once";
    EXPECT_EQ(cl.frames, 0);
}

TEST(CommandLine, JunkInAValueIsShownEscapedOnTheOneLine) {
    CommandLine cl;
    std::string error;
    ASSERT_FALSE(ParseCommandLine({"--mode", "Run5km\n"}, cl, error));
    // The expected text holds a backslash and the letter n, not a line break, which would split
    // the message in two.
    EXPECT_NE(error.find("'Run5km\\n'"), std::string::npos) << error;
}

// Ties the help to the parser from the help's side: each entry pairs the text the help must show
// with a command line that the parser must accept. A new option needs a new entry here, as nothing
// collects the options by itself.
TEST(CommandLine, TheHelpShowsEveryOptionTheParserTakes) {
    const std::string help = HelpText();
    const struct {
        const char* option;
        std::vector<std::string> args;
    } options[] = {
        {"--headless", {"--headless"}}, {"--frames N", {"--headless", "--frames", "1"}},
        {"--data-dir DIR", {"--data-dir", "d"}}, {"--seed N", {"--seed", "1"}},
        {"--test-track SCRIPT", {"--headless", "--test-track", "s"}},
        {"--start-kmh V", {"--headless", "--test-track", "s", "--start-kmh", "1"}},
        {"--manual", {"--headless", "--test-track", "s", "--manual"}}, {"--mode MODE", {"--mode", "Run5km"}},
        {"--screenshot FILE", {"--screenshot", "a.png", "--at", "1"}}, {"--at SECONDS", {"--screenshot", "a.png", "--at", "1"}},
        {"--autopilot MODE", {"--autopilot", "Run5km"}}, {"--max-seconds S", {"--autopilot", "Run5km", "--max-seconds", "1"}},
        {"--report-every S", {"--autopilot", "FreeRoam", "--report-every", "60"}},
        {"--input-script FILE", {"--input-script", "s.txt"}}, {"--help", {"--help"}}, {"--version", {"--version"}},
    };
    for (const auto& o : options) {
        // The line break and two spaces in front pin the match to the start of an entry, so a
        // mention inside another option's description does not count. The space behind keeps a
        // longer word from matching.
        EXPECT_NE(help.find("\n  " + std::string(o.option) + " "), std::string::npos) << o.option;
        CommandLine cl;
        std::string error;
        // The arguments include whatever the option depends on: --start-kmh, for one, is given
        // together with --headless and --test-track.
        EXPECT_TRUE(ParseCommandLine(o.args, cl, error)) << o.option << ": " << error;
    }
    for (const char* line : {"Run30km", "profile show", "profile set KEY VALUE"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    std::istringstream lines(help);
    // Keeps each line of the help within 100 bytes.
    for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 100u) << l;
}

TEST(CommandLine, RejectsMalformedArgumentsWithOneLine) {
    // Besides unknown options and missing values, the table holds options without the one they
    // need (--frames without --headless), pairs that exclude each other (--mode with --autopilot),
    // and numbers that a lenient conversion would let through, such as -0, +5 and nan. 99999999999
    // is too large for 32 bits, whose unsigned maximum is 4294967295.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"}, {"--frames"}, {"--headless", "--frames", "ten"}, {"--headless", "--frames", "-1"},
        {"--frames", "5"}, {"--seed", "-3"}, {"--seed", "99999999999"}, {"--data-dir", ""},
        {"--test-track", "s.csv"}, {"--headless", "--start-kmh", "100"}, {"--headless", "--test-track", "s", "--start-kmh", "fast"},
        {"profile"}, {"profile", "delete"}, {"profile", "show", "--headless"}, {"extra"},
        {"profile", "set"}, {"profile", "set", "fog"}, {"profile", "set", "fog", "--data-dir", "/d"},
        {"profile", "set", "fog", "true", "--headless"},
        {"--headless", "--autopilot", "Run7km"}, {"--headless", "--autopilot"},
        {"--screenshot", "a.png"}, {"--at", "3"}, {"--screenshot", "a.png", "--at", "soon"}, {"--mode", "Run7km"},
        {"--mode", "Run5km", "--autopilot", "Run5km"}, {"--headless", "--test-track", "s", "--screenshot", "a.png", "--at", "1"},
        {"--headless", "--autopilot", "Run5km", "--max-seconds", "0"}, {"--headless", "--max-seconds", "10"},
        {"--headless", "--autopilot", "Run5km", "--frames", "10"},
        {"--headless", "--autopilot", "Run5km", "--test-track", "s.csv"},
        {"--headless", "--frames", "-0"}, {"--headless", "--frames", "+5"}, {"--mode", "Run5km\n"},
        {"--headless", "--autopilot", "Run5km\r\n"}, {"--bogus\nline"}, {"profile", "show\n"},
        {"--input-script"}, {"--input-script", ""}, {"--headless", "--test-track", "s.csv", "--input-script", "s.txt"},
        {"--headless", "--autopilot", "Run5km\n"}, {"--headless", "--autopilot", "\tRun5km"},
        {"--headless", "--report-every", "60"}, {"--headless", "--autopilot", "FreeRoam", "--report-every", "0"},
        {"--headless", "--autopilot", "FreeRoam", "--report-every", "-5"}, {"--headless", "--autopilot", "FreeRoam", "--report-every", "nan"},
    };
    for (const auto& args : bad) {
        CommandLine cl;
        std::string error;
        // args[0] exists for each entry, as none of the lists is empty.
        EXPECT_FALSE(ParseCommandLine(args, cl, error)) << args[0];
        EXPECT_FALSE(error.empty());
        // This matters most for entries such as "--bogus\nline", where echoing the argument
        // unchanged would break the message into two lines.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

using Testing::ProcessResult;
// Shortens the calls below. The arguments form one string, so a value with special characters has
// to be quoted within it.
ProcessResult Kestrel(const std::string& args) { return Testing::RunKestrel(args); }

TEST(Executable, BadArgumentsGiveOneLineAndExitCode2) {
    // The line break inside the single quotes belongs to the argument, so these cases carry the
    // parser's one-line rule through to the real stderr.
    for (const char* args : {"--nope", "--headless --frames x", "profile show --frames 3", "--headless --frames -0",
                             "--headless --autopilot 'Run5km\n'", "--headless --mode 'Run5km\n' --frames 1"}) {
        ProcessResult r = Kestrel(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // A script that reads stdout gets nothing to mistake for a result.
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(Executable, ProfileShowOnAnEmptyDirectoryPrintsTheDefaultsAndWritesNothing) {
    Testing::TempDir dir;
    ProcessResult r = Kestrel("profile show --data-dir " + dir.str());
    EXPECT_EQ(r.code, 0);
    // Compared as a whole string, so the order of the keys, the number format and the final line
    // break are all fixed here; a new profile field or a changed default must be entered in this
    // text too.
    EXPECT_EQ(r.out,
              "{\"version\":101,\"mileage\":0,\"steerAngleSetting\":0.5,\"finalDriveRatioSetting\":0.5,"
              "\"suspensionSetting\":0.5,\"_bodyColor\":\"#AC0000\",\"options\":{\"enableAntiAliasing\":true,"
              "\"enableShadows\":true,\"enableBGM\":true,\"enableSE\":true,\"sendToLeaderboards\":true,"
              "\"enableAT\":true,\"useMph\":false,\"subjectiveCamera\":false,\"hideEnv\":false,\"swap\":false,"
              "\"fog\":true},\"arcadeRecords\":[],\"runFor1MinutesRecords\":[],\"runFor3MinutesRecords\":[],"
              "\"runFor5MinutesRecords\":[],\"run5kmRecords\":[],\"run10kmRecords\":[],\"run30kmRecords\":[]}\n");
    // stdout carries only the JSON, and the one line of notice goes to stderr, where it cannot
    // disturb a parser.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The steps share one profile and build on each other: two accepted changes, three refused ones, a
// look at the outcome, then a damaged file.
TEST(Executable, ProfileSetChangesOneValueAndRefusesWhatItCannotTake) {
    Testing::TempDir dir;
    // The data subdirectory does not exist yet, so the first set has to create it.
    const std::string at = " --data-dir " + dir.str() + "/data";
    EXPECT_EQ(Kestrel("profile set hideEnv true" + at).code, 0) << "a missing profile starts from the defaults";
    // The quotes matter because a shell takes a word that starts with # as a comment.
    EXPECT_EQ(Kestrel("profile set _bodyColor '#2040ff'" + at).code, 0);
    // One case for each kind of refusal: a value that is not a boolean, an unknown key and a
    // malformed colour.
    for (const char* bad : {"profile set fog maybe", "profile set nope true", "profile set _bodyColor red"}) {
        ProcessResult r = Kestrel(bad + at);
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    const std::string shown = Kestrel("profile show" + at).out;
    // Set in lower case and shown in upper case, so the colour is normalised on its way through
    // the profile.
    EXPECT_NE(shown.find("\"_bodyColor\":\"#2040FF\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"hideEnv\":true"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"fog\":true"), std::string::npos) << "refused values change nothing";

    // Unreadable files are left for mending rather than replaced by a fresh profile.
    const auto file = dir.path() / "data" / "profile.kestrelsav";
    // Both the profile and its .bak are spoiled, since a readable one of the two could let the
    // command succeed.
    for (const auto& f : {file, std::filesystem::path(file.string() + ".bak")}) std::ofstream(f, std::ios::trunc) << "junk";
    // Exit code 1 sets a failure over the files apart from the 2 of a refused argument.
    EXPECT_EQ(Kestrel("profile set fog false" + at).code, 1);
    std::ifstream in(file);
    // The exit code alone would not show whether the file had been overwritten before the command
    // gave up.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "junk");
}

TEST(Executable, HeadlessRunReachesTheTitleAndQuitsCleanly) {
    Testing::TempDir dir;
    ProcessResult r = Kestrel("--headless --frames 120 --seed 3 --data-dir " + dir.str() + "/data");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Even the directory must be absent, so a run that created it without writing a profile would
    // fail too.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data")) << "nothing is saved on the title screen";
}

// What scripts/bench.sh reads: the launch ends at the first frame whose menu takes input, with the
// time since the clock it was handed and the peak memory; a memory probe reports at the end.
TEST(Executable, TheProbeReportsTheLaunchAndThePeakMemory) {
    Testing::TempDir dir;
    const std::string game = std::string(KESTREL_BINARY_DIR) + "/src/kestrel --headless --data-dir " + dir.str() + "/data";
    // The shell fills in the time in seconds with a nanosecond fraction just before the program
    // starts, so the reported time includes process start-up. The 600 frames are only an upper
    // limit, as this probe ends the run earlier.
    ProcessResult launch = Testing::RunProcess("KESTREL_PROBE=launch KESTREL_EXEC_TIME=$(date +%s.%N) " + game + " --frames 600");
    EXPECT_EQ(launch.code, 0) << launch.err;
    double ms = 0;
    long kib = 0;
    // sscanf returns the number of values it converted, so 2 means that both were read; the text
    // has to stand at the very start of stderr. ASSERT stops the test before the zeros set above
    // are judged as measurements.
    ASSERT_EQ(std::sscanf(launch.err.c_str(), "probe: launch-ms %lf vmhwm-kib %ld", &ms, &kib), 2) << launch.err;
    EXPECT_GT(ms, 0);
    // A time counted from the epoch would be over a million million milliseconds, far beyond this
    // one minute.
    EXPECT_LT(ms, 60000) << "counted from the clock handed over, not from the epoch";
    // A floor of about 1 MiB, enough to tell a real reading from zero or from a value in the wrong
    // unit.
    EXPECT_GT(kib, 1000);

    ProcessResult memory = Testing::RunProcess("KESTREL_PROBE=memory " + game + " --frames 30");
    EXPECT_EQ(memory.code, 0) << memory.err;
    // kib still holds the launch's reading, so the count of 1 is what proves that this run
    // supplied a new one.
    ASSERT_EQ(std::sscanf(memory.err.c_str(), "probe: vmhwm-kib %ld", &kib), 1) << memory.err;
    EXPECT_GT(kib, 1000);
}

}  // namespace
}  // namespace Kestrel::App
