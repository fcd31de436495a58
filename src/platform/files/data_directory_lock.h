// One game per data directory: an exclusive lock on a lock file in it, held for the whole run.
//
// The lock is the kernel's (flock) on a file opened without following links, so it dies with its
// process: a game that crashed or was killed never blocks the next one. A second game on the same
// directory finds the lock taken and is told which process holds it. The holder removes the lock
// file when it lets go (and the data directory too, when it made the directory for the lock and
// nothing else came into it), checking before it takes the lock that the name still leads to the
// file it locked, so a game starting just then never locks a file that is being removed.
//
//     DataDirectoryLock lock = DataDirectoryLock::Acquire(dataDir);
//     if (lock.status() == DataDirectoryLock::Status::Busy) { report(lock.message()); return 1; }
#pragma once

#include <string>

namespace Kestrel::Engine {

class DataDirectoryLock {
public:
    enum class Status {
        Held,         // this process has the directory
        Busy,         // another process has it
        Unavailable,  // no lock could be made (a read-only or missing directory, a file in its place...)
    };

    // The name of the lock file inside the data directory.
    static constexpr const char* kFileName = "kestrel.lock";

    // Takes the lock of `directory`, creating the directory and the lock file when missing. Never
    // throws; see status() and message().
    static DataDirectoryLock Acquire(const std::string& directory);

    DataDirectoryLock(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock& operator=(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;
    // Lets go: see Release().
    ~DataDirectoryLock();

    Status status() const { return status_; }
    // For Busy and Unavailable: one line naming the directory and the reason.
    const std::string& message() const { return message_; }
    // Removes the lock file and, when Acquire made the directory and it is empty, the directory,
    // then lets go of the lock. Nothing when the lock is not held.
    void Release();

private:
    DataDirectoryLock() = default;
    static DataDirectoryLock TryAcquire(const std::string& directory);

    Status status_ = Status::Unavailable;
    std::string message_;
    std::string directory_;
    int fd_ = -1;
    bool createdDirectory_ = false;
};

}  // namespace Kestrel::Engine
