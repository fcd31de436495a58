// Reads a binary object stream (the record format of the earlier profiles) into a Graph.
//
// The bytes are untrusted: every count and length is checked against the input before anything is
// allocated for it, parsing is iterative with a bounded nesting depth, and anything malformed,
// unknown or beyond the limits below ends the read with a FormatError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/nrbf/graph.h"

namespace Kestrel::Engine::Nrbf {

struct ReadLimits {
    // Objects written inline inside other objects, counted in levels. Writers reference objects
    // rather than nest them, so real streams nest one or two levels (value types); 64 leaves room
    // while bounding the parse stack.
    std::size_t maxDepth = 64;
    // Array slots over the whole stream, in elements. A run of nulls costs a few bytes for any
    // number of slots, so this bounds what a small input can make us allocate (about 16 bytes a
    // slot: 16 MiB at the default, far above any profile).
    std::size_t maxArrayElements = std::size_t{1} << 20;
};

// Reads one whole stream: header, records, end marker, nothing after it. Throws FormatError.
Graph ReadStream(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace Kestrel::Engine::Nrbf
