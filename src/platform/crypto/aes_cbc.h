// AES-256 in CBC mode with PKCS#7 padding, the whole message in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/crypto/crypto_error.h"

namespace Kestrel::Engine {

inline constexpr std::size_t kAesKeySize = 32;
inline constexpr std::size_t kAesBlockSize = 16;

// Encrypts `plaintext` (any length, empty included); the result is 1 to 16 bytes longer, a
// multiple of 16. Throws CryptoError when the key is not 32 bytes or the vector not 16.
std::vector<std::uint8_t> Aes256CbcEncrypt(std::span<const std::uint8_t> key,
                                           std::span<const std::uint8_t> iv,
                                           std::span<const std::uint8_t> plaintext);

// The inverse. Throws CryptoError on an empty input, a length that is not a multiple of 16, or
// padding that does not check out (the usual sign of a wrong key).
std::vector<std::uint8_t> Aes256CbcDecrypt(std::span<const std::uint8_t> key,
                                           std::span<const std::uint8_t> iv,
                                           std::span<const std::uint8_t> ciphertext);

}  // namespace Kestrel::Engine
