// The cipher and MAC against published vectors and against the openssl command-line tool, which
// is what anyone inspecting a profile file would use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/crypto/aes_cbc.h"
#include "platform/crypto/constant_time.h"
#include "platform/crypto/hmac_sha512.h"

namespace Kestrel::Engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes digits in pairs and drops an odd one at the end: "abc" gives the single byte ab. A pair
// that does not start with a hex digit makes stoi throw.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The standard fixes the output of mt19937 for a given seed, so a failing length fails again with
// the same bytes. Each draw gives its low eight bits.
Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// Runs `command` with `input` on its standard input and returns its standard output.
Bytes RunTool(const std::string& command, const Bytes& input) {
    // popen offers a pipe in one direction only, so the input travels through a file and the pipe
    // is left for the output. Later calls in the same process overwrite that file.
    const auto dir = std::filesystem::path(testing::TempDir()) / ("kestrel_crypto_tool_" + std::to_string(::getpid()));  // ctest runs cases in parallel
    std::filesystem::create_directories(dir);
    const auto in = dir / "in.bin";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(input.data()),
                                              static_cast<std::streamsize>(input.size()));
    FILE* pipe = ::popen((command + " < '" + in.string() + "'").c_str(), "r");
    if (!pipe) return {};
    Bytes out;
    std::uint8_t buffer[4096];
    // Output is binary and may contain zero bytes, so it is gathered by count until fread returns
    // 0.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
    // popen starts a shell and so succeeds even when the tool is missing; the exit status is what
    // shows that, or an option the tool refused.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

// Key and vector of the published example: 64 hex digits give the 32 bytes AES-256 needs, and 32
// digits give one 16-byte block.
const Bytes kKey = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes kIv = FromHex("000102030405060708090a0b0c0d0e0f");

TEST(AesCbc, MatchesPublishedVector) {
    // NIST SP 800-38A, F.2.5, first block; PKCS#7 then adds one whole block of padding.
    Bytes cipher = Aes256CbcEncrypt(kKey, kIv, FromHex("6bc1bee22e409f96e93d7e117393172a"));
    // Sixteen bytes of text fill a block, so the padding takes a second one. Only the first block
    // is compared, since the published second block encrypts more text and not padding.
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(ToHex(std::span(cipher).first(16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
}

TEST(AesCbc, AgreesWithOpensslToolAndRoundTrips) {
    const std::string tool = "openssl enc -aes-256-cbc -K " + ToHex(kKey) + " -iv " + ToHex(kIv);
    // The lengths sit on both sides of the block boundaries, where padding goes from one byte to a
    // whole block.
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u, 4096u}) {
        SCOPED_TRACE(length);
        const Bytes plain = RandomBytes(length, static_cast<unsigned>(length));
        const Bytes cipher = Aes256CbcEncrypt(kKey, kIv, plain);
        // Padding is at least one byte: 15 bytes become 16, while 16 become 32 and an empty input
        // becomes 16.
        EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16);
        EXPECT_EQ(cipher, RunTool(tool, plain));
        // Decrypting each way as well shows that both sides agree on the padding, not just that
        // this code can undo its own work.
        EXPECT_EQ(RunTool(tool + " -d", cipher), plain);
        EXPECT_EQ(Aes256CbcDecrypt(kKey, kIv, cipher), plain);
    }
}

TEST(AesCbc, DecryptRejectsBadInput) {
    // The text has 24 bytes, so the cipher has 32 and its last block carries eight bytes of
    // padding.
    const Bytes cipher = Aes256CbcEncrypt(kKey, kIv, AsBytes("a profile of some length"));
    Bytes otherKey = kKey;
    otherKey[0] ^= 1;
    Bytes corruptLast = cipher;
    // Changing one bit of the last cipher block scrambles the whole block when it is decrypted,
    // and the padding with it.
    corruptLast.back() ^= 0x80;

    const struct {
        const char* name;
        Bytes key;
        Bytes input;
    } cases[] = {
        {"empty", kKey, {}},
        {"one byte short", kKey, Bytes(cipher.begin(), cipher.end() - 1)},
        {"one byte over", kKey, [&] { Bytes b = cipher; b.push_back(0); return b; }()},
        {"fifteen bytes", kKey, Bytes(15, 0)},
        {"wrong key", otherKey, cipher},
        {"corrupt padding", kKey, corruptLast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A wrong key or a flipped byte leaves valid padding now and then; these inputs are fixed,
        // so the cases are checked once and stay deterministic.
        EXPECT_THROW(Aes256CbcDecrypt(c.key, kIv, c.input), CryptoError);
    }
}

TEST(AesCbc, RejectsWrongKeyAndVectorSizes) {
    const Bytes plain = AsBytes("x");
    // Sixteen bytes would be a valid AES-128 key, but these functions take 32-byte keys only; a
    // short key is refused and not stretched.
    EXPECT_THROW(Aes256CbcEncrypt(Bytes(16, 1), kIv, plain), CryptoError);
    EXPECT_THROW(Aes256CbcEncrypt(kKey, Bytes(15, 1), plain), CryptoError);
    EXPECT_THROW(Aes256CbcDecrypt(Bytes(33, 1), kIv, Bytes(16, 0)), CryptoError);
}

TEST(HmacSha512, MatchesRfc4231AndOpensslTool) {
    // RFC 4231 test cases 1 and 2.
    EXPECT_EQ(ToHex(HmacSha512(Bytes(20, 0x0b), AsBytes("Hi There"))),
              "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
              "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854");
    EXPECT_EQ(ToHex(HmacSha512(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"))),
              "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
              "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");

    const Bytes key = RandomBytes(64, 7);
    // SHA-512 works on blocks of 128 bytes, so 127 and 128 test both sides of a block edge, and
    // 5000 runs over many blocks.
    for (std::size_t length : {0u, 1u, 127u, 128u, 5000u}) {
        SCOPED_TRACE(length);
        const Bytes data = RandomBytes(length, 100 + static_cast<unsigned>(length));
        // With -binary the tool prints the raw tag, which can be compared byte for byte without
        // parsing text.
        const Bytes tool = RunTool("openssl dgst -sha512 -binary -mac HMAC -macopt hexkey:" + ToHex(key), data);
        const auto tag = HmacSha512(key, data);
        EXPECT_EQ(Bytes(tag.begin(), tag.end()), tool);
    }
}

// Checks the answers and not the time taken. A difference in the first or the last byte must count
// alike, and so must a difference in length alone.
TEST(ConstantTimeEqual, ComparesLengthAndEveryByte) {
    const Bytes a = RandomBytes(64, 1);
    Bytes lastDiffers = a;
    lastDiffers[63] ^= 1;
    Bytes firstDiffers = a;
    firstDiffers[0] ^= 1;
    EXPECT_TRUE(ConstantTimeEqual(a, a));
    EXPECT_TRUE(ConstantTimeEqual(Bytes{}, Bytes{}));
    EXPECT_FALSE(ConstantTimeEqual(a, lastDiffers));
    EXPECT_FALSE(ConstantTimeEqual(a, firstDiffers));
    EXPECT_FALSE(ConstantTimeEqual(a, std::span(a).first(63)));  // a prefix is not a match
    EXPECT_FALSE(ConstantTimeEqual(Bytes{}, a));
}

}  // namespace
}  // namespace Kestrel::Engine
