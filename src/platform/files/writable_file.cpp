#include "platform/files/writable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/files/file_system.h"
#include "platform/files/system_error_text.h"

namespace Kestrel::Engine {

WritableFile WritableFile::CreateOrTruncate(const std::string& path) {
    // Whether the name is new decides whether the directory needs a sync later.
    struct stat info {};
    const bool existed = ::stat(path.c_str(), &info) == 0;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ThrowFileError("cannot open for writing", path);
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowFileError("cannot stat", path, error);
    }
    return WritableFile(fd, path, !existed, S_ISREG(info.st_mode));
}

WritableFile WritableFile::CreateExclusive(const std::string& path) {
    // O_EXCL with O_CREAT refuses any existing name, links (even dangling ones) included.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) ThrowFileError("cannot create", path);
    // Not marked as created: such a file is renamed into place, and the rename's directory sync
    // covers its name.
    return WritableFile(fd, path, false, true);
}

WritableFile::WritableFile(WritableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      created_(other.created_),
      regular_(other.regular_) {}

WritableFile& WritableFile::operator=(WritableFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        created_ = other.created_;
        regular_ = other.regular_;
    }
    return *this;
}

WritableFile::~WritableFile() {
    if (fd_ >= 0) ::close(fd_);
}

void WritableFile::WriteAll(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw FileError("write to a closed file '" + path_ + "'");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("cannot write", path_);
        }
        if (n == 0) ThrowFileError("cannot write", path_, ENOSPC);  // a device that takes nothing more
        done += static_cast<std::size_t>(n);
    }
}

void WritableFile::Sync() {
    if (fd_ < 0) throw FileError("sync of a closed file '" + path_ + "'");
    if (!regular_) return;  // a pipe or device has nothing to push to a disk
    if (::fsync(fd_) != 0) ThrowFileError("cannot sync", path_);
    if (created_) {
        SyncDirectory(ParentDirectory(path_));
        created_ = false;
    }
}

void WritableFile::Close() {
    if (fd_ < 0) return;
    const int fd = std::exchange(fd_, -1);
    // The descriptor is gone after close() whatever it returns; EINTR must not be retried on Linux.
    if (::close(fd) != 0 && errno != EINTR) ThrowFileError("cannot close", path_);
}

}  // namespace Kestrel::Engine
