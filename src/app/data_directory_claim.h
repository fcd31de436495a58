// What a command does before it runs the game or changes the stored profile: it takes the data
// directory's lock, so that two games never save over each other, and clears the temporary files
// a save that was killed left behind.
#pragma once

#include <optional>
#include <string>

#include "platform/files/data_directory_lock.h"

namespace Kestrel::App {

enum class ClaimNotice {
    Stderr,      // headless commands and the profile tools
    MessageBox,  // the window: a message box as well, since nobody may be watching a terminal
};

// The lock (held, or unavailable when the directory cannot take one: the game then runs and its
// saves say why they fail). Nothing when another game holds it: that has then been said in one
// line, with `also` appended, and the command should exit 1.
std::optional<Engine::DataDirectoryLock> ClaimDataDirectory(const std::string& dataDir, ClaimNotice notice,
                                                            const std::string& also = "");

}  // namespace Kestrel::App
