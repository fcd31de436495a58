// A whole drive under the built-in driver, headless: start-up, title, the mode from the count-down
// to the result, with the full road and traffic. Reports simulated seconds per wall second of each
// run and their median, and the process's peak resident memory.
//
//   drive_bench [MODE [REPEATS [SEED]]]      (default: Run10km 3 1)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot_driver.h"
#include "core/game_mode.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) {
    using namespace Kestrel;
    const std::string modeName = argc > 1 ? argv[1] : "Run10km";
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1u;
    auto mode = ParseGameMode(modeName);
    if (!mode) {
        std::fprintf(stderr, "drive_bench: unknown mode '%s'\n", modeName.c_str());
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kestrel-drive-bench-" + std::to_string(getpid()));
    std::vector<double> rates;
    for (int i = 0; i < repeats; ++i) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Engine::Runtime runtime;
        runtime.random().Seed(seed);
        runtime.persistentDataPath = dir.string();
        App::AutopilotResult r = App::RunAutopilot(runtime, *mode, false, 3600.0f);
        double rate = r.simSeconds / r.wallSeconds;
        rates.push_back(rate);
        std::printf("run %d: %s finished=%d totalTrip=%.1f m totalTime=%.2f s sim=%.1f s wall=%.2f s "
                    "sim_s_per_wall_s=%.1f relocations=%d laneChanges=%d\n",
                    i + 1, modeName.c_str(), r.finished ? 1 : 0, r.totalTrip, r.totalTime, r.simSeconds, r.wallSeconds,
                    rate, r.relocations, r.laneChanges);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    std::sort(rates.begin(), rates.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("median sim_s_per_wall_s=%.1f  peak_rss_mb=%.1f\n", rates[rates.size() / 2], usage.ru_maxrss / 1024.0);
    return 0;
}
