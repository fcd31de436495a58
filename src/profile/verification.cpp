/*
 * Puts a keyed tag in front of content and later checks and removes it. Both directions compute
 * the tag over the content alone with the same key, so what AddHMAC returns passes TryGetContent
 * under that key.
 */
#include "profile/verification.h"

#include <algorithm>

#include "kestrel/profile_keys.h"
#include "platform/crypto/constant_time.h"
#include "platform/crypto/hmac_sha512.h"

namespace Kestrel {

std::vector<std::uint8_t> Verification::AddHMAC(std::span<const std::uint8_t> content) {
    const auto tag = Engine::HmacSha512(key(), content);
    std::vector<std::uint8_t> out(tag.size() + content.size());
    std::copy(tag.begin(), tag.end(), out.begin());
    std::copy(content.begin(), content.end(), out.begin() + static_cast<std::ptrdiff_t>(tag.size()));
    return out;
}

std::vector<std::uint8_t> Verification::TryGetContent(std::span<const std::uint8_t> bytes) {
    // Capped so that short input cannot make the split run past the end: 10 bytes give a 10-byte
    // tag and empty content.
    const std::size_t tagLength = std::min(bytes.size(), Engine::kHmacSha512Size);
    const auto stored = bytes.first(tagLength);
    const auto content = bytes.subspan(tagLength);
    const auto computed = Engine::HmacSha512(key(), content);
    if (!Engine::ConstantTimeEqual(computed, stored)) throw VerificationError();
    return {content.begin(), content.end()};
}

std::vector<std::uint8_t> Verification::key() {
    return {ProfileKeys::kHmacKey.begin(), ProfileKeys::kHmacKey.end()};
}

}  // namespace Kestrel
