// The one error type of the file service; the message names the path and the system's reason.
#pragma once

#include <stdexcept>

namespace Kestrel::Engine {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Kestrel::Engine
