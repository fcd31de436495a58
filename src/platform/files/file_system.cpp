#include "platform/files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/files/system_error_text.h"
#include "platform/files/writable_file.h"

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

}  // namespace

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) throw FileError("cannot create directory '" + path + "': " + ec.message());
    if (!IsDirectory(path)) throw FileError("cannot create directory '" + path + "': a file is in the way");
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    ReadDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) ThrowFileError("cannot open", path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) ThrowFileError("cannot stat", path);
    if (!S_ISREG(info.st_mode)) throw FileError("not a regular file: '" + path + "'");

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("cannot read", path);
        }
        if (n == 0) throw FileError("file shrank while being read: '" + path + "'");
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    WritableFile file = WritableFile::CreateOrTruncate(path);
    file.WriteAll(bytes);
    file.Sync();
    file.Close();
}

void CopyFileDurably(const std::string& from, const std::string& to) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(from);
    WritableFile file = WritableFile::CreateOrTruncate(to);
    file.WriteAll(bytes);
    file.Sync();
    file.Close();
    // Sync() covers the directory only for a file it created; a replaced file's entry is already
    // on disk, but syncing again is cheap and keeps the promise independent of that detail.
    SyncDirectory(ParentDirectory(to));
}

void SyncDirectory(const std::string& path) {
    const std::string dir = path.empty() ? std::string(".") : path;
    ReadDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) ThrowFileError("cannot open directory", dir);
    // Some file systems cannot sync a directory and say so; the data itself was synced already.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) ThrowFileError("cannot sync directory", dir);
}

std::string ParentDirectory(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace Kestrel::Engine
