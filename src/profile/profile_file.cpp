/*
 * Loads and saves the profile through two files, the profile and its backup. Both directions start
 * with Inspect, which reads a file once and tries to decode it, so later steps work on bytes and
 * results held in memory. Loading takes the first success in a fixed order. Saving uses the two
 * states to choose between refusing, moving files aside and refreshing the backup, and replaces
 * the profile last. Decoding checks the tag, decrypts and parses, and saving runs the matching
 * stages in reverse.
 */
#include "profile/profile_file.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <exception>

#include "platform/files/file_system.h"
#include "platform/files/small_file.h"
#include "profile/encryption.h"
#include "profile/legacy_save_data.h"
#include "profile/verification.h"

namespace Kestrel {
namespace {

constexpr const char* kSetAsideMark = ".unreadable-";  // `profile.kestrelsav.unreadable-YYYYMMDD-HHMM`
constexpr int kSetAsideNames = 100;                    // same-minute names tried (`...-HHMM-2` on)

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Turns a failed tag check, decryption or parse into an empty result, so Inspect can go on to the
// other format.
std::optional<Json::JsonSaveData> TryDecode(std::span<const std::uint8_t> bytes, bool legacy) {
    try {
        return DecodeProfileBytes(bytes, legacy);
    } catch (...) {
        return std::nullopt;
    }
}

// One of the two files, read once: what is there and, when readable, the profile in each format
// that decodes.
struct Inspected {
    ProfileFileStatus status;
    std::string why;  // for Inaccessible: the reason alone, without the path
    // Makes the save error quote `why` as it stands, without the wording about a file that cannot
    // be read.
    bool notAFile = false;
    // Kept exactly as read, so a save can copy them to the backup without opening the file again.
    // Empty when the file is missing or its read failed.
    std::vector<std::uint8_t> bytes;
    std::optional<Json::JsonSaveData> current, legacy;
};

Inspected Inspect(const std::string& path) {
    Inspected file;
    try {
        std::optional<std::vector<std::uint8_t>> bytes = Engine::ReadSmallFileIfPresent(path, kMaxProfileBytes);
        if (!bytes) return file;  // Missing
        file.bytes = std::move(*bytes);
    } catch (const Engine::FileError& e) {
        // Excess size is a verdict on the content, so the file counts as Unreadable and a save may
        // move it aside. The other reasons leave the content unknown.
        if (e.reason() == Engine::FileError::Reason::TooLarge) {
            file.status = {ProfileFileState::Unreadable,
                           "'" + path + "' is larger than any profile (over " + std::to_string(kMaxProfileBytes) + " bytes)"};
        } else {
            file.status = {ProfileFileState::Inaccessible, e.what()};
            file.why = e.detail();
            file.notAFile = e.reason() == Engine::FileError::Reason::NotAFile;
        }
        return file;
    } catch (const std::exception& e) {
        file.status = {ProfileFileState::Inaccessible, "cannot read '" + path + "': " + e.what()};
        file.why = e.what();
        return file;
    }
    file.current = TryDecode(file.bytes, false);
    // Legacy is tried only after the current format failed, so at most one of the two results is
    // set.
    if (!file.current) file.legacy = TryDecode(file.bytes, true);
    if (file.current || file.legacy) {
        file.status.state = ProfileFileState::Readable;
    } else {
        file.status = {ProfileFileState::Unreadable,
                       "'" + path + "' holds no profile this version can read (other keys, a newer format or damage)"};
    }
    return file;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Moves `path` to the first free `path.unreadable-YYYYMMDD-HHMM[-N]`; returns the new path.
std::string SetAside(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &local);
    const std::string base = path + kSetAsideMark + stamp;
    // With the stamp 20261224-1530 the names tried end in -1530, then -1530-2, and so on up to
    // -1530-100. A taken name leads to the next one.
    for (int n = 1; n <= kSetAsideNames; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (Engine::RenameWithoutReplacing(path, target)) return target;
    }
    throw Engine::FileError("cannot move '" + path + "' aside: " + base + " and " + std::to_string(kSetAsideNames - 1) +
                            " more names are taken");
}

}  // namespace

std::string_view DescribeProfileSource(ProfileSource source) {
    switch (source) {
        case ProfileSource::ProfileFile: return "profile: read the profile file (current format)";
        case ProfileSource::Backup: return "profile: read the backup file (current format)";
        case ProfileSource::LegacyProfileFile: return "profile: read the profile file (legacy format)";
        case ProfileSource::LegacyBackup: return "profile: read the backup file (legacy format)";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "profile: read from an unknown source";
}

std::string_view DescribeNoProfile() { return "profile: no profile could be read: defaults shown"; }

// The tag is checked before anything is decrypted, so bytes with a wrong tag reach neither the
// cipher nor a parser. `legacy` changes only the last stage, as both formats share the tag and the
// encryption.
Json::JsonSaveData DecodeProfileBytes(std::span<const std::uint8_t> fileBytes, bool legacy) {
    const std::vector<std::uint8_t> content = Verification::TryGetContent(fileBytes);
    const std::vector<std::uint8_t> plain = Encryption::Decrypt(content);
    if (legacy) return ToJsonSaveData(ReadLegacySaveData(plain));
    return Json::JsonSaveData::FromJson(
        std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

ProfileFiles ReadProfileFiles(const std::string& path, const std::string& backupPath) {
    Inspected profile = Inspect(path), backup = Inspect(backupPath);
    ProfileFiles files{std::nullopt, profile.status, backup.status};
    struct Attempt {
        std::optional<Json::JsonSaveData>& data;
        ProfileSource source;
    };
    // Format ranks above file: when the profile file is legacy and the backup is in the current
    // format, the backup is loaded.
    const std::array<Attempt, 4> attempts{{
        {profile.current, ProfileSource::ProfileFile},
        {backup.current, ProfileSource::Backup},
        {profile.legacy, ProfileSource::LegacyProfileFile},
        {backup.legacy, ProfileSource::LegacyBackup},
    }};
    for (const Attempt& attempt : attempts) {
        if (attempt.data) {
            files.loaded = LoadedProfile{std::move(*attempt.data), attempt.source};
            break;
        }
    }
    return files;
}

std::optional<LoadedProfile> LoadProfileFile(const std::string& path, const std::string& backupPath) {
    return ReadProfileFiles(path, backupPath).loaded;
}

ProfileSaveResult SaveProfileFile(const Json::JsonSaveData& data, const std::string& path, const std::string& backupPath) {
    ProfileSaveResult result;
    try {
        const std::string dir = Engine::ParentDirectory(path);
        // An empty parent means the path has no directory part, so there is nothing to create.
        if (!dir.empty()) Engine::CreateDirectories(dir);

        const Inspected profile = Inspect(path), backup = Inspect(backupPath);
        // Only the profile file's state can refuse the save here; an inaccessible backup lets it
        // go on.
        if (profile.status.state == ProfileFileState::Inaccessible) {
            // Whatever is there was not looked at: it may be the only copy of a good profile.
            result.error = "cannot replace '" + path + "': " +
                           (profile.notAFile ? profile.why : "it cannot be read (" + profile.why + "), so it is left as it is");
            return result;
        }
        // When the profile is unreadable but the backup is readable, neither branch below runs:
        // the backup stays untouched and the new profile replaces the unreadable one.
        const bool readable = profile.status.state == ProfileFileState::Readable ||
                              backup.status.state == ProfileFileState::Readable;
        if (!readable) {
            // Missing files and an inaccessible backup are skipped. If a move throws, the save
            // ends before the profile is written, and moves already made stay listed in the
            // result.
            for (const auto* file : {&profile, &backup}) {
                if (file->status.state == ProfileFileState::Unreadable)
                    result.setAside.push_back(SetAside(file == &profile ? path : backupPath));
            }
        } else if (profile.status.state == ProfileFileState::Readable) {
            // The copy is complete on the disk before the profile is replaced, so the backup always
            // holds the file as it was before the latest save.
            try {
                // The bytes go over unchanged, so a legacy profile leaves a legacy backup after
                // its first save in the current format.
                Engine::ReplaceSmallFile(backupPath, profile.bytes);
            } catch (const std::exception& e) {
                result.backupWarning = e.what();
            }
        }

        // Text, cipher and tag are all built before the profile file is touched, so a failure in
        // any of them leaves the old profile in place. The tag covers the encrypted bytes, as
        // decoding expects.
        const std::string text = data.ToJson();
        const std::vector<std::uint8_t> cipher = Encryption::Encrypt(Bytes(text));
        Engine::ReplaceSmallFile(path, Verification::AddHMAC(cipher));
        result.saved = true;
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = "cannot save '" + path + "': unknown error";
    }
    return result;
}

std::vector<std::string> FindSetAsideProfiles(const std::string& path) {
    const std::string dir = Engine::ParentDirectory(path);
    const std::string base = BaseName(path);
    std::vector<std::string> found;
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    // A directory that cannot be opened gives an empty list, not an error.
    if (!listing) return found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        for (const std::string& prefix : {base + kSetAsideMark, base + ".bak" + kSetAsideMark}) {
            // The strict size test requires something after the mark, so a name ending right at it
            // is not listed.
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(dir.empty() ? name : dir + "/" + name);
                break;
            }
        }
    }
    ::closedir(listing);
    // Directory order is unspecified. By text, the backup's files come before the profile's, each
    // group by time stamp, though -1530-10 sorts before -1530-2.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace Kestrel
