// Builds FileError messages from errno, shared by the file service's sources.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/file_error.h"

namespace Kestrel::Engine {

[[noreturn]] inline void ThrowFileError(const std::string& what, const std::string& path, int error = errno) {
    throw FileError(what + " '" + path + "': " + std::strerror(error));
}

}  // namespace Kestrel::Engine
