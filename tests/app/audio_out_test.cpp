// --audio-out through the real executable: the option in the command line and its help, the file
// of a drive (as long as the simulated time, the music and the engine in it, the options' groups
// adding up to the whole mix, the same file from the same seed), a path that cannot be written
// stopping the run before it starts, and the file finished however the run ends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../support/run_process.h"
#include "../support/temp_dir.h"
#include "app/command_line.h"

namespace Kestrel::App {
namespace {

using Testing::ProcessResult;
using Testing::RunKestrel;

constexpr int kRate = 48000;

struct Wav {
    bool wellFormed = false;
    std::vector<std::int16_t> samples;  // interleaved stereo
    std::string raw;
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
    // Largest |sample| of both channels over seconds [from, to), in full scale.
    double Peak(double from, double to) const {
        const auto a = static_cast<std::size_t>(std::clamp<double>(from * kRate, 0, frames()) * 2);
        const auto b = static_cast<std::size_t>(std::clamp<double>(to * kRate, 0, frames()) * 2);
        int peak = 0;
        for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        return peak / 32768.0;
    }
};

std::uint32_t U32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
std::uint16_t U16(const std::string& s, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}

// The file as a 48 kHz stereo 16-bit PCM WAV whose header matches its size.
Wav Read(const std::string& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    w.raw.assign(std::istreambuf_iterator<char>(in), {});
    const std::string& r = w.raw;
    if (r.size() < 44 || r.compare(0, 4, "RIFF") != 0 || r.compare(8, 8, "WAVEfmt ") != 0 || r.compare(36, 4, "data") != 0)
        return w;
    w.wellFormed = U32(r, 4) == r.size() - 8 && U16(r, 20) == 1 && U16(r, 22) == 2 && U32(r, 24) == kRate &&
                   U16(r, 34) == 16 && U32(r, 40) == r.size() - 44 && (r.size() - 44) % 4 == 0;
    w.samples.resize((r.size() - 44) / 2);
    std::memcpy(w.samples.data(), r.data() + 44, w.samples.size() * 2);
    return w;
}

TEST(AudioOut, TheOptionTakesAFileForTheGameAndTheDriverAndIsInTheHelp) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--audio-out", "a.wav"},
                                                 {"--headless", "--frames", "5", "--audio-out", "a.wav"},
                                                 {"--headless", "--autopilot", "Run5km", "--audio-out", "a.wav"}}) {
        CommandLine cl;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(args, cl, error)) << error;
        EXPECT_EQ(cl.audioOut, "a.wav");
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--audio-out"},
                                                 {"--audio-out", ""},
                                                 {"--headless", "--test-track", "s.csv", "--audio-out", "a.wav"},
                                                 {"profile", "show", "--audio-out", "a.wav"}}) {
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, cl, error)) << args.back();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    EXPECT_NE(HelpText().find("\n  --audio-out FILE "), std::string::npos);
}

// A drive's file is the mix of its whole simulated time; with one group switched off by its option
// it is the other group alone, and the two add up to the whole mix (sample for sample, within the
// rounding of each file), so the music file holds no effects and the effects file no music.
TEST(AudioOut, ADrivesFileIsItsSimulatedTimeAndTheTwoGroupsAddUpToIt) {
    Testing::TempDir dir;
    struct Run {
        const char* name;
        const char* bgm;
        const char* se;
        Wav wav;
        double simSeconds = 0;
    };
    Run runs[] = {{"all", "true", "true"}, {"again", "true", "true"}, {"music", "true", "false"},
                  {"effects", "false", "true"}, {"none", "false", "false"}};
    for (Run& run : runs) {
        SCOPED_TRACE(run.name);
        const std::string data = dir.str() + "/" + run.name, file = data + ".wav";
        ASSERT_EQ(RunKestrel("profile set enableBGM " + std::string(run.bgm) + " --data-dir " + data).code, 0);
        ASSERT_EQ(RunKestrel("profile set enableSE " + std::string(run.se) + " --data-dir " + data).code, 0);
        ProcessResult r = RunKestrel("--headless --autopilot FreeRoam --max-seconds 12 --seed 4 --data-dir " + data +
                                     " --audio-out " + file);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        run.simSeconds = nlohmann::json::parse(r.out)["simSeconds"].get<double>();
        run.wav = Read(file);
        ASSERT_TRUE(run.wav.wellFormed);
        EXPECT_EQ(run.wav.frames(), std::llround(run.simSeconds * kRate)) << "as long as the simulated time";
    }
    const Wav& all = runs[0].wav;
    const Wav& music = runs[2].wav;
    const Wav& effects = runs[3].wav;
    EXPECT_EQ(all.frames(), 12 * kRate);
    EXPECT_TRUE(all.raw == runs[1].wav.raw) << "the same seed gives the same file";
    EXPECT_GT(music.Peak(0.05, 0.5), 0.001) << "the title's music, before the drive";
    EXPECT_GT(music.Peak(6, 12), 0.02) << "the game's music";
    EXPECT_GT(effects.Peak(6, 12), 0.05) << "the engine";
    EXPECT_EQ(runs[4].wav.Peak(0, 12), 0.0) << "both groups off: silence";
    ASSERT_EQ(music.frames(), all.frames());
    ASSERT_EQ(effects.frames(), all.frames());
    int worst = 0;
    for (std::size_t i = 0; i < all.samples.size(); ++i)
        worst = std::max(worst, std::abs(all.samples[i] - music.samples[i] - effects.samples[i]));
    EXPECT_LE(worst, 2) << "steps of 16 bits";
}

TEST(AudioOut, AFinishedDriveEndsInTheResultMusicAndIsAsLongAsItsTime) {
    Testing::TempDir dir;
    const std::string file = dir.str() + "/drive.wav";
    ProcessResult r = RunKestrel("--headless --autopilot Run5km --seed 2 --data-dir " + dir.str() + "/data --audio-out " + file);
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json line = nlohmann::json::parse(r.out);
    ASSERT_TRUE(line["finished"].get<bool>());
    const double simSeconds = line["simSeconds"].get<double>();
    const Wav wav = Read(file);
    ASSERT_TRUE(wav.wellFormed);
    EXPECT_EQ(wav.frames(), std::llround(simSeconds * kRate));
    EXPECT_GT(simSeconds, line["totalTime"].get<double>() + 6.0) << "it runs on past the finish";
    EXPECT_GT(wav.Peak(simSeconds - 4, simSeconds), 0.01) << "the result music";
}

TEST(AudioOut, APathThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    Testing::TempDir dir;
    for (const std::string& path : {dir.str() + "/missing/a.wav", dir.str()}) {
        for (const char* run : {"--headless --frames 30", "--headless --autopilot Run5km"}) {
            SCOPED_TRACE(path + " " + run);
            ProcessResult r = RunKestrel(std::string(run) + " --data-dir " + dir.str() + "/data --audio-out " + path);
            EXPECT_EQ(r.code, 2);
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "profile.kestrelsav"));
        }
    }
}

// A run that ends by its frame count or by SIGTERM leaves a complete file of what it played.
TEST(AudioOut, TheFileIsFinishedHoweverTheRunEnds) {
    Testing::TempDir dir;
    const std::string counted = dir.str() + "/counted.wav";
    ASSERT_EQ(RunKestrel("--headless --frames 90 --data-dir " + dir.str() + "/a --audio-out " + counted).code, 0);
    const Wav byFrames = Read(counted);
    EXPECT_TRUE(byFrames.wellFormed);
    EXPECT_EQ(byFrames.frames(), 90 * kRate / 60);

    // An open-ended headless run keeps to real time; it is stopped as a service manager would, once
    // its file shows that the run is under way (the handlers are in place before the first frame).
    const std::string signalled = dir.str() + "/signalled.wav";
    ProcessResult r = Testing::RunProcess(
        std::string(KESTREL_BINARY_DIR) + "/src/kestrel --headless --data-dir " + dir.str() + "/b --audio-out " +
        signalled + " & pid=$!; for i in $(seq 1200); do [ $(stat -c %s " + signalled +
        " 2>/dev/null || echo 0) -gt 100000 ] && break; sleep 0.05; done; kill -TERM $pid; wait $pid");
    EXPECT_EQ(r.code, 0) << r.err;
    const Wav bySignal = Read(signalled);
    EXPECT_TRUE(bySignal.wellFormed) << "the header was finished";
    EXPECT_GT(bySignal.frames(), kRate / 4);
    EXPECT_EQ(bySignal.frames() % (kRate / 60), 0) << "whole frames of sound";
}

}  // namespace
}  // namespace Kestrel::App
