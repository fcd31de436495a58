#include "app/command_line.h"

#include <charconv>
#include <limits>

#include "core/game_mode.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::App {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::string GameModeNames() {
    std::string names;
    for (const auto& [mode, name] : kGameModeNames) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

}  // namespace

std::string DefaultDataDir() { return Engine::DefaultPersistentDataPath(kApplicationName); }

std::string HelpText() {
    return "usage: kestrel [OPTIONS]\n"
           "       kestrel profile show [--data-dir DIR]\n"
           "       kestrel profile set KEY VALUE [--data-dir DIR]\n"
           "\n"
           "Plays Kestrel in a window (F11 fullscreen, F12 screenshot into the data directory).\n"
           "\n"
           "  --headless           run without window or audio device (fixed 1/60 s frames)\n"
           "  --frames N           with --headless: run N frames, then quit as the application quits\n"
           "  --data-dir DIR       directory of the profile file (default: " + DefaultDataDir() + ")\n"
           "  --seed N             seed of the random generator (default 1)\n"
           "  --test-track SCRIPT  with --headless: drive the player car on the test track from a CSV\n"
           "                       script (t,steer,gas,brake,handbrake) and print t,speed_kmh,gear,rpm,\n"
           "                       x,y,z,yaw_deg every 0.1 s of simulated time\n"
           "  --start-kmh V        with --test-track: start rolling at V km/h in second gear\n"
           "  --manual             with --test-track: automatic transmission off; with --autopilot:\n"
           "                       the driver turns the automatic transmission option off (it is saved\n"
           "                       with the profile) and shifts by swipes\n"
           "  --mode MODE          start MODE as soon as the title has loaded\n"
           "  --screenshot FILE    write a PNG of the frame at --at SECONDS of simulated time (also\n"
           "  --at SECONDS         headless: drawn offscreen); a plain headless run then quits\n"
           "  --autopilot MODE     the built-in driver starts MODE from the title and\n"
           "                       drives it to the result, then prints one JSON line (mode, finished,\n"
           "                       totalTrip, totalTime, record, mileage, relocations, simSeconds,\n"
           "                       wallSeconds); exit 0 when the mode finished. MODE is one of\n"
           "                       " + GameModeNames() + "\n"
           "  --max-seconds S      with --autopilot: stop after S simulated seconds (FreeRoam ends\n"
           "                       there; default 120 for FreeRoam, 3600 otherwise)\n"
           "  --help               show this text\n"
           "  --version            show the version\n"
           "\n"
           "  profile show         print the stored profile as JSON (stderr says which file it came from)\n"
           "  profile set KEY VALUE  change one option of the stored profile (KEY as in the options\n"
           "                       block of profile show, VALUE true or false) or its paint\n"
           "                       (_bodyColor #RRGGBB); the game must not be running\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    out = CommandLine{};
    bool headless = false, profile = false, dataDirSet = false;
    std::size_t i = 0;
    bool profileSet = false;
    if (args.size() >= 1 && args[0] == "profile") {
        if (args.size() < 2 || (args[1] != "show" && args[1] != "set")) {
            error = args.size() < 2 ? "'profile' needs a subcommand: show or set" : "unknown profile subcommand '" + args[1] + "'";
            return false;
        }
        profile = true;
        i = 2;
        if (args[1] == "set") {
            if (args.size() < 4 || args[2].starts_with("--") || args[3].starts_with("--")) {
                error = "profile set needs KEY VALUE";
                return false;
            }
            out.profileKey = args[2];
            out.profileValue = args[3];
            profileSet = true;
            i = 4;
        }
    }
    auto value = [&](const std::string& option, std::string& v) {
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return false;
        }
        v = args[++i];
        return true;
    };
    bool help = false, version = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--data-dir") {
            if (!value(a, v)) return false;
            if (v.empty()) { error = "--data-dir needs a non-empty directory"; return false; }
            while (v.size() > 1 && v.back() == '/') v.pop_back();  // the profile path adds its own
            out.dataDir = v;
            dataDirSet = true;
        } else if (profile) {
            error = "unknown option '" + a + "' for profile " + (profileSet ? "set" : "show");
            return false;
        } else if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--seed") {
            if (!value(a, v)) return false;
            if (!ParseNumber(v, out.seed)) { error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'"; return false; }
        } else if (a == "--frames") {
            if (!value(a, v)) return false;
            int n = 0;
            if (!ParseNumber(v, n) || n < 0) { error = "--frames needs a whole number of frames, not '" + v + "'"; return false; }
            out.frames = n;
        } else if (a == "--test-track") {
            if (!value(a, v)) return false;
            out.testTrackScript = v;
        } else if (a == "--start-kmh") {
            if (!value(a, v)) return false;
            float kmh = 0;
            if (!ParseNumber(v, kmh) || !(kmh >= 0 && kmh <= 500)) { error = "--start-kmh needs a speed from 0 to 500, not '" + v + "'"; return false; }
            out.startKmh = kmh;
        } else if (a == "--autopilot") {
            if (!value(a, v)) return false;
            if (!ParseGameMode(v)) { error = "--autopilot needs a game mode (" + GameModeNames() + "), not '" + v + "'"; return false; }
            out.autopilotMode = v;
        } else if (a == "--max-seconds") {
            if (!value(a, v)) return false;
            float s = 0;
            if (!ParseNumber(v, s) || !(s > 0 && s <= 1e6f)) { error = "--max-seconds needs a number of seconds above 0, not '" + v + "'"; return false; }
            out.maxSeconds = s;
        } else if (a == "--mode") {
            if (!value(a, v)) return false;
            if (!ParseGameMode(v)) { error = "--mode needs a game mode (" + GameModeNames() + "), not '" + v + "'"; return false; }
            out.mode = v;
        } else if (a == "--screenshot") {
            if (!value(a, v)) return false;
            if (v.empty()) { error = "--screenshot needs a file name"; return false; }
            out.screenshotPath = v;
        } else if (a == "--at") {
            if (!value(a, v)) return false;
            float s = 0;
            if (!ParseNumber(v, s) || !(s >= 0 && s <= 1e6f)) { error = "--at needs a number of simulated seconds, not '" + v + "'"; return false; }
            out.screenshotAt = s;
        } else if (a == "--manual") {
            out.manual = true;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (!dataDirSet) out.dataDir = DefaultDataDir();
    if (help) { out.command = CommandLine::Command::Help; return true; }
    if (version) { out.command = CommandLine::Command::Version; return true; }
    if (profile) {
        out.command = profileSet ? CommandLine::Command::ProfileSet : CommandLine::Command::ProfileShow;
        return true;
    }
    out.headless = headless;
    if (out.screenshotPath.empty() != !out.screenshotAt) {
        error = out.screenshotAt ? "--at needs --screenshot FILE" : "--screenshot needs --at SECONDS";
        return false;
    }
    const bool shot = !out.screenshotPath.empty();
    if (!out.testTrackScript.empty() && shot) { error = "--screenshot does not apply to --test-track"; return false; }
    if (!out.mode.empty() && !out.autopilotMode.empty()) { error = "--mode and --autopilot exclude each other"; return false; }
    if (!out.mode.empty() && !out.testTrackScript.empty()) { error = "--mode does not apply to --test-track"; return false; }
    if (!out.autopilotMode.empty()) {
        if (!out.testTrackScript.empty()) { error = "--autopilot and --test-track exclude each other"; return false; }
        if (out.frames) { error = "--frames does not apply to --autopilot (use --max-seconds)"; return false; }
        if (out.startKmh) { error = "--start-kmh needs --test-track"; return false; }
        out.command = CommandLine::Command::Autopilot;
        return true;
    }
    if (out.maxSeconds) { error = "--max-seconds needs --autopilot"; return false; }
    bool trackOnly = out.startKmh || out.manual;
    if (!out.testTrackScript.empty()) {
        if (!headless) { error = "--test-track runs headless: add --headless"; return false; }
        if (out.frames) { error = "--frames does not apply to --test-track (the script sets the length)"; return false; }
        out.command = CommandLine::Command::TestTrack;
        return true;
    }
    if (trackOnly) { error = "--start-kmh and --manual need --test-track"; return false; }
    if (out.frames && !headless) { error = "--frames needs --headless"; return false; }
    out.command = headless ? CommandLine::Command::Headless : CommandLine::Command::Play;
    return true;
}

}  // namespace Kestrel::App
