// kestrel: the game, its headless run, the test track and the profile tools.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "content/scenes.h"
#include "core/program.h"
#include "platform/base/random.h"
#include "platform/runtime/runtime.h"
#include "profile/profile_file.h"

namespace {

using Kestrel::App::CommandLine;

std::atomic<bool> g_interrupted{false};
void OnSignal(int) { g_interrupted = true; }

int RunHeadless(const CommandLine& cl) {
    Kestrel::Engine::Random::Shared().Seed(cl.seed);
    Kestrel::Engine::Runtime runtime;
    runtime.persistentDataPath = cl.dataDir;
    runtime.version = KESTREL_VERSION;
    Kestrel::Content::Boot(runtime);

    constexpr float kFrame = 1.0f / 60.0f;
    if (cl.frames) {
        runtime.RunFrames(*cl.frames, kFrame);
    } else {
        // An open-ended run is somebody watching: keep to real time instead of spinning.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        auto next = std::chrono::steady_clock::now();
        while (!g_interrupted && !runtime.quitRequested()) {
            runtime.Frame(kFrame);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    runtime.NotifyQuit();
    return 0;
}

int ProfileShow(const CommandLine& cl) {
    std::string path = cl.dataDir + "/profile.kestrelsav";
    std::optional<Kestrel::LoadedProfile> loaded = Kestrel::LoadProfileFile(path, path + ".bak");
    if (loaded) {
        std::cerr << Kestrel::DescribeProfileSource(loaded->source) << "\n";
        std::cout << loaded->data.ToJson() << "\n";
    } else {
        std::cerr << Kestrel::DescribeNoProfile() << "\n";
        std::cout << Kestrel::Json::JsonSaveData().ToJson() << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl;
    std::string error;
    if (!Kestrel::App::ParseCommandLine(args, cl, error)) {
        std::cerr << "kestrel: " << error << " (see kestrel --help)\n";
        return 2;
    }
    switch (cl.command) {
        case CommandLine::Command::Help: std::cout << Kestrel::App::HelpText(); return 0;
        case CommandLine::Command::Version: std::cout << "kestrel " << KESTREL_VERSION << "\n"; return 0;
        case CommandLine::Command::ProfileShow: return ProfileShow(cl);
        case CommandLine::Command::TestTrack: return Kestrel::App::RunTestTrackCommand(cl);
        case CommandLine::Command::Autopilot: return Kestrel::App::RunAutopilotCommand(cl);
        case CommandLine::Command::Play:
        case CommandLine::Command::Headless: return RunHeadless(cl);
    }
    return 0;
}
