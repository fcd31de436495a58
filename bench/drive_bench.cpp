// A whole drive under the built-in driver, headless: start-up, title, the mode from the count-down
// to the result, with the full road and traffic. Reports simulated seconds per wall second of each
// run and their median, and the process's peak resident memory.
//
//   drive_bench [--no-sound] [MODE [REPEATS [SEED]]]      (default: Run10km 3 1)
//
// The drive's whole mix is rendered through the loopback device (as --audio-out does, into a sink
// that drops it), since a player's drive pays for it too, and the mixer's share of each frame is
// timed on the main thread's CPU clock: the music tracks' notes and mixing, the engine synthesiser,
// the skid, the one-shots, OpenAL's mix. Reported as ms of CPU per second of sound; 20 ms would be
// 2 % of one core. --no-sound runs the drive silent, as `kestrel --headless` does.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/autopilot_driver.h"
#include "core/game_mode.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_sink.h"
#include "platform/runtime/runtime.h"

namespace {

using namespace Kestrel;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Services run their end of frame in the order they were added: one of these on each side of the
// audio service brackets its work.
struct MixClock {
    double started = 0, total = 0;
};
class MixClockEdge : public Engine::RuntimeService {
public:
    MixClockEdge(MixClock& clock, bool opening) : clock_(clock), opening_(opening) {}
    void EndFrame() override {
        const double now = ThreadCpuSeconds();
        if (opening_)
            clock_.started = now;
        else
            clock_.total += now - clock_.started;
    }

private:
    MixClock& clock_;
    bool opening_;
};
struct OpeningEdge : MixClockEdge {
    using MixClockEdge::MixClockEdge;
};
struct ClosingEdge : MixClockEdge {
    using MixClockEdge::MixClockEdge;
};

class DroppingSink : public Engine::AudioSink {
public:
    void Write(std::span<const float>) override {}
    const std::string& error() const override { return error_; }

private:
    std::string error_;
};

}  // namespace

int main(int argc, char** argv) {
    bool sound = true;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-sound") == 0)
            sound = false;
        else if (std::strcmp(argv[i], "--sound") == 0)
            sound = true;  // the default; kept so that older command lines still run
        else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "drive_bench: unknown option '%s' (usage: drive_bench [--no-sound] [MODE [REPEATS [SEED]]])\n", argv[i]);
            return 2;
        } else
            args.emplace_back(argv[i]);
    }
    const std::string modeName = args.size() > 0 ? args[0] : "Run10km";
    const int repeats = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 3;
    const unsigned seed = args.size() > 2 ? static_cast<unsigned>(std::strtoul(args[2].c_str(), nullptr, 10)) : 1u;
    auto mode = ParseGameMode(modeName);
    if (!mode) {
        std::fprintf(stderr, "drive_bench: unknown mode '%s'\n", modeName.c_str());
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kestrel-drive-bench-" + std::to_string(getpid()));
    std::vector<double> rates, mixCosts;
    for (int i = 0; i < repeats; ++i) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Engine::Runtime runtime;
        runtime.random().Seed(seed);
        runtime.persistentDataPath = dir.string();
        MixClock mix;
        Engine::AudioService* audio = nullptr;
        if (sound) {
            runtime.AddService(std::make_unique<OpeningEdge>(mix, true));
            audio = &Engine::AudioService::Of(runtime);
            audio->Open({.output = Engine::AudioOutput::Loopback});
            audio->AddSink(std::make_unique<DroppingSink>());
            runtime.AddService(std::make_unique<ClosingEdge>(mix, false));
        }
        App::AutopilotResult r = App::RunAutopilot(runtime, *mode, false, 3600.0f);
        double rate = r.simSeconds / r.wallSeconds;
        rates.push_back(rate);
        std::printf("run %d: %s finished=%d totalTrip=%.1f m totalTime=%.2f s sim=%.1f s wall=%.2f s "
                    "sim_s_per_wall_s=%.1f relocations=%d laneChanges=%d\n",
                    i + 1, modeName.c_str(), r.finished ? 1 : 0, r.totalTrip, r.totalTime, r.simSeconds, r.wallSeconds,
                    rate, r.relocations, r.laneChanges);
        if (audio) {
            const double soundSeconds = static_cast<double>(audio->renderedFrames()) / Engine::kAudioSampleRate;
            const double msPerSecond = 1000.0 * mix.total / soundSeconds;
            mixCosts.push_back(msPerSecond);
            std::printf("       mix %.1f s of sound: %.2f ms CPU per second of sound (%.2f %% of a core), peak %.2f, "
                        "clipped %lld\n",
                        soundSeconds, msPerSecond, msPerSecond / 10.0, audio->peak(),
                        static_cast<long long>(audio->clippedSamples()));
        }
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    std::sort(rates.begin(), rates.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("median sim_s_per_wall_s=%.1f  peak_rss_mb=%.1f\n", rates[rates.size() / 2], usage.ru_maxrss / 1024.0);
    if (!mixCosts.empty()) {
        std::sort(mixCosts.begin(), mixCosts.end());
        std::printf("median mix_ms_per_sound_s=%.2f\n", mixCosts[mixCosts.size() / 2]);
    }
    return 0;
}
