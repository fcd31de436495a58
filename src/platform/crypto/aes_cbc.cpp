/*
 * Encrypts or decrypts one whole message through OpenSSL's EVP interface. Both public functions
 * end in Run, where a flag picks the direction, so key, vector and length checks are the same for
 * the two. Decryption first refuses lengths that no padded message can have. Run keeps no state
 * between calls: each call fetches the cipher, sets up a new context, then goes through Update and
 * Final in that order.
 */
#include "platform/crypto/aes_cbc.h"

#include <climits>
#include <memory>

#include <openssl/evp.h>

namespace Kestrel::Engine {
namespace {

// Frees the handle on each way out of Run, the throwing ones included.
struct CipherDeleter {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::vector<std::uint8_t> Run(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                              std::span<const std::uint8_t> input, bool encrypt) {
    if (key.size() != kAesKeySize) throw CryptoError("AES-256 needs a 32-byte key");
    if (iv.size() != kAesBlockSize) throw CryptoError("AES-CBC needs a 16-byte initialisation vector");
    // The int lengths of the EVP interface, less room for the padding block.
    if (input.size() > static_cast<std::size_t>(INT_MAX) - 2 * kAesBlockSize)
        throw CryptoError("cipher input too long");

    std::unique_ptr<EVP_CIPHER, CipherDeleter> cipher(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
    if (!cipher) throw CryptoError("AES-256-CBC is not available");
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw CryptoError("cannot allocate a cipher context");
    if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1)
        throw CryptoError("cannot set up AES-256-CBC");

    // Update may hold back one block; Final adds (or strips and checks) the padding.
    std::vector<std::uint8_t> out(input.size() + kAesBlockSize);
    // Stays 0 when an empty input skips Update. Final then writes at the start of the buffer, and
    // one block of padding is the whole ciphertext.
    int written = 0;
    if (!input.empty() &&
        EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1)
        throw CryptoError(encrypt ? "encryption failed" : "decryption failed");
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        throw CryptoError(encrypt ? "encryption failed" : "bad padding");
    // Cuts the buffer to what was really produced. Encrypting 20 bytes gives 16 from Update and 16
    // from Final, so 32 of the 36 bytes stay; decrypting those 32 gives 16 and then 4.
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

}  // namespace

std::vector<std::uint8_t> Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                           std::span<const std::uint8_t> plaintext) {
    return Run(key, iv, plaintext, true);
}

std::vector<std::uint8_t> Aes256CbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                           std::span<const std::uint8_t> ciphertext) {
    if (ciphertext.empty()) throw CryptoError("ciphertext is empty");
    if (ciphertext.size() % kAesBlockSize != 0) throw CryptoError("ciphertext is not a whole number of blocks");
    return Run(key, iv, ciphertext, false);
}

}  // namespace Kestrel::Engine
