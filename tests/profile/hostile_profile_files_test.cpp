// The profile's load and save among what a hostile or unlucky user leaves in the data directory:
// links, pipes, directories, read-only files and directories, a file where the directory belongs,
// names too long, huge files, a full disk. Nothing outside the data directory is read or changed,
// nothing hangs, a failed save says why, and the profile on disk is never lost.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../support/hostile_files.h"
#include "../support/temp_dir.h"
#include "openssl_tool.h"
#include "profile/encryption.h"
#include "profile/profile_file.h"
#include "profile/verification.h"

namespace Kestrel {
namespace {

namespace fs = std::filesystem;
using Json::JsonSaveData;
using TestTools::Bytes;
using TestTools::ReadBytes;
using TestTools::WriteBytes;

JsonSaveData Profile(double mileage) {
    JsonSaveData d;
    d.mileage = mileage;
    return d;
}
Bytes Sealed(double mileage) { return Verification::AddHMAC(Encryption::Encrypt(TestTools::AsBytes(Profile(mileage).ToJson()))); }

// Where one row's files are: a data directory, and a file outside it that must never change.
struct Place {
    fs::path root, data, profile, backup, outside;
};

struct Row {
    const char* name;
    std::function<void(Place&)> make;  // may move `data`, `profile` and `backup`
    std::optional<double> loads;       // the mileage the load finds, or none
    bool saves;
    const char* errorSays = "";    // in the error of a save that fails
    const char* warningSays = "";  // in the backup warning of a save that stores the profile
    bool permissionBits = false;   // stands on permission bits, which do not stop root
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class HostileProfileFiles : public testing::TestWithParam<Row> {};

TEST_P(HostileProfileFiles, NothingOutsideChangesNothingHangsAndFailuresSayWhy) {
    const Row& row = GetParam();
    if (row.permissionBits && Testing::RunningAsRoot())
        GTEST_SKIP() << "running as root: permission bits do not stop root's reads and writes";
    Testing::TempDir dir;
    Place place{dir.path(), dir.path() / "data", dir.path() / "data" / "profile.kestrelsav",
                dir.path() / "data" / "profile.kestrelsav.bak", dir.path() / "outside"};
    fs::create_directories(place.data);
    WriteBytes(place.outside, Sealed(99));  // a good profile: following a link to it would load it
    row.make(place);
    const Bytes outside = ReadBytes(place.outside);

    const ProfileFiles before = ReadProfileFiles(place.profile.string(), place.backup.string());
    ASSERT_EQ(before.loaded.has_value(), row.loads.has_value());
    if (row.loads) {
        EXPECT_EQ(before.loaded->data.mileage, *row.loads);
    }

    const ProfileSaveResult saved = SaveProfileFile(Profile(5), place.profile.string(), place.backup.string());
    EXPECT_EQ(saved.saved, row.saves) << saved.error;
    if (!row.saves) {
        EXPECT_NE(saved.error.find(row.errorSays), std::string::npos) << saved.error;
        EXPECT_NE(saved.error.find(place.profile.parent_path().string()), std::string::npos) << "names the file: " << saved.error;
        EXPECT_EQ(saved.error.find('\n'), std::string::npos);
    }
    if (row.saves) {
        EXPECT_NE(saved.backupWarning.find(row.warningSays), std::string::npos) << saved.backupWarning;
        EXPECT_EQ(saved.backupWarning.empty(), *row.warningSays == '\0') << saved.backupWarning;
    }

    const std::optional<LoadedProfile> after = LoadProfileFile(place.profile.string(), place.backup.string());
    if (row.saves) {
        ASSERT_TRUE(after);
        EXPECT_EQ(after->source, ProfileSource::ProfileFile);
        EXPECT_EQ(after->data.mileage, 5);
    } else {
        EXPECT_EQ(after.has_value(), row.loads.has_value()) << "a failed save changes nothing";
    }
    EXPECT_EQ(ReadBytes(place.outside), outside) << "the file outside the data directory";
    EXPECT_FALSE(fs::exists(place.outside.string() + ".new")) << "a dangling link's target is never created";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(place.profile.parent_path(), ec)) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "temporary left: " << e.path();
    }
    fs::permissions(place.data, fs::perms::owner_all, fs::perm_options::add, ec);  // so that it can be removed
}

void Good(const fs::path& p, double mileage) { WriteBytes(p, Sealed(mileage)); }
void ReadOnly(const fs::path& p) { ::chmod(p.c_str(), 0444); }

const Row kRows[] = {
    {"ProfileLinkedOutside", [](Place& p) { fs::create_symlink(p.outside, p.profile); }, std::nullopt, false,
     "symbolic link"},
    {"ProfileLinkedOutsideWithABackup",
     [](Place& p) {
         fs::create_symlink(p.outside, p.profile);
         Good(p.backup, 2);
     },
     2, false, "symbolic link"},
    {"ProfileDanglingLink", [](Place& p) { fs::create_symlink(p.outside.string() + ".new", p.profile); }, std::nullopt,
     false, "symbolic link"},
    {"BackupLinkedOutside",
     [](Place& p) {
         Good(p.profile, 1);
         fs::create_symlink(p.outside, p.backup);
     },
     1, true, "", "symbolic link"},
    {"BackupDanglingLink",
     [](Place& p) {
         Good(p.profile, 1);
         fs::create_symlink(p.outside.string() + ".new", p.backup);
     },
     1, true, "", "symbolic link"},
    {"ProfilePipe",
     [](Place& p) {
         Testing::MakeFifo(p.profile);
         Good(p.backup, 2);
     },
     2, false, "named pipe"},
    {"BackupPipe",
     [](Place& p) {
         Good(p.profile, 1);
         Testing::MakeFifo(p.backup);
     },
     1, true, "", "named pipe"},
    {"ProfileDirectory",
     [](Place& p) {
         fs::create_directory(p.profile);
         Good(p.backup, 2);
     },
     2, false, "directory"},
    {"BackupDirectory",
     [](Place& p) {
         Good(p.profile, 1);
         fs::create_directory(p.backup);
     },
     1, true, "", "directory"},
    {"ReadOnlyProfile",
     [](Place& p) {
         Good(p.profile, 1);
         ReadOnly(p.profile);
     },
     1, false, "Permission denied", "", true},
    {"ReadOnlyDataDirectory",
     [](Place& p) {
         Good(p.profile, 1);
         ::chmod(p.data.c_str(), 0555);
     },
     1, false, "Permission denied", "", true},
    {"UnreadableToThisUser",
     [](Place& p) {
         Good(p.profile, 1);
         ::chmod(p.profile.c_str(), 0);
     },
     std::nullopt, false, "Permission denied", "", true},
    {"DataDirectoryIsAFile",
     [](Place& p) {
         p.data = p.outside;
         p.profile = p.outside / "profile.kestrelsav";
         p.backup = p.outside / "profile.kestrelsav.bak";
     },
     std::nullopt, false, "in its place"},
    {"DataDirectoryUnderAFile",
     [](Place& p) {
         p.data = p.outside / "data";
         p.profile = p.data / "profile.kestrelsav";
         p.backup = p.data / "profile.kestrelsav.bak";
     },
     std::nullopt, false, "Not a directory"},
    {"NameTooLong",
     [](Place& p) {
         p.data = p.root / std::string(300, 'd');
         p.profile = p.data / "profile.kestrelsav";
         p.backup = p.data / "profile.kestrelsav.bak";
     },
     std::nullopt, false, "File name too long"},
    {"HugeProfileGoodBackup",
     [](Place& p) {
         Testing::WriteText(p.profile, "");
         fs::resize_file(p.profile, std::uintmax_t{1} << 30);
         Good(p.backup, 2);
     },
     2, true},
};

INSTANTIATE_TEST_SUITE_P(Setups, HostileProfileFiles, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// A disk that fills up during the save: the save says so and the previous profile is intact.
TEST(HostileProfileFilesFull, AFullDiskKeepsThePreviousProfile) {
    Testing::TempDir dir;
    const std::string mount = dir.str() + "/tmpfs";
    fs::create_directory(mount);
    const int code = Testing::InChild([&] {
        if (!Testing::MountFullTmpfs(mount)) return Testing::kNotPossibleHere;
        const std::string path = mount + "/profile.kestrelsav";
        if (!SaveProfileFile(Profile(1), path, path + ".bak")) return 2;
        Testing::FillUp(mount);
        const ProfileSaveResult result = SaveProfileFile(Profile(2), path, path + ".bak");
        if (result.saved || result.error.find("No space left") == std::string::npos) return 3;
        const auto loaded = LoadProfileFile(path, path + ".bak");
        return loaded && loaded->source == ProfileSource::ProfileFile && loaded->data.mileage == 1 ? 0 : 4;
    });
    if (code == Testing::kNotPossibleHere) GTEST_SKIP() << "this machine allows no tmpfs mount (no root, no user namespaces)";
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace Kestrel
