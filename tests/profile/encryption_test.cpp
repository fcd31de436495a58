// The profile cipher and tag with the build's keys, checked against the openssl tool.
#include <gtest/gtest.h>

#include <random>

#include "openssl_tool.h"
#include "platform/crypto/crypto_error.h"
#include "profile/encryption.h"
#include "profile/verification.h"

namespace Kestrel {
namespace {

using TestTools::AsBytes;
using TestTools::Bytes;

// The fixed seed gives the same bytes in every run, so a failure can be repeated. Each draw has 32
// bits, of which the cast keeps the low eight.
Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

TEST(Encryption, AgreesWithOpensslUnderTheBuildKeys) {
    // The lengths cover empty input, a part block, exactly one 16-byte block, two blocks plus one
    // byte, and a long run.
    for (std::size_t length : {0u, 5u, 16u, 33u, 2048u}) {
        SCOPED_TRACE(length);
        const Bytes plain = RandomBytes(length, static_cast<unsigned>(length) + 1);
        const Bytes cipher = Encryption::Encrypt(plain);
        EXPECT_EQ(cipher, TestTools::OpensslEncrypt(plain));
        // Decrypting with both sides matters: a mistake shared by Encrypt and Decrypt would still
        // pass a plain round trip.
        EXPECT_EQ(TestTools::OpensslDecrypt(cipher), plain);
        EXPECT_EQ(Encryption::Decrypt(cipher), plain);
    }
}

TEST(Encryption, DecryptRejectsWrongLengthsAndPadding) {
    // The text is 15 bytes, so one byte of padding, 0x01, fills the block. Flipping 0x40 turns it
    // into 0x41, a pad length of 65.
    const Bytes cipher = Encryption::Encrypt(AsBytes(R"({"version":101})"));
    Bytes badPadding = cipher;
    badPadding[badPadding.size() - 1] ^= 0x40;  // last plaintext byte becomes a pad length > 16
    for (const Bytes& input : {Bytes{}, Bytes(1, 0), Bytes(cipher.begin(), cipher.end() - 1), badPadding}) {
        SCOPED_TRACE(input.size());
        EXPECT_THROW(Encryption::Decrypt(input), Engine::CryptoError);
    }
}

TEST(Verification, TagAgreesWithOpensslAndComesFirst) {
    for (std::size_t length : {0u, 16u, 1000u}) {
        SCOPED_TRACE(length);
        const Bytes content = RandomBytes(length, 50 + static_cast<unsigned>(length));
        const Bytes tagged = Verification::AddHMAC(content);
        // This has to stop the test on failure, because the slices below assume that 64 tag bytes
        // are there.
        ASSERT_EQ(tagged.size(), 64 + length);
        EXPECT_EQ(Bytes(tagged.begin(), tagged.begin() + 64), TestTools::OpensslHmac(content));
        EXPECT_EQ(Bytes(tagged.begin() + 64, tagged.end()), content);
        EXPECT_EQ(Verification::TryGetContent(tagged), content);
    }
}

TEST(Verification, RejectsEveryAlteredOrShortInput) {
    const Bytes content = RandomBytes(48, 9);
    const Bytes tagged = Verification::AddHMAC(content);
    // "tag alone" has the right length for a tag with empty content, yet must fail because its tag
    // was computed over 48 bytes.
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"one byte", {tagged[0]}},
        {"tag cut to 63", Bytes(tagged.begin(), tagged.begin() + 63)},
        {"tag alone", Bytes(tagged.begin(), tagged.begin() + 64)},
        {"content cut", Bytes(tagged.begin(), tagged.end() - 1)},
        {"byte appended", [&] { Bytes b = tagged; b.push_back(0); return b; }()},
    };
    // The tagged input is 64 + 48 = 112 bytes. Offsets 0, 31 and 63 fall in the tag; 64, 80 and
    // 111 fall in the content, 111 being the last byte.
    for (std::size_t offset : {0u, 31u, 63u, 64u, 80u, 111u}) {
        Bytes flipped = tagged;
        flipped[offset] ^= 0x01;
        cases.emplace_back("bit flipped at " + std::to_string(offset), flipped);
    }
    for (const auto& [name, input] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Verification::TryGetContent(input), VerificationError);
    }
}

TEST(Verification, EmptyContentHasAValidTagOfItsOwn) {
    // A bare tag is a valid container for empty content; decryption is what rejects it later.
    const Bytes tagged = Verification::AddHMAC(Bytes{});
    // The tag is present even when there is nothing to cover, so an empty result here means valid
    // empty content, while a failed check throws.
    EXPECT_EQ(tagged.size(), 64u);
    EXPECT_TRUE(Verification::TryGetContent(tagged).empty());
}

}  // namespace
}  // namespace Kestrel
