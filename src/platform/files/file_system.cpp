/*
 * Answers questions about paths and creates, writes, renames, removes and syncs what they name.
 * The yes-or-no queries turn system errors into false, while the operations throw FileError.
 * WriteUserFile chooses between replacing a file and writing in place by what it finds at the
 * path. No state is kept between calls, so each answer holds only for the moment it was taken.
 */
#include "platform/files/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/files/regular_file_reader.h"
#include "platform/files/small_file.h"
#include "platform/files/system_error_text.h"
#include "platform/files/writable_file.h"

namespace Kestrel::Engine {

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void CreateDirectories(const std::string& path) {
    if (IsDirectory(path)) return;
    struct stat info {};
    // stat names what a link leads to; lstat then catches a dangling link, for which stat fails
    // although the name is taken.
    if (::stat(path.c_str(), &info) == 0 || ::lstat(path.c_str(), &info) == 0)
        throw FileError("cannot create directory '" + path + "': " + FileTypeName(info.st_mode) + " is in its place");
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) ThrowFileError("cannot create directory", path, ec.value());
    // Looks again, since something else may have taken the name after the first check.
    if (!IsDirectory(path)) throw FileError("cannot create directory '" + path + "': something else is in its place");
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) { return ReadRegularFile(path, true, SIZE_MAX); }

void WriteUserFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) ThrowFileError("cannot write", path);
        ReplaceSmallFile(path, bytes);  // a new name: made whole or not at all
        return;
    }
    // A link to a regular file: replace the file it leads to, the way writing through it would.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    // Replacing the resolved path keeps the user's link and changes its target; replacing `path`
    // itself would put a regular file where the link was. For a dangling link realpath gives null,
    // and the write in place below takes over.
    if (real && ::stat(real.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        ReplaceSmallFile(real.get(), bytes);
        return;
    }
    WritableFile file = WritableFile::CreateOrTruncate(path);
    file.WriteAll(bytes);
    file.Sync();
    file.Close();
}

// Leaves the test for a taken name to the kernel, in the same step as the rename. A separate check
// beforehand would leave a gap in which another process could create `to`.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) ThrowFileError("cannot rename '" + from + "' to", to);
    // A file system without the no-replace flag: a second name refuses a taken one just the same.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        ThrowFileError("cannot rename '" + from + "' to", to);
    }
    // Until this succeeds the file has both names. If it throws, `to` already exists and `from` is
    // still there.
    if (::unlink(from.c_str()) != 0) ThrowFileError("cannot remove", from);
    return true;
}

void RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowFileError("cannot remove", path);
}

void SyncDirectory(const std::string& path) {
    // ParentDirectory gives "" for a bare file name, so its result can be passed straight in and
    // means the current directory.
    const std::string dir = path.empty() ? std::string(".") : path;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowFileError("cannot open directory", dir);
    // Some file systems cannot sync a directory and say so; the data itself was synced already.
    const bool failed = ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (failed) ThrowFileError("cannot sync directory", dir, error);
}

// Works on the text alone, without touching the disk: "a/b.txt" gives "a", and "a/b/" gives "a/b".
std::string ParentDirectory(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace Kestrel::Engine
