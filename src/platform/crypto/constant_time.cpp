/*
 * Checks byte spans for equality through OpenSSL's CRYPTO_memcmp.
 */
#include "platform/crypto/constant_time.h"

#include <openssl/crypto.h>

namespace Kestrel::Engine {

bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) return false;
    // Empty spans may carry null pointers, so they stop here.
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace Kestrel::Engine
