// The small files of the data directory (the profile and its backup, the player-name and key
// binding files), read and written so that whatever else is found at their names cannot hurt:
//
//  - A link at the file's name is never followed and a pipe, socket, device or directory is
//    neither read nor written (the data directory itself may be a link). Opening never blocks:
//    a pipe is opened non-blocking and refused on sight.
//  - A read is bounded: a file larger than the bound is refused before any of it is read.
//  - A write replaces the file atomically: the bytes go to a new temporary file beside it (a
//    unique name, created exclusively), are synced, and the temporary is renamed over the file,
//    then the directory is synced. A reader, or a process killed at any moment, sees the old
//    file or the new one, never a mix or a truncated file.
//
//     std::vector<std::uint8_t> bytes = ReadSmallFile(dir + "/bindings.json", 64 * 1024);
//     ReplaceSmallFile(dir + "/bindings.json", bytes);   // both throw FileError
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_error.h"

namespace Kestrel::Engine {

// The default bound of a read: far above any file the game writes (a profile is a few KiB), far
// below what would hurt to hold in memory.
inline constexpr std::size_t kSmallFileLimit = 4u << 20;  // bytes

// The content of the regular file at `path`. Throws FileError with reason Missing (nothing there),
// NotAFile (a link, pipe, directory...), TooLarge (more than `maxBytes`) or Other.
std::vector<std::uint8_t> ReadSmallFile(const std::string& path, std::size_t maxBytes = kSmallFileLimit);

// As ReadSmallFile, but nothing (instead of an error) when no file is at `path`.
std::optional<std::vector<std::uint8_t>> ReadSmallFileIfPresent(const std::string& path,
                                                                std::size_t maxBytes = kSmallFileLimit);

// Replaces the file at `path` with `bytes`, atomically and durably (see above); creates it when
// absent. Refuses, with reason NotAFile, when a link or anything but a regular file is at `path`,
// and refuses a file the process may not write (a read-only profile stays as it is). On failure
// the file at `path` is as it was and the temporary file is gone.
void ReplaceSmallFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Creates `path` as a new, empty regular file; false when the name is taken (by anything, a
// dangling link included). Throws FileError on other failures.
bool CreateNewFile(const std::string& path);

// Removes temporary files that ReplaceSmallFile left beside `path` when its process was killed
// mid-write. Call only while no other process can be writing `path` (holding the data directory's
// lock). Errors are ignored: a leftover is harmless.
void RemoveStaleTemporaries(const std::string& path);

}  // namespace Kestrel::Engine
