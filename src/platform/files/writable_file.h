// A file opened for writing from its start: created, or truncated to length 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/files/file_error.h"

namespace Kestrel::Engine {

class WritableFile {
public:
    // Opens `path` for writing, creating it or truncating it to length 0; links are followed (for
    // paths the user named). Throws FileError.
    static WritableFile CreateOrTruncate(const std::string& path);
    // Creates `path` as a new regular file: fails when anything is there already, a dangling link
    // included, so nothing outside the directory is ever reached. Sync() leaves its directory
    // alone: such files are renamed into place, and that rename syncs the directory. Throws
    // FileError (code EEXIST when the name is taken).
    static WritableFile CreateExclusive(const std::string& path);

    WritableFile(WritableFile&& other) noexcept;
    WritableFile& operator=(WritableFile&& other) noexcept;
    WritableFile(const WritableFile&) = delete;
    WritableFile& operator=(const WritableFile&) = delete;
    // Closes the file if still open; errors on this path are dropped (use Close to see them).
    ~WritableFile();

    // Writes all of `bytes` at the current position, however many calls the system needs.
    void WriteAll(std::span<const std::uint8_t> bytes);
    // Pushes the content to the disk; a newly created file also gets its directory entry synced.
    void Sync();
    // Closes the file; throws if the system reports an error while closing (a delayed write error
    // of a network or full file system shows here).
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    // Whether the open file is a regular one (false for a device or pipe the user named).
    bool IsRegular() const { return regular_; }

private:
    WritableFile(int fd, std::string path, bool created, bool regular)
        : fd_(fd), path_(std::move(path)), created_(created), regular_(regular) {}

    int fd_ = -1;
    std::string path_;
    bool created_ = false;
    bool regular_ = true;
};

}  // namespace Kestrel::Engine
