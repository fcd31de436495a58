// Writing and reading the profile file and its backup: the steps behind the application object's
// Save() and Load().
//
// Layout of both files: a 64-byte HMAC-SHA-512 tag of the rest of the file, then the payload
// encrypted with AES-256-CBC (PKCS#7). The payload is the profile document as compact UTF-8 JSON,
// or, in files from earlier versions (read, never written), a legacy SaveData object stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "profile/json_save_data.h"

namespace Kestrel {

// Which of the four read attempts produced the profile, in the order they are tried.
enum class ProfileSource { ProfileFile, Backup, LegacyProfileFile, LegacyBackup };

// One line for the user saying which file and format the profile came from.
std::string_view DescribeProfileSource(ProfileSource source);
// The line for when no attempt succeeded and the default profile stands in.
std::string_view DescribeNoProfile();

struct LoadedProfile {
    Json::JsonSaveData data;
    ProfileSource source;
};

// Saves `data` to `path`, first copying an existing file at `path` to `backupPath` (synced to the
// disk before `path` is truncated). The profile file is rewritten in place. Never throws: returns
// false on any failure, in which case the backup still holds the previous save.
//
// An existing profile file that cannot be read is not copied over a backup that can: the copy
// would replace the only good profile with a broken one, and a failure during this save would then
// leave nothing to load.
bool SaveProfileFile(const Json::JsonSaveData& data, const std::string& path, const std::string& backupPath);

// Reads the profile: `path` then `backupPath` as the current format, then both as the legacy
// format; the first attempt that succeeds wins. Nothing when none does. Never throws.
std::optional<LoadedProfile> LoadProfileFile(const std::string& path, const std::string& backupPath);

// Checks and decrypts the bytes of a whole file and parses the payload in the given format.
// Throws on any failure (tag mismatch, decryption error, malformed payload, wrong object type).
Json::JsonSaveData DecodeProfileBytes(std::span<const std::uint8_t> fileBytes, bool legacy);

}  // namespace Kestrel
