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
    return WritableFile(fd, path, !existed);
}

WritableFile::WritableFile(WritableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), created_(other.created_) {}

WritableFile& WritableFile::operator=(WritableFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        created_ = other.created_;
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
        done += static_cast<std::size_t>(n);
    }
}

void WritableFile::Sync() {
    if (fd_ < 0) throw FileError("sync of a closed file '" + path_ + "'");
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
