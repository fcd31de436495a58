/*
 * Hands the parsed options to the test track and returns its result as exit status.
 */
#include <iostream>

#include "app/command_line.h"
#include "content/test_track.h"

namespace Kestrel::App {

int RunTestTrackCommand(const CommandLine& cl) {
    return Content::RunTestTrack(cl.testTrackScript, cl.startKmh, cl.manual, std::cout, std::cerr);
}

}  // namespace Kestrel::App
