// Writing and reading the profile file and its backup: the steps behind the application object's
// Save() and Load().
//
// Layout of both files: a 64-byte HMAC-SHA-512 tag of the rest of the file, then the payload
// encrypted with AES-256-CBC (PKCS#7). The payload is the profile document as compact UTF-8 JSON,
// or, in files from earlier versions (read, never written), a legacy SaveData object stream.
//
// Both files are small files of the data directory (platform/files/small_file.h): never read or
// written through a link, a pipe or anything but a regular file, read only up to a bound, and
// replaced atomically, so that a save interrupted at any moment leaves the previous profile or the
// new one at the profile's name, never a broken file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profile/json_save_data.h"

namespace Kestrel {

// The profile's file name in the data directory; the backup's is this with ".bak" appended.
inline constexpr std::string_view kProfileFileName = "profile.kestrelsav";
inline constexpr std::string_view kBackupSuffix = ".bak";

// A profile file above this is refused unread and counts as unreadable: a real profile, with five
// records per mode, is a few KiB (a legacy one a few more).
inline constexpr std::size_t kMaxProfileBytes = 4u << 20;  // bytes

// Which of the four read attempts produced the profile, in the order they are tried.
enum class ProfileSource { ProfileFile, Backup, LegacyProfileFile, LegacyBackup };

// What was found at one of the two names.
enum class ProfileFileState {
    Missing,       // nothing there
    Readable,      // a profile in either format
    Unreadable,    // a regular file that holds no profile this build can read: written with other
                   // keys, in a newer format, damaged, or larger than kMaxProfileBytes
    Inaccessible,  // not looked into: a link, pipe or directory in its place, no permission, an
                   // I/O error. Says nothing about the content, so it is never moved aside.
};

struct ProfileFileStatus {
    ProfileFileState state = ProfileFileState::Missing;
    std::string reason;  // for Unreadable and Inaccessible: one line naming the file and why
};

struct LoadedProfile {
    Json::JsonSaveData data;
    ProfileSource source;
};

struct ProfileFiles {
    std::optional<LoadedProfile> loaded;  // the first of the four attempts that succeeded
    ProfileFileStatus profile, backup;
};

// One line for the user saying which file and format the profile came from.
std::string_view DescribeProfileSource(ProfileSource source);
// The line for when no attempt succeeded and the default profile stands in.
std::string_view DescribeNoProfile();

// Reads both files, once each, and tries `path` then `backupPath` as the current format, then
// both as the legacy format; the first attempt that succeeds wins. Never throws.
ProfileFiles ReadProfileFiles(const std::string& path, const std::string& backupPath);
// The profile ReadProfileFiles finds, if any.
std::optional<LoadedProfile> LoadProfileFile(const std::string& path, const std::string& backupPath);

struct ProfileSaveResult {
    bool saved = false;
    std::string error;                  // when not saved: one line naming the file and the reason
    std::string backupWarning;          // saved, but the backup could not be made: which and why
    std::vector<std::string> setAside;  // paths that unreadable files were moved to by this save
    explicit operator bool() const { return saved; }
};

// Saves `data` to `path` (creating its directory when missing). Before that, an existing profile
// file is copied to `backupPath`, unless it is unreadable and the backup is not: the copy would
// replace the only good profile with a broken one. When neither file can be read but either
// exists, each unreadable one is first moved aside under a new name beside it
// (`profile.kestrelsav.unreadable-20261224-1530`, never over an earlier one), so that a profile
// of another build or version is kept, not overwritten. A backup that cannot be written does not
// stop the save (it is reported in `backupWarning`). A profile file that cannot be looked into
// (no permission, an I/O error, a link or pipe in its place) is left alone and the save fails.
// Never throws.
ProfileSaveResult SaveProfileFile(const Json::JsonSaveData& data, const std::string& path, const std::string& backupPath);

// The files that saves moved aside beside `path` and its backup (`path` + ".bak"), by name.
std::vector<std::string> FindSetAsideProfiles(const std::string& path);

// Checks and decrypts the bytes of a whole file and parses the payload in the given format.
// Throws on any failure (tag mismatch, decryption error, malformed payload, wrong object type).
Json::JsonSaveData DecodeProfileBytes(std::span<const std::uint8_t> fileBytes, bool legacy);

}  // namespace Kestrel
