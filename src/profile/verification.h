// The profile file's authentication: an HMAC-SHA-512 tag in front of the content, under the
// build's fixed key (the KESTREL_PROFILE_HMAC_KEY build setting).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace Kestrel {

// Raised when a tag does not match; deliberately says nothing about why.
class VerificationError : public std::runtime_error {
public:
    VerificationError() : std::runtime_error("") {}
};

class Verification {
public:
    Verification() = delete;

    // The 64-byte tag of `content`, then `content`.
    static std::vector<std::uint8_t> AddHMAC(std::span<const std::uint8_t> content);
    // Splits off the tag (the first 64 bytes, fewer if the input is shorter) and returns the rest
    // when the tag is right; throws VerificationError otherwise. The comparison takes the same
    // time wherever the tags differ.
    static std::vector<std::uint8_t> TryGetContent(std::span<const std::uint8_t> bytes);

private:
    // A fresh copy on every access, so no caller can alter the key.
    static std::vector<std::uint8_t> key();
};

}  // namespace Kestrel
