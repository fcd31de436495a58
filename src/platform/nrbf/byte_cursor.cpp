/*
 * Decodes integers, strings and characters from the front of a byte span, moving one shared
 * position forward. The reads check the bytes left through Need before they touch the span, and a
 * failed check leaves the position alone, so the offset in the error is where the missing value
 * starts. Both text reads go through one strict UTF-8 decoder.
 */
#include "platform/nrbf/byte_cursor.h"

#include "platform/nrbf/graph.h"

namespace Kestrel::Engine::Nrbf {

namespace {

// Decodes one UTF-8 sequence starting at bytes[0]; returns its length, or 0 when it is not a
// well-formed shortest-form encoding of a scalar value.
std::size_t DecodeUtf8(const std::uint8_t* bytes, std::size_t available, char32_t& out) {
    const std::uint8_t lead = bytes[0];
    std::size_t length;
    char32_t cp;
    char32_t minimum;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (available < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (bytes[i] & 0x3F);
    }
    // The minimum rejects forms longer than needed: C0 80 gives 0, which is below 0x80. E2 82 AC
    // gives 2, then 0x82, then 0x20AC, which passes.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return length;
}

}  // namespace

void ByteCursor::Fail(const std::string& what) const {
    throw FormatError(what + " (at byte " + std::to_string(pos_) + ")");
}

void ByteCursor::Need(std::size_t n) const {
    // Comparing with what is left, rather than adding n to the position, cannot overflow.
    if (remaining() < n) Fail("stream ends early: " + std::to_string(n) + " more bytes needed");
}

std::uint8_t ByteCursor::ReadU8() {
    Need(1);
    return bytes_[pos_++];
}

std::uint16_t ByteCursor::ReadU16() {
    Need(2);
    std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteCursor::ReadU32() {
    Need(4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 4;
    return v;
}

std::uint64_t ByteCursor::ReadU64() {
    Need(8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 8;
    return v;
}

std::string ByteCursor::ReadLengthPrefixedString() {
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
        const std::uint8_t b = ReadU8();
        // The fifth byte lands at bit 28, so only its low three bits fit. The mask also covers the
        // continuation bit, which ends the loop here at the latest. For example, AC 02 gives 0x2C
        // + (2 << 7) = 300.
        if (i == 4 && (b & 0xF8) != 0) Fail("string length does not fit in 31 bits");
        length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    Need(length);
    const std::uint8_t* p = bytes_.data() + pos_;
    for (std::size_t i = 0; i < length;) {
        char32_t cp;
        const std::size_t n = DecodeUtf8(p + i, length - i, cp);
        if (n == 0) {
            // Moves to the bad sequence so that the error names its offset, not the string's
            // start.
            pos_ += i;
            Fail("string is not valid UTF-8");
        }
        i += n;
    }
    pos_ += length;
    return std::string(reinterpret_cast<const char*>(p), length);
}

char32_t ByteCursor::ReadUtf8Char() {
    Need(1);
    char32_t cp;
    const std::size_t n = DecodeUtf8(bytes_.data() + pos_, remaining(), cp);
    if (n == 0) Fail("character is not valid UTF-8");
    pos_ += n;
    return cp;
}

}  // namespace Kestrel::Engine::Nrbf
