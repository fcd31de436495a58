// Raw file bytes through the whole read path, as both payload formats. Random bytes almost never
// pass the tag, so this mostly covers the container checks; fuzz_profile_payload goes deeper.
#include <cstddef>
#include <cstdint>
#include <span>

#include "profile/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (bool legacy : {false, true}) {
        try {
            (void)Kestrel::DecodeProfileBytes(bytes, legacy);
        } catch (const std::exception&) {
            // a clean rejection is the expected outcome for almost every input
        }
    }
    return 0;
}
