// The profile file's cipher: AES-256-CBC with PKCS#7 padding under the build's fixed key and
// initialisation vector (set with the KESTREL_PROFILE_AES_* build settings).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Kestrel {

class Encryption {
public:
    Encryption() = delete;

    // The whole input in one piece; the result is a whole number of 16-byte blocks.
    static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> bytes);
    // Throws Engine::CryptoError when the length is not a positive multiple of 16 or the padding
    // does not check out.
    static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> bytes);

private:
    // Built afresh on every access so that the texts never sit whole in the program's data.
    static std::string key();
    static std::string iv();
    // Characters of the initialisation-vector text (A) and the key text (B), counted from 1.
    static char A(int i);
    static char B(int i);
};

}  // namespace Kestrel
