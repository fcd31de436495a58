/*
 * Turns the program's arguments into one CommandLine, or into a one-line reason why they make
 * none, and builds the help from the same option table. Parsing takes three steps that share a
 * Parsed: leading profile words are taken off, then the remaining arguments are looked up in
 * kOptions, whose functions store the values, and last the collected options are checked against
 * each other and a command is chosen. Values are judged singly in the table and combinations in
 * Resolve, so the order in which options are given does not decide which combinations pass. The
 * first failure ends the parse.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "core/game_mode.h"
#include "platform/runtime/runtime.h"
#include "platform/text/printable.h"

namespace Kestrel::App {

namespace {

using Engine::Quoted;

// What the options have said so far; resolved into a command once all are read.
struct Parsed {
    // Values collect here while options are read. Resolve moves it out, so nothing may read it
    // after that.
    CommandLine cl;
    // profileSet tells `profile set` from `profile show` and has a meaning only while profile is
    // true.
    bool profile = false, profileSet = false;
    // dataDirSet stays false until --data-dir is read; Resolve then knows that it has to fill in
    // the default directory.
    bool help = false, version = false, headless = false, dataDirSet = false;
};

using Apply = bool (*)(const std::string& value, Parsed& p, std::string& error);

// One option: its name, the placeholder of its value (none for a flag), its help text (one
// paragraph, wrapped when shown; "{modes}" and "{data-dir}" are filled in), whether `profile`
// takes it, and what it does with its value. HelpText and ParseCommandLine both read this table.
struct Option {
    std::string_view name;
    // Besides being shown in the help, this decides parsing: when it is empty ParseOptions takes
    // no further argument, otherwise one must follow. An option that reads a value therefore needs
    // a placeholder.
    std::string_view value;
    std::string_view help;
    // Of the table's entries only --data-dir sets this; the others, --help included, are refused
    // after `profile`.
    bool profile;
    // Returns true, or false with `error` filled in. It runs each time its option is given, so
    // `--seed 1 --seed 2` leaves the seed at 2.
    Apply apply;
};

// A whole number written with digits only: "-0" or "+5" is no count.
template <class T>
bool ParseCount(const std::string& text, T& value) {
    // The digit test comes before from_chars because that would accept a minus sign for a signed
    // T, as --frames uses.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for T fails through ec: 4294967296 is refused for the 32-bit seed.
    // Leading zeros pass, so "007" is 7.
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Reads a finite decimal number and leaves its range, sign included, to the caller; --start-kmh
// uses it for a speed too. The whole text must be consumed, so "1.5s" fails at the "s", while
// "1e3" gives 1000. from_chars also understands "inf" and "nan", which is why isfinite is asked.
bool ParseSeconds(const std::string& text, float& value) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

std::string GameModeNames() {
    std::string names;
    // The separator goes in front of each name but the first, so the list has no trailing comma.
    for (const auto& [mode, name] : kGameModeNames) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

// Checks the name but stores the text itself, not the parsed mode; Resolve relies on that, reading
// an empty string as "option not given". `option` is there for the error message, since --mode and
// --autopilot share this.
bool ParseMode(const char* option, const std::string& v, std::string& mode, std::string& error) {
    if (!ParseGameMode(v)) {
        error = std::string(option) + " needs a game mode (" + GameModeNames() + "), not " + Quoted(v);
        return false;
    }
    mode = v;
    return true;
}

// Longer than any drive a test or a person asks of the built-in driver, or of a screenshot.
constexpr float kMaxSimulatedSeconds = 1e6f;

// The order here is the order of the help text. The functions capture nothing, which lets them
// convert to plain Apply pointers, and the flags' `return p.x = true` both stores the flag and
// reports success.
constexpr Option kOptions[] = {
    {"--headless", "", "run without window or audio device (fixed 1/60 s frames)", false,
     [](const std::string&, Parsed& p, std::string&) { return p.headless = true; }},
    {"--frames", "N", "with --headless: run N frames (0 or more), then quit as the application quits", false,
     [](const std::string& v, Parsed& p, std::string& error) {
         int n = 0;
         if (!ParseCount(v, n)) {
             error = "--frames needs a whole number of frames, not " + Quoted(v);
             return false;
         }
         // Stored as an optional, so that a given 0 differs from no --frames at all: Resolve tests
         // whether it is present, not its value.
         p.cl.frames = n;
         return true;
     }},
    {"--data-dir", "DIR", "directory of the profile file (default: {data-dir})", true,
     [](const std::string& v, Parsed& p, std::string& error) {
         if (v.empty()) {
             error = "--data-dir needs a non-empty directory";
             return false;
         }
         // Trailing slashes go, but one character is kept: "/data/k//" becomes "/data/k", while
         // "/" stays the root instead of turning into an empty path.
         std::string dir = v;
         while (dir.size() > 1 && dir.back() == '/') dir.pop_back();  // the profile path adds its own
         p.cl.dataDir = dir;
         return p.dataDirSet = true;
     }},
    {"--seed", "N", "seed of the random generator (default 1)", false,
     [](const std::string& v, Parsed& p, std::string& error) {
         if (!ParseCount(v, p.cl.seed)) {
             error = "--seed needs a whole number from 0 to 4294967295, not " + Quoted(v);
             return false;
         }
         return true;
     }},
    {"--test-track", "SCRIPT",
     "with --headless: drive the player car on the test track from a CSV script (t,steer,gas,brake,handbrake; "
     "at most a day of simulated time) and print t,speed_kmh,gear,rpm,x,y,z,yaw_deg every 0.1 s of simulated time",
     false,
     [](const std::string& v, Parsed& p, std::string& error) {
         // An empty name has to be refused here, because Resolve takes an empty testTrackScript to
         // mean that the option was not given. The same holds for the files of --screenshot,
         // --audio-out and --input-script.
         if (v.empty()) {
             error = "--test-track needs a script file";
             return false;
         }
         p.cl.testTrackScript = v;
         return true;
     }},
    {"--start-kmh", "V", "with --test-track: start rolling at V km/h in second gear", false,
     [](const std::string& v, Parsed& p, std::string& error) {
         float kmh = 0;
         // Both ends are allowed, so 0 and 500 pass. A given 0 still counts as present in Resolve
         // and needs --test-track like other speeds.
         if (!ParseSeconds(v, kmh) || !(kmh >= 0 && kmh <= 500)) {
             error = "--start-kmh needs a speed from 0 to 500, not " + Quoted(v);
             return false;
         }
         p.cl.startKmh = kmh;
         return true;
     }},
    {"--manual", "",
     "with --test-track: automatic transmission off; with --autopilot: the driver turns the automatic "
     "transmission option off (it is saved with the profile) and shifts by swipes",
     false, [](const std::string&, Parsed& p, std::string&) { return p.cl.manual = true; }},
    {"--mode", "MODE", "start MODE as soon as the title has loaded", false,
     [](const std::string& v, Parsed& p, std::string& error) { return ParseMode("--mode", v, p.cl.mode, error); }},
    {"--screenshot", "FILE",
     "write a PNG of the frame at --at SECONDS (also headless: drawn offscreen); a plain "
     "headless run then quits",
     false,
     [](const std::string& v, Parsed& p, std::string& error) {
         if (v.empty()) {
             error = "--screenshot needs a file name";
             return false;
         }
         p.cl.screenshotPath = v;
         return true;
     }},
    {"--at", "SECONDS",
     "with --screenshot: the second of the shot, in unscaled time since start-up (the clock of --input-script, "
     "which the pause menu does not stop)",
     false,
     [](const std::string& v, Parsed& p, std::string& error) {
         float s = 0;
         // Zero is a valid time for a shot, at the very start; --max-seconds and --report-every
         // below demand more than zero.
         if (!ParseSeconds(v, s) || !(s >= 0 && s <= kMaxSimulatedSeconds)) {
             error = "--at needs a number of seconds, not " + Quoted(v);
             return false;
         }
         p.cl.screenshotAt = s;
         return true;
     }},
    {"--audio-out", "FILE",
     "write the sound of the whole run to FILE as a 48 kHz stereo 16-bit WAV, as long as the run's simulated "
     "time (headless the mix is made in step with it: the same seed and inputs give the same file); the file "
     "is finished however the run ends. With --autopilot the drive runs on 6 s past the finish, into the "
     "result music",
     false,
     [](const std::string& v, Parsed& p, std::string& error) {
         if (v.empty()) {
             error = "--audio-out needs a file name";
             return false;
         }
         p.cl.audioOut = v;
         return true;
     }},
    {"--input-script", "FILE",
     "replay device input from FILE, one action a line: SECONDS ACTION ARGS (SECONDS of unscaled time since "
     "start-up; # starts a comment). Actions: key, keydown, keyup NAME (SDL key names); click, mousedown, mousemove, "
     "mouseup X Y (drawable pixels from the top left); wheel X Y NOTCHES (positive: toward the top); touchdown, "
     "touchmove, touchup ID X Y; pad, paddown, padup "
     "BUTTON (a, b, start, dpup ...); padaxis AXIS VALUE (leftx ... righttrigger; sticks -1..1, y up; triggers "
     "0..1); tilt X Y Z (g); text STRING; resize W H; click-widget PATH; slide-widget PATH VALUE (the widget "
     "scrolled into view first; one that is covered stops the run, exit 1); dump FILE (the shown interface as "
     "JSON); screenshot FILE; quit. A headless run with a script runs as fast as it can and ends once its last "
     "action has reached the game; a malformed line stops the run before it starts (exit 2)",
     false,
     [](const std::string& v, Parsed& p, std::string& error) {
         if (v.empty()) {
             error = "--input-script needs a file name";
             return false;
         }
         p.cl.inputScript = v;
         return true;
     }},
    {"--autopilot", "MODE",
     "the built-in driver starts MODE from the title and drives it to the result, then prints one JSON line "
     "(mode, finished, totalTrip, totalTime, record, mileage, relocations, simSeconds, wallSeconds); exit 0 "
     "when the mode finished. MODE is one of {modes}",
     false,
     [](const std::string& v, Parsed& p, std::string& error) {
         return ParseMode("--autopilot", v, p.cl.autopilotMode, error);
     }},
    {"--max-seconds", "S",
     "with --autopilot: stop after S simulated seconds (FreeRoam ends there; default 120 for FreeRoam, 3600 "
     "otherwise)",
     false,
     [](const std::string& v, Parsed& p, std::string& error) {
         float s = 0;
         if (!ParseSeconds(v, s) || !(s > 0 && s <= kMaxSimulatedSeconds)) {
             error = "--max-seconds needs a number of seconds above 0, not " + Quoted(v);
             return false;
         }
         p.cl.maxSeconds = s;
         return true;
     }},
    {"--report-every", "S",
     "with --autopilot: every S simulated seconds print a JSON line on stderr (simSeconds, mileage, "
     "relocations, traffic in service and wrecks among it), for watching a long drive",
     false,
     [](const std::string& v, Parsed& p, std::string& error) {
         float s = 0;
         if (!ParseSeconds(v, s) || !(s > 0 && s <= kMaxSimulatedSeconds)) {
             error = "--report-every needs a number of seconds above 0, not " + Quoted(v);
             return false;
         }
         p.cl.reportEvery = s;
         return true;
     }},
    {"--help", "", "show this text", false,
     [](const std::string&, Parsed& p, std::string&) { return p.help = true; }},
    {"--version", "", "show the version", false,
     [](const std::string&, Parsed& p, std::string&) { return p.version = true; }},
};

// Finds an option by its exact name, so "--seed=5" is not --seed and ends as an unknown option.
// The pointer refers to the static table and stays valid for the whole run; null means no such
// option.
const Option* FindOption(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const Option& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// "  NAME VALUE" in a column, then `text` wrapped at the line width under its own column.
void AppendEntry(std::string& out, std::string_view head, std::string_view text) {
    // Help text starts after 23 characters, and a line is kept within 100 where its words allow
    // it.
    constexpr std::size_t kColumn = 23, kWidth = 100;
    std::string line = "  " + std::string(head);
    // At least one space must separate head and text. "  profile set KEY VALUE" is 23 characters
    // long, and 23 + 1 exceeds the column, so it gets its own line; a head of 22 with its indent
    // still fits with one space. Without this test the subtraction below could wrap around for a
    // longer head.
    if (line.size() + 1 > kColumn) {  // a long head takes a line of its own
        out += line + "\n";
        line.clear();
    }
    line += std::string(kColumn - line.size(), ' ');
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        // The 1 counts the space before the word. `first` keeps a word wider than the remaining
        // width from breaking the line again: it is written anyway and overruns.
        if (!first && line.size() + 1 + word.size() > kWidth) {
            out += line + "\n";
            line = std::string(kColumn, ' ');
            first = true;
        }
        line += (first ? "" : " ") + std::string(word);
        first = false;
        start = end + 1;
    }
    out += line + "\n";
}

// Replaces the placeholders of one help text, which can only be done at run time since the data
// directory depends on the user.
std::string Filled(std::string_view help) {
    std::string text(help);
    const std::pair<std::string_view, std::string> fields[] = {{"{modes}", GameModeNames()},
                                                               {"{data-dir}", DefaultDataDir()}};
    // The search resumes behind the inserted value, so a directory whose own name contains the
    // placeholder cannot make the loop run forever.
    for (const auto& [field, value] : fields)
        for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
            text.replace(at, field.size(), value);
    return text;
}

// `profile show` and `profile set KEY VALUE`; `next` is the first argument after them.
bool ParseProfileCommand(const std::vector<std::string>& args, Parsed& p, std::size_t& next, std::string& error) {
    // Without a leading `profile` this succeeds and leaves `next` alone, so option reading starts
    // at the first argument. The word counts only in first place; later on it is looked up as an
    // option and refused.
    if (args.empty() || args[0] != "profile") return true;
    if (args.size() < 2 || (args[1] != "show" && args[1] != "set")) {
        error = args.size() < 2 ? "'profile' needs a subcommand: show or set" : "unknown profile subcommand " + Quoted(args[1]);
        return false;
    }
    p.profile = true;
    next = 2;
    if (args[1] == "set") {
        // Catches an option standing where KEY or VALUE belongs: in `profile set --data-dir DIR`
        // there are four arguments, yet no key.
        if (args.size() < 4 || args[2].starts_with("--") || args[3].starts_with("--")) {
            error = "profile set needs KEY VALUE";
            return false;
        }
        // Key and value are passed on as typed; whether such a key exists is not checked during
        // parsing.
        p.cl.profileKey = args[2];
        p.cl.profileValue = args[3];
        p.profileSet = true;
        next = 4;
    }
    return true;
}

// Reads options from index `i` to the end, skipping one argument more for those that take a value.
// Needs p.profile to be settled already, as it limits which options are accepted.
bool ParseOptions(const std::vector<std::string>& args, std::size_t i, Parsed& p, std::string& error) {
    for (; i < args.size(); ++i) {
        const Option* option = FindOption(args[i]);
        if (!option || (p.profile && !option->profile)) {
            error = "unknown option " + Quoted(args[i]) + (p.profile ? std::string(" for profile ") + (p.profileSet ? "set" : "show") : "");
            return false;
        }
        std::string value;
        if (!option->value.empty()) {
            if (i + 1 >= args.size()) {
                error = std::string(option->name) + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so `--at -1` reaches the range
            // check of --at and gets its message, rather than "-1" being reported as an unknown
            // option.
            value = args[++i];
        }
        if (!option->apply(value, p, error)) return false;
    }
    return true;
}

// Which command the options make, and the combinations that make none.
bool Resolve(Parsed& p, CommandLine& out, std::string& error) {
    using Command = CommandLine::Command;
    // From here on the values are read from `out`, and only the flags beside them from `p`.
    out = std::move(p.cl);
    if (!p.dataDirSet) out.dataDir = DefaultDataDir();
    // Help and version win before any combination is checked, so `--help --frames 5` shows the
    // help. A malformed value or unknown option has failed earlier, in ParseOptions, even beside
    // --help.
    if (p.help) { out.command = Command::Help; return true; }
    if (p.version) { out.command = Command::Version; return true; }
    if (p.profile) {
        out.command = p.profileSet ? Command::ProfileSet : Command::ProfileShow;
        return true;
    }
    out.headless = p.headless;
    // True when just one of the pair is given. With a file but no time, empty() is false and
    // !screenshotAt is true: they differ, and the message asks for --at.
    if (out.screenshotPath.empty() != !out.screenshotAt) {
        error = out.screenshotAt ? "--at needs --screenshot FILE" : "--screenshot needs --at SECONDS";
        return false;
    }
    const bool shot = !out.screenshotPath.empty();
    if (!out.testTrackScript.empty() && shot) { error = "--screenshot does not apply to --test-track"; return false; }
    if (!out.testTrackScript.empty() && !out.audioOut.empty()) { error = "--audio-out does not apply to --test-track"; return false; }
    if (!out.testTrackScript.empty() && !out.inputScript.empty()) { error = "--input-script does not apply to --test-track"; return false; }
    if (!out.mode.empty() && !out.autopilotMode.empty()) { error = "--mode and --autopilot exclude each other"; return false; }
    if (!out.mode.empty() && !out.testTrackScript.empty()) { error = "--mode does not apply to --test-track"; return false; }
    // Autopilot returns before the checks further down, which is what lets it keep --max-seconds,
    // --report-every and --manual. A new autopilot rule must go inside this block.
    if (!out.autopilotMode.empty()) {
        if (!out.testTrackScript.empty()) { error = "--autopilot and --test-track exclude each other"; return false; }
        if (out.frames) { error = "--frames does not apply to --autopilot (use --max-seconds)"; return false; }
        if (out.startKmh) { error = "--start-kmh needs --test-track"; return false; }
        out.command = Command::Autopilot;
        return true;
    }
    // No autopilot is left at this point, so its two limits have nothing to apply to.
    if (out.maxSeconds) { error = "--max-seconds needs --autopilot"; return false; }
    if (out.reportEvery) { error = "--report-every needs --autopilot"; return false; }
    if (!out.testTrackScript.empty()) {
        if (!p.headless) { error = "--test-track runs headless: add --headless"; return false; }
        if (out.frames) { error = "--frames does not apply to --test-track (the script sets the length)"; return false; }
        out.command = Command::TestTrack;
        return true;
    }
    // Test-track and autopilot have both returned by now; what remains is a plain run, windowed or
    // headless.
    if (out.startKmh || out.manual) { error = "--start-kmh and --manual need --test-track"; return false; }
    if (out.frames && !p.headless) { error = "--frames needs --headless"; return false; }
    out.command = p.headless ? Command::Headless : Command::Play;
    return true;
}

}  // namespace

std::string DefaultDataDir() { return Engine::DefaultPersistentDataPath(kApplicationName); }

// Builds usage, options and profile commands into one string, calling Filled on each option's text
// before wrapping, so that the real lengths of modes and directory decide the line breaks.
std::string HelpText() {
    std::string text =
        "usage: kestrel [OPTIONS]\n"
        "       kestrel profile show [--data-dir DIR]\n"
        "       kestrel profile set KEY VALUE [--data-dir DIR]\n"
        "\n"
        "Plays Kestrel in a window (F11 fullscreen, F12 screenshot into the data directory).\n"
        "\n";
    for (const Option& o : kOptions)
        AppendEntry(text, std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value)), Filled(o.help));
    text += "\n";
    // The profile commands are words rather than table entries, so their help is kept by hand and
    // must follow changes in ParseProfileCommand.
    AppendEntry(text, "profile show", "print the stored profile as JSON (stderr says which file it came from)");
    AppendEntry(text, "profile set KEY VALUE",
                "change one option of the stored profile (KEY as in the options block of profile show, VALUE true "
                "or false) or its paint (_bodyColor #RRGGBB); the game must not be running");
    return text;
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    // Clears what an earlier parse left in `out`. If Resolve fails, `out` may already hold values,
    // so callers should use it only on true.
    out = CommandLine{};
    Parsed p;
    std::size_t next = 0;
    // The && chain fixes the order: `next` must be set before ParseOptions starts from it, and a
    // failing step keeps later ones from overwriting its `error`.
    return ParseProfileCommand(args, p, next, error) && ParseOptions(args, next, p, error) && Resolve(p, out, error);
}

}  // namespace Kestrel::App
