/*
 * Takes the lock first and lets its status decide the rest: busy ends in a message and no lock,
 * held leads to the clean-up, and anything else returns the lock with the files untouched.
 */
#include "app/data_directory_claim.h"

#include <SDL.h>

#include <iostream>

#include "platform/files/small_file.h"
#include "profile/profile_file.h"

namespace Kestrel::App {

std::optional<Engine::DataDirectoryLock> ClaimDataDirectory(const std::string& dataDir, ClaimNotice notice,
                                                            const std::string& also) {
    Engine::DataDirectoryLock lock = Engine::DataDirectoryLock::Acquire(dataDir);
    if (lock.status() == Engine::DataDirectoryLock::Status::Busy) {
        const std::string line = lock.message() + also;
        std::cerr << "kestrel: " << line << "\n";
        if (notice == ClaimNotice::MessageBox) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kestrel", line.c_str(), nullptr);
        return std::nullopt;
    }
    // Only the holder may clean up: without the lock, a temporary file could belong to a save
    // still in progress.
    if (lock.status() == Engine::DataDirectoryLock::Status::Held) {
        const std::string profile = dataDir + "/" + std::string(kProfileFileName);
        Engine::RemoveStaleTemporaries(profile);
        Engine::RemoveStaleTemporaries(profile + std::string(kBackupSuffix));
    }
    return lock;
}

}  // namespace Kestrel::App
