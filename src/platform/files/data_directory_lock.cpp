#include "platform/files/data_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/files/file_system.h"
#include "platform/files/system_error_text.h"

namespace Kestrel::Engine {
namespace {

// A holder letting go between our open and our lock makes us retry with the new file.
constexpr int kAttempts = 8;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The process id a holder wrote into the lock file, when it is one.
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string pid(text, static_cast<std::size_t>(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return {};
    return pid;
}

}  // namespace

DataDirectoryLock DataDirectoryLock::Acquire(const std::string& directory) {
    DataDirectoryLock lock = TryAcquire(directory);
    // A directory made for a lock that was not had goes again.
    if (lock.status_ != Status::Held && lock.createdDirectory_) ::rmdir(directory.c_str());
    return lock;
}

DataDirectoryLock DataDirectoryLock::TryAcquire(const std::string& directory) {
    DataDirectoryLock lock;
    lock.directory_ = directory;
    const std::string path = directory + "/" + kFileName;
    try {
        if (!IsDirectory(directory)) {
            CreateDirectories(directory);
            lock.createdDirectory_ = true;
        }
    } catch (const FileError& e) {
        lock.message_ = std::string("cannot lock the data directory: ") + e.what();
        return lock;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // O_NONBLOCK: a pipe in the lock file's place must not hang the start.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        // A read-only directory may still hold a lock file of a game that could write there.
        if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            struct stat info {};
            if (error == ELOOP && ::lstat(path.c_str(), &info) == 0)
                lock.message_ = "cannot lock the data directory: '" + path + "' is " + FileTypeName(info.st_mode);
            else
                lock.message_ = "cannot lock the data directory: '" + path + "': " + std::strerror(error);
            return lock;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            lock.message_ = "cannot lock the data directory: '" + path + "' is not a regular file";
            ::close(fd);
            return lock;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                const std::string holder = HolderOf(fd);
                lock.status_ = Status::Busy;
                lock.message_ = "another game" + (holder.empty() ? std::string() : " (process " + holder + ")") +
                                " is using the data directory " + directory;
            } else {
                lock.message_ = "cannot lock the data directory: '" + path + "': " + std::strerror(error);
            }
            ::close(fd);
            return lock;
        }
        // Still the file at the name? A holder may have removed it between our open and our lock.
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !SameFile(named, opened)) {
            ::close(fd);
            continue;
        }
        // Who holds it, for the message a second game gives (best effort: a read-only lock works too).
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
        lock.fd_ = fd;
        lock.status_ = Status::Held;
        lock.message_.clear();
        return lock;
    }
    lock.message_ = "cannot lock the data directory " + directory + ": its lock file keeps changing";
    return lock;
}

DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept
    : status_(other.status_),
      message_(std::move(other.message_)),
      directory_(std::move(other.directory_)),
      fd_(std::exchange(other.fd_, -1)),
      createdDirectory_(other.createdDirectory_) {
    other.status_ = Status::Unavailable;
}

DataDirectoryLock& DataDirectoryLock::operator=(DataDirectoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        status_ = std::exchange(other.status_, Status::Unavailable);
        message_ = std::move(other.message_);
        directory_ = std::move(other.directory_);
        fd_ = std::exchange(other.fd_, -1);
        createdDirectory_ = other.createdDirectory_;
    }
    return *this;
}

DataDirectoryLock::~DataDirectoryLock() { Release(); }

void DataDirectoryLock::Release() {
    if (fd_ < 0) return;
    // Removed while still locked, so that nobody can lock this file after we let go.
    const std::string path = directory_ + "/" + kFileName;
    struct stat opened {}, named {};
    if (::fstat(fd_, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named))
        ::unlink(path.c_str());
    ::close(std::exchange(fd_, -1));
    if (createdDirectory_) ::rmdir(directory_.c_str());  // only succeeds while it is empty
    status_ = Status::Unavailable;
}

}  // namespace Kestrel::Engine
