// The profile document parser on arbitrary text; a document it accepts must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "profile/json_save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Kestrel::Json::JsonSaveData;
    JsonSaveData profile;
    try {
        profile = JsonSaveData::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    const std::string text = profile.ToJson();
    const JsonSaveData again = JsonSaveData::FromJson(text);
    if (again.ToJson() != text) std::abort();  // written text must read back to itself
    return 0;
}
