/*
 * Measures a run from its start to the title and prints the figures on stderr. The constructor
 * settles the mode and the clock's start from the environment; the later calls only compare
 * against them, so without a recognised mode they print nothing.
 */
#include "app/run_probe.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/runtime/runtime.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel::App {

namespace {

// The main menu's first button: laid out and drawn, the next frame hands the menu the input.
constexpr const char* kFirstButton = "mainMenuUI/mode.Arcade";

// The wall clock, not a monotonic one, because KESTREL_EXEC_TIME is taken by another process as
// seconds since the epoch.
double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

long PeakResidentKib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    // strtol has skipped the padding after the label and stopped at the unit, so a line with 51200
    // kB gives 51200.
    std::fclose(f);
    return kib;
}

RunProbe::RunProbe() : startSeconds_(WallSeconds()) {
    const char* mode = std::getenv("KESTREL_PROBE");
    if (!mode) return;
    if (std::strcmp(mode, "launch") == 0) mode_ = Mode::Launch;
    else if (std::strcmp(mode, "phases") == 0) mode_ = Mode::Phases;
    else if (std::strcmp(mode, "memory") == 0) mode_ = Mode::Memory;
    if (const char* exec = std::getenv("KESTREL_EXEC_TIME")) {
        char* end = nullptr;
        const double at = std::strtod(exec, &end);
        // Text without a leading number, or a value not above zero, leaves the start taken at
        // construction.
        if (end != exec && at > 0) startSeconds_ = at;
    }
}

bool RunProbe::TitleShown(Engine::Runtime& runtime) {
    // The widget lookup comes last, so runs without a launch figure never pay for it.
    if ((mode_ != Mode::Launch && mode_ != Mode::Phases) || reported_ || !Engine::UiLayer::Of(runtime).FindWidget(kFirstButton)) return false;
    reported_ = true;
    std::fprintf(stderr, "probe: launch-ms %.1f vmhwm-kib %ld\n", (WallSeconds() - startSeconds_) * 1e3, PeakResidentKib());
    return true;
}

void RunProbe::Phase(const char* what) const {
    if (mode_ == Mode::Phases && !reported_)
        std::fprintf(stderr, "probe: phase %.1f %s\n", (WallSeconds() - startSeconds_) * 1e3, what);
}

void RunProbe::Finish() const {
    if (mode_ == Mode::Memory) std::fprintf(stderr, "probe: vmhwm-kib %ld\n", PeakResidentKib());
}

}  // namespace Kestrel::App
