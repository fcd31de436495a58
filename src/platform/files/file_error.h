// The one error type of the file service; the message names the path and the system's reason.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace Kestrel::Engine {

class FileError : public std::runtime_error {
public:
    // What went wrong, as far as callers decide differently on it.
    enum class Reason {
        Missing,   // nothing at the path (or a directory on the way is missing or not a directory)
        NotAFile,  // a symbolic link, directory, pipe, socket or device where a regular file belongs
        TooLarge,  // a regular file larger than the reader's bound
        Other,     // anything else the system reported: permissions, I/O, a full disk...
    };

    explicit FileError(const std::string& message, Reason reason = Reason::Other, int code = 0, std::string detail = {})
        : std::runtime_error(message), reason_(reason), code_(code), detail_(std::move(detail)) {}

    Reason reason() const { return reason_; }
    // The errno of the failing call, 0 when the service itself refused.
    int code() const { return code_; }
    // The reason alone, without the operation and the path ("it is a named pipe, not a regular
    // file", "Permission denied"); the whole message when none was given apart.
    std::string detail() const { return detail_.empty() ? what() : detail_; }

private:
    Reason reason_;
    int code_;
    std::string detail_;
};

}  // namespace Kestrel::Engine
