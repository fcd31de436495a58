// Builds FileError messages from errno, shared by the file service's sources.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/file_error.h"

namespace Kestrel::Engine {

// "cannot WHAT 'PATH': the system's reason"; ENOENT and ENOTDIR count as a missing file.
[[noreturn]] inline void ThrowFileError(const std::string& what, const std::string& path, int error = errno) {
    const FileError::Reason reason =
        error == ENOENT || error == ENOTDIR ? FileError::Reason::Missing : FileError::Reason::Other;
    throw FileError(what + " '" + path + "': " + std::strerror(error), reason, error, std::strerror(error));
}

// What a file type is called in messages ("a directory" where a regular file was expected).
inline const char* FileTypeName(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISREG(mode)) return "a regular file";
    return "a special file";
}

[[noreturn]] inline void ThrowNotAFile(const std::string& what, const std::string& path, mode_t mode) {
    const std::string detail = std::string("it is ") + FileTypeName(mode) + ", not a regular file";
    throw FileError(what + " '" + path + "': " + detail, FileError::Reason::NotAFile, 0, detail);
}

}  // namespace Kestrel::Engine
