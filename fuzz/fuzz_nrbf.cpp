// Any input must either read or fail with FormatError: no crash, hang or runaway allocation.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/nrbf/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto graph = Kestrel::Engine::Nrbf::ReadStream(std::span(data, size));
        // Touch the result so that a graph which claims to be valid is walked once.
        for (std::int32_t id = -2; id < 64; ++id) (void)graph.Find(id);
        (void)graph.Root();
    } catch (const Kestrel::Engine::Nrbf::FormatError&) {
    }
    return 0;
}
