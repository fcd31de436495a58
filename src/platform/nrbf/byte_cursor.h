// Bounds-checked little-endian reads over an untrusted byte span; every failure is a FormatError
// that names the offset, so no read can run past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Kestrel::Engine::Nrbf {

class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::uint64_t ReadU64();
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    std::int64_t ReadI64() { return static_cast<std::int64_t>(ReadU64()); }
    // A string with a 7-bit-encoded byte length (at most 5 length bytes, at most 2^31 - 1),
    // which must be valid UTF-8.
    std::string ReadLengthPrefixedString();
    // One UTF-8 encoded character.
    char32_t ReadUtf8Char();

    // Throws a FormatError naming the current offset.
    [[noreturn]] void Fail(const std::string& what) const;

private:
    void Need(std::size_t n) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace Kestrel::Engine::Nrbf
