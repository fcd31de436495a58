#include <iostream>

#include "app/command_line.h"

namespace Kestrel::App {

int RunTestTrackCommand(const CommandLine&) {
    std::cerr << "kestrel: the test track is not built yet\n";
    return 2;
}

}  // namespace Kestrel::App
