// kestrel: the game, its headless run, the test track and the profile tools.
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"

using Kestrel::App::CommandLine;

int main(int argc, char** argv) {
    // The program's own name in argv[0] is dropped, so the parser sees only what the user typed.
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl;
    std::string error;
    // A command line that does not parse ends with status 2, the same status RunProfileSet gives
    // for a bad key or value; work that fails gives 1.
    if (!Kestrel::App::ParseCommandLine(args, cl, error)) {
        std::cerr << "kestrel: " << error << " (see kestrel --help)\n";
        return 2;
    }
    switch (cl.command) {
        case CommandLine::Command::Help: std::cout << Kestrel::App::HelpText(); return 0;
        case CommandLine::Command::Version: std::cout << "kestrel " << KESTREL_VERSION << "\n"; return 0;
        case CommandLine::Command::ProfileShow: return Kestrel::App::RunProfileShow(cl);
        case CommandLine::Command::ProfileSet: return Kestrel::App::RunProfileSet(cl);
        case CommandLine::Command::TestTrack: return Kestrel::App::RunTestTrackCommand(cl);
        case CommandLine::Command::Autopilot: return Kestrel::App::RunAutopilotCommand(cl);
        // Both share one run: RunPlayCommand reads cl.headless itself to choose the pump and how a
        // claimed data directory is reported.
        case CommandLine::Command::Play:
        case CommandLine::Command::Headless: return Kestrel::App::RunPlayCommand(cl);
    }
    return 0;
}
