/*
 * Assembles the key and initialisation-vector texts character by character and hands their bytes
 * to the platform's AES-256-CBC routines. Both directions build the texts through the same two
 * functions, so they cannot drift apart.
 */
#include "profile/encryption.h"

#include <stdexcept>

#include "kestrel/profile_keys.h"
#include "platform/crypto/aes_cbc.h"

namespace Kestrel {
namespace {

// A view, not a copy: the string must outlive the span, which is why Encrypt and Decrypt keep both
// texts in named locals.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

template <std::size_t N>
char CharAt(const std::array<std::uint8_t, N>& chars, int i) {
    // With counting from 1, i = 1 reads element 0 and i = N the last one; 0 and N + 1 both throw.
    if (i < 1 || static_cast<std::size_t>(i) > N) throw std::out_of_range("profile key index out of range");
    return static_cast<char>(chars[static_cast<std::size_t>(i) - 1]);
}

}  // namespace

std::vector<std::uint8_t> Encryption::Encrypt(std::span<const std::uint8_t> bytes) {
    const std::string k = key();
    const std::string v = iv();
    return Engine::Aes256CbcEncrypt(Bytes(k), Bytes(v), bytes);
}

std::vector<std::uint8_t> Encryption::Decrypt(std::span<const std::uint8_t> bytes) {
    const std::string k = key();
    const std::string v = iv();
    return Engine::Aes256CbcDecrypt(Bytes(k), Bytes(v), bytes);
}

std::string Encryption::key() {
    std::string text;
    for (int i = 1; i <= static_cast<int>(ProfileKeys::kAesKeyChars.size()); ++i) text += B(i);
    return text;
}

std::string Encryption::iv() {
    std::string text;
    for (int i = 1; i <= static_cast<int>(ProfileKeys::kAesIvChars.size()); ++i) text += A(i);
    return text;
}

char Encryption::A(int i) { return CharAt(ProfileKeys::kAesIvChars, i); }

char Encryption::B(int i) { return CharAt(ProfileKeys::kAesKeyChars, i); }

}  // namespace Kestrel
