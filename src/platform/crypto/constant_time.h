// Comparison of secrets without a timing signal.
#pragma once

#include <cstdint>
#include <span>

namespace Kestrel::Engine {

// True when both have the same length and the same bytes. The time taken depends on the lengths
// only, never on where the first difference lies, so a tag cannot be guessed byte by byte.
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace Kestrel::Engine
