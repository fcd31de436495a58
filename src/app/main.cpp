// kestrel: the game, its headless run, the test track and the profile tools.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "profile/profile_file.h"

namespace {

using Kestrel::App::CommandLine;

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
        case CommandLine::Command::Headless: return Kestrel::App::RunPlayCommand(cl);
    }
    return 0;
}
