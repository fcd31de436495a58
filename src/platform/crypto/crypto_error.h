// The one error type of the crypto service: bad input to a cipher or a failure inside the library.
#pragma once

#include <stdexcept>

namespace Kestrel::Engine {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Kestrel::Engine
