// The input as a payload: sealed in a valid container first, so that every input reaches the
// cipher and the JSON and legacy readers behind it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "profile/encryption.h"
#include "profile/profile_file.h"
#include "profile/verification.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = Kestrel::Verification::AddHMAC(Kestrel::Encryption::Encrypt(std::span(data, size)));
    for (bool legacy : {false, true}) {
        std::optional<Kestrel::Json::JsonSaveData> profile;
        try {
            profile = Kestrel::DecodeProfileBytes(file, legacy);
        } catch (const std::exception&) {
            continue;
        }
        // Outside the try: a profile that loads must save again, or every later save would fail.
        (void)profile->ToJson();
    }
    return 0;
}
