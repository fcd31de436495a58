// Whole-file operations on the local file system. Every failure throws FileError.
//
// Two kinds of path meet here. Files of the data directory (the profile, its backup and the small
// files beside them) go through small_file.h, which never follows a link at the file's own name.
// Paths the user typed (a screenshot's, a tool's input) are taken as they are: links followed,
// a device or pipe written to as such.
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

// True when anything at all is at `path`, a dangling link included (the link itself is looked at).
bool Exists(const std::string& path);

// Creates `path` and any missing parents; nothing happens when it exists already as a directory
// (or a link to one). Throws FileError when something else is in the way.
void CreateDirectories(const std::string& path);

// The whole content of a regular file a user named (links followed). A pipe or device is refused
// without waiting on it.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Writes `bytes` to a path a user named. A regular file (or a new name) is replaced atomically:
// written beside it, synced and renamed over it, so a failure leaves what was there before and
// never a truncated file. Anything else (a device, a pipe, a dangling link) is opened and written
// as it is, every write and the close checked.
void WriteUserFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Renames `from` to `to` unless something is at `to` already: true when renamed, false when `to`
// was taken. Never replaces anything. Throws FileError on other failures.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

// Removes the name `path` (a link itself, never its target); nothing when it is absent.
void RemoveFile(const std::string& path);

// Syncs a directory's entries (a newly created or replaced file name) to the disk.
void SyncDirectory(const std::string& path);

// The directory part of a path ("" for a bare file name).
std::string ParentDirectory(const std::string& path);

}  // namespace Kestrel::Engine
