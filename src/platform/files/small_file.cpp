#include "platform/files/small_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/files/file_system.h"
#include "platform/files/regular_file_reader.h"
#include "platform/files/system_error_text.h"
#include "platform/files/writable_file.h"

namespace Kestrel::Engine {
namespace {

constexpr const char* kTemporaryMark = ".tmp-";  // `name.tmp-XXXXXXXX` beside `name`
constexpr int kNameAttempts = 32;                // names tried before giving up on a temporary

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Throws unless `path` is free or holds a regular file this process may write.
void CheckReplaceable(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        ThrowFileError("cannot write", path);
    }
    if (!S_ISREG(info.st_mode)) ThrowNotAFile("cannot replace", path, info.st_mode);
    // The rename would succeed over a read-only file; the read-only bit is the user's wish to
    // keep it (root may write anything, as everywhere).
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) ThrowFileError("cannot replace", path);
}

// A new temporary file beside `path`, under a name nothing else has.
WritableFile CreateTemporary(const std::string& path, std::string& temporary) {
    std::random_device entropy;
    for (int attempt = 0;; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(entropy()));
        temporary = path + kTemporaryMark + suffix;
        try {
            return WritableFile::CreateExclusive(temporary);
        } catch (const FileError& e) {
            if (e.code() != EEXIST || attempt + 1 >= kNameAttempts)
                throw FileError("cannot write '" + path + "': " + std::strerror(e.code() ? e.code() : EEXIST),
                                e.reason(), e.code(), std::strerror(e.code() ? e.code() : EEXIST));
        }
    }
}

}  // namespace

std::vector<std::uint8_t> ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    return ReadRegularFile(path, false, maxBytes);
}

std::optional<std::vector<std::uint8_t>> ReadSmallFileIfPresent(const std::string& path, std::size_t maxBytes) {
    try {
        return ReadRegularFile(path, false, maxBytes);
    } catch (const FileError& e) {
        if (e.reason() == FileError::Reason::Missing) return std::nullopt;
        throw;
    }
}

void ReplaceSmallFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    CheckReplaceable(path);
    std::string temporary;
    WritableFile file = CreateTemporary(path, temporary);
    try {
        file.WriteAll(bytes);
        file.Sync();
        file.Close();
        // rename() replaces the name itself: should a link have appeared at `path` meanwhile, the
        // link is replaced, and nothing it points to is touched.
        if (::rename(temporary.c_str(), path.c_str()) != 0) ThrowFileError("cannot replace", path);
    } catch (const FileError& e) {
        ::unlink(temporary.c_str());
        // Name the file the caller knows, not its temporary.
        if (e.code() != 0)
            throw FileError("cannot write '" + path + "': " + std::strerror(e.code()), e.reason(), e.code(), std::strerror(e.code()));
        throw;
    }
    SyncDirectory(ParentDirectory(path));
}

bool CreateNewFile(const std::string& path) {
    try {
        WritableFile::CreateExclusive(path).Close();
        return true;
    } catch (const FileError& e) {
        if (e.code() == EEXIST) return false;
        throw;
    }
}

void RemoveStaleTemporaries(const std::string& path) {
    const std::string dir = ParentDirectory(path);
    const std::string prefix = BaseName(path) + kTemporaryMark;
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            ::unlinkat(::dirfd(listing), name.c_str(), 0);  // removes a link itself, never its target
    }
    ::closedir(listing);
}

}  // namespace Kestrel::Engine
