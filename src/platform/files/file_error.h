// The one error type of the file service; the message names the path and the system's reason.
#pragma once

#include <stdexcept>
#include <string>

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

    explicit FileError(const std::string& message, Reason reason = Reason::Other, int code = 0)
        : std::runtime_error(message), reason_(reason), code_(code) {}

    Reason reason() const { return reason_; }
    // The errno of the failing call, 0 when the service itself refused.
    int code() const { return code_; }

private:
    Reason reason_;
    int code_;
};

}  // namespace Kestrel::Engine
