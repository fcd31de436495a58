// HMAC over SHA-512 (RFC 2104), computed in one piece.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/crypto/crypto_error.h"

namespace Kestrel::Engine {

inline constexpr std::size_t kHmacSha512Size = 64;

// The 64-byte tag of `data` under `key` (any key length). Throws CryptoError if the library fails.
std::array<std::uint8_t, kHmacSha512Size> HmacSha512(std::span<const std::uint8_t> key,
                                                    std::span<const std::uint8_t> data);

}  // namespace Kestrel::Engine
