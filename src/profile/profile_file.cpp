#include "profile/profile_file.h"

#include <array>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/files/writable_file.h"
#include "profile/encryption.h"
#include "profile/legacy_save_data.h"
#include "profile/verification.h"

namespace Kestrel {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<Json::JsonSaveData> TryRead(const std::string& path, bool legacy) {
    try {
        const std::vector<std::uint8_t> bytes = Engine::ReadWholeFile(path);
        return DecodeProfileBytes(bytes, legacy);
    } catch (...) {
        return std::nullopt;
    }
}

// Whether a load would find a profile in this one file, in either format.
bool IsReadable(const std::string& path) {
    return Engine::IsFile(path) && (TryRead(path, false) || TryRead(path, true));
}

}  // namespace

std::string_view DescribeProfileSource(ProfileSource source) {
    switch (source) {
        case ProfileSource::ProfileFile: return "profile: read the profile file (current format)";
        case ProfileSource::Backup: return "profile: read the backup file (current format)";
        case ProfileSource::LegacyProfileFile: return "profile: read the profile file (legacy format)";
        case ProfileSource::LegacyBackup: return "profile: read the backup file (legacy format)";
    }
    return "profile: read from an unknown source";
}

std::string_view DescribeNoProfile() { return "profile: no profile could be read: defaults shown"; }

Json::JsonSaveData DecodeProfileBytes(std::span<const std::uint8_t> fileBytes, bool legacy) {
    const std::vector<std::uint8_t> content = Verification::TryGetContent(fileBytes);
    const std::vector<std::uint8_t> plain = Encryption::Decrypt(content);
    if (legacy) return ToJsonSaveData(ReadLegacySaveData(plain));
    return Json::JsonSaveData::FromJson(
        std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

bool SaveProfileFile(const Json::JsonSaveData& data, const std::string& path, const std::string& backupPath) {
    try {
        const std::string dir = Engine::ParentDirectory(path);
        if (!dir.empty() && !Engine::IsDirectory(dir)) Engine::CreateDirectories(dir);

        // The copy is on the disk before the truncation below, so a crash or power cut during
        // the write always leaves the previous save readable in the backup.
        if (Engine::IsFile(path) && (IsReadable(path) || !IsReadable(backupPath)))
            Engine::CopyFileDurably(path, backupPath);

        Engine::WritableFile file = Engine::WritableFile::CreateOrTruncate(path);
        const std::string text = data.ToJson();
        const std::vector<std::uint8_t> cipher = Encryption::Encrypt(Bytes(text));
        const std::vector<std::uint8_t> container = Verification::AddHMAC(cipher);
        file.WriteAll(container);
        file.Sync();
        file.Close();
        return true;
    } catch (...) {
        return false;  // the file closes with `file`; callers carry on either way
    }
}

std::optional<LoadedProfile> LoadProfileFile(const std::string& path, const std::string& backupPath) {
    struct Attempt {
        const std::string& file;
        bool legacy;
        ProfileSource source;
    };
    const std::array<Attempt, 4> attempts{{
        {path, false, ProfileSource::ProfileFile},
        {backupPath, false, ProfileSource::Backup},
        {path, true, ProfileSource::LegacyProfileFile},
        {backupPath, true, ProfileSource::LegacyBackup},
    }};
    for (const Attempt& attempt : attempts) {
        if (auto data = TryRead(attempt.file, attempt.legacy)) return LoadedProfile{std::move(*data), attempt.source};
    }
    return std::nullopt;
}

}  // namespace Kestrel
