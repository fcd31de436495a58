// The command line of kestrel. Every option is listed in HelpText(); anything else is an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestrel::App {

struct CommandLine {
    enum class Command { Play, Headless, Autopilot, TestTrack, ProfileShow, ProfileSet, Help, Version };
    Command command = Command::Play;
    std::string dataDir;            // the per-user data directory unless --data-dir
    std::uint32_t seed = 1;
    std::optional<int> frames;      // --frames N: run N frames, then quit
    std::string testTrackScript;    // --test-track SCRIPT
    std::optional<float> startKmh;  // --start-kmh V
    bool manual = false;            // --manual: automatic transmission off
    std::string autopilotMode;      // --autopilot MODE: a GameMode name
    std::optional<float> maxSeconds;  // --max-seconds S: simulated seconds of an autopilot run
    std::optional<float> reportEvery;  // --report-every S: a progress line on stderr every S simulated seconds
    bool headless = false;          // --headless: no window, no GL (except for a screenshot)
    std::string mode;               // --mode MODE: started once the title has loaded
    std::string screenshotPath;     // --screenshot FILE (with --at SECONDS of unscaled time)
    std::optional<float> screenshotAt;
    std::string audioOut;           // --audio-out FILE.wav: the run's sound
    std::string inputScript;        // --input-script FILE: device input replayed (app/input_script.h)
    std::string profileKey, profileValue;  // profile set KEY VALUE
};

// Fills `out` from the arguments (without the program name); on failure returns false with a
// one-line reason in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
std::string HelpText();
// The name of the game's folder in the per-user data directory.
inline constexpr const char* kApplicationName = "kestrel";
// The runtime's per-user data directory for this game.
std::string DefaultDataDir();

int RunTestTrackCommand(const CommandLine& cl);
int RunAutopilotCommand(const CommandLine& cl);
int RunPlayCommand(const CommandLine& cl);  // the game in a window, or headless
int RunProfileShow(const CommandLine& cl);
int RunProfileSet(const CommandLine& cl);

}  // namespace Kestrel::App
