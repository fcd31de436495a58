// Runs the openssl command-line tool with the build's profile keys, so that the tests check the
// profile file format against an independent implementation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "kestrel/profile_keys_hex.h"

namespace Kestrel::TestTools {

using Bytes = std::vector<std::uint8_t>;

inline Bytes AsBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// `command` with `input` on standard input; its standard output.
inline Bytes RunTool(const std::string& command, const Bytes& input) {
    static int counter = 0;
    const auto dir = std::filesystem::path(testing::TempDir()) / ("kestrel_openssl_tool_" + std::to_string(::getpid()));  // ctest runs cases in parallel
    std::filesystem::create_directories(dir);
    const auto in = dir / ("in" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    WriteBytes(in, input);
    FILE* pipe = ::popen((command + " < '" + in.string() + "'").c_str(), "r");
    Bytes out;
    if (pipe) {
        std::uint8_t buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.insert(out.end(), buffer, buffer + n);
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    std::filesystem::remove(in);
    return out;
}

inline Bytes OpensslEncrypt(const Bytes& plain) {
    return RunTool(std::string("openssl enc -aes-256-cbc -K ") + ProfileKeys::kAesKeyHex + " -iv " +
                       ProfileKeys::kAesIvHex,
                   plain);
}

inline Bytes OpensslDecrypt(const Bytes& cipher) {
    return RunTool(std::string("openssl enc -d -aes-256-cbc -K ") + ProfileKeys::kAesKeyHex + " -iv " +
                       ProfileKeys::kAesIvHex,
                   cipher);
}

inline Bytes OpensslHmac(const Bytes& content) {
    return RunTool(std::string("openssl dgst -sha512 -binary -mac HMAC -macopt hexkey:") + ProfileKeys::kHmacKeyHex,
                   content);
}

// A whole profile container made by the tool alone: tag of the ciphertext, then the ciphertext.
inline Bytes OpensslContainer(const Bytes& payload) {
    Bytes cipher = OpensslEncrypt(payload);
    Bytes out = OpensslHmac(cipher);
    out.insert(out.end(), cipher.begin(), cipher.end());
    return out;
}

}  // namespace Kestrel::TestTools
