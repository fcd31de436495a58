#include "platform/files/regular_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/files/system_error_text.h"

namespace Kestrel::Engine {
namespace {

// Closes a read descriptor on every path out of a function.
class ReadDescriptor {
public:
    explicit ReadDescriptor(int fd) : fd_(fd) {}
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    ~ReadDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void ThrowTooLarge(const std::string& path, std::size_t maxBytes) {
    throw FileError("cannot read '" + path + "': it is larger than " + std::to_string(maxBytes) + " bytes",
                    FileError::Reason::TooLarge);
}

}  // namespace

std::vector<std::uint8_t> ReadRegularFile(const std::string& path, bool followLinks, std::size_t maxBytes) {
    // O_NONBLOCK: a named pipe would otherwise block the open until a writer comes, for ever.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    ReadDescriptor fd(::open(path.c_str(), flags));
    if (fd.get() < 0) {
        const int error = errno;
        struct stat info {};
        // ELOOP is what O_NOFOLLOW gives for a link; ENXIO what a socket gives.
        if ((error == ELOOP || error == ENXIO) && ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            ThrowNotAFile("cannot read", path, info.st_mode);
        ThrowFileError("cannot open", path, error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) ThrowFileError("cannot stat", path);
    if (!S_ISREG(info.st_mode)) ThrowNotAFile("cannot read", path, info.st_mode);
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    if (size > maxBytes) ThrowTooLarge(path, maxBytes);

    // Read to the end rather than to the length seen at the start; one byte past the expected
    // length tells the end without a second call in the common case.
    const std::size_t cap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::vector<std::uint8_t> bytes;
    std::size_t done = 0;
    std::size_t want = size + 1;
    for (;;) {
        bytes.resize(std::min(want, cap));
        if (done == bytes.size()) ThrowTooLarge(path, maxBytes);  // grew past the bound while read
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("cannot read", path);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        if (done == bytes.size()) want = bytes.size() + std::max<std::size_t>(4096, bytes.size() / 2);
    }
    if (done > maxBytes) ThrowTooLarge(path, maxBytes);
    bytes.resize(done);
    return bytes;
}

}  // namespace Kestrel::Engine
