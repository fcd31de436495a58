/*
 * Computes an HMAC-SHA-512 tag with OpenSSL's EVP_MAC interface. Each call fetches the algorithm,
 * makes a context, and runs init, update and final once, so calls share no changing state. The two
 * handles are owned by smart pointers, which free them when a step throws.
 */
#include "platform/crypto/hmac_sha512.h"

#include <memory>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace Kestrel::Engine {
namespace {

struct MacDeleter {
    void operator()(EVP_MAC* m) const { EVP_MAC_free(m); }
};
struct MacContextDeleter {
    void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};

}  // namespace

std::array<std::uint8_t, kHmacSha512Size> HmacSha512(std::span<const std::uint8_t> key,
                                                    std::span<const std::uint8_t> data) {
    std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac) throw CryptoError("HMAC is not available");
    std::unique_ptr<EVP_MAC_CTX, MacContextDeleter> ctx(EVP_MAC_CTX_new(mac.get()));
    if (!ctx) throw CryptoError("cannot allocate an HMAC context");

    // A writable array because the parameter constructor takes a plain char pointer. The parameter
    // only points at it, so it must outlive the init call; the length 0 there means the name is
    // measured up to its terminator.
    char digest[] = "SHA512";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // An empty key is legal HMAC; the library still wants a non-null pointer for it.
    static const std::uint8_t kNoKey = 0;
    const std::uint8_t* keyBytes = key.empty() ? &kNoKey : key.data();
    if (EVP_MAC_init(ctx.get(), keyBytes, key.size(), params) != 1) throw CryptoError("cannot set up HMAC-SHA-512");
    if (!data.empty() && EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1)
        throw CryptoError("HMAC-SHA-512 failed");

    std::array<std::uint8_t, kHmacSha512Size> tag{};
    std::size_t length = 0;
    // A tag of another length counts as a failure, so a partly filled array is never returned.
    if (EVP_MAC_final(ctx.get(), tag.data(), &length, tag.size()) != 1 || length != tag.size())
        throw CryptoError("HMAC-SHA-512 failed");
    return tag;
}

}  // namespace Kestrel::Engine
