// Whole-file operations on the local file system. Every failure throws FileError.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_error.h"

namespace Kestrel::Engine {

// True when `path` names a directory (following links); false when absent or something else.
bool IsDirectory(const std::string& path);

// True when `path` names a regular file (following links).
bool IsFile(const std::string& path);

// Creates `path` and any missing parents; nothing happens when it exists already as a directory.
void CreateDirectories(const std::string& path);

// The whole content of a regular file, as long as the file system says the file is.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Creates or truncates `path`, writes `bytes` and syncs it to the disk before returning.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Copies `from` over `to` (replacing it) and syncs the copy and its directory to the disk before
// returning, so that the copy survives a power cut that comes right after.
void CopyFileDurably(const std::string& from, const std::string& to);

// Syncs a directory's entries (a newly created or replaced file name) to the disk.
void SyncDirectory(const std::string& path);

// The directory part of a path ("" for a bare file name).
std::string ParentDirectory(const std::string& path);

}  // namespace Kestrel::Engine
