// The data directory's small files against what may be found at their names: nothing outside the
// directory is read or changed, nothing hangs, a huge file is refused unread, and a replace either
// happens whole or leaves the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "../../support/hostile_files.h"
#include "../../support/temp_dir.h"
#include "platform/files/file_system.h"
#include "platform/files/small_file.h"

namespace Kestrel::Engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Testing::ReadText;
using Testing::WriteText;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The iterator leaves out "." and "..", so a directory holding one file counts as 1 and a
// forgotten temporary raises the count.
std::size_t Entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// What is put at the file's name, and how reading and replacing it must come out.
struct HostileSetup {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& outside)> make;
    std::optional<FileError::Reason> readError;     // nullopt: reads "old"
    std::optional<FileError::Reason> replaceError;  // nullopt: replaced
    // When set and the test runs as root, the replace is expected to succeed in spite of
    // replaceError.
    bool rootOnlyDiffers = false;                   // permission bits, which do not stop root
};

TEST(SmallFile, HostileThingsAtTheNameAreNeitherFollowedNorWaitedFor) {
    using R = FileError::Reason;
    // Reading and replacing are judged separately. The huge file is too large to read but may be
    // replaced, as its old contents are not needed. The read-only file can be read but not
    // replaced, although renaming over it would need write permission on the directory alone.
    const std::vector<HostileSetup> setups = {
        {"nothing", [](const fs::path&, const fs::path&) {}, R::Missing, std::nullopt},
        {"a regular file", [](const fs::path& f, const fs::path&) { WriteText(f, "old"); }, std::nullopt, std::nullopt},
        {"a link to a file outside", [](const fs::path& f, const fs::path& o) { fs::create_symlink(o, f); }, R::NotAFile,
         R::NotAFile},
        {"a dangling link", [](const fs::path& f, const fs::path& o) { fs::create_symlink(o.string() + ".new", f); },
         R::NotAFile, R::NotAFile},
        {"a named pipe", [](const fs::path& f, const fs::path&) { Testing::MakeFifo(f); }, R::NotAFile, R::NotAFile},
        {"a directory", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, R::NotAFile, R::NotAFile},
        {"a read-only file",
         [](const fs::path& f, const fs::path&) {
             WriteText(f, "old");
             ::chmod(f.c_str(), 0444);
         },
         std::nullopt, R::Other, true},
        {"a huge sparse file",
         [](const fs::path& f, const fs::path&) {
             WriteText(f, "");
             // Extends the file to 1 GiB without writing data, so it takes up next to no disk
             // space on file systems that support holes.
             fs::resize_file(f, std::uintmax_t{1} << 30);
         },
         R::TooLarge, std::nullopt},
    };
    for (const HostileSetup& s : setups) {
        SCOPED_TRACE(s.name);
        Testing::TempDir dir;
        // The outside file lies next to the data directory, so a link followed by mistake would
        // lead to it.
        const fs::path file = dir.path() / "data" / "small.txt", outside = dir.path() / "outside.txt";
        fs::create_directories(file.parent_path());
        WriteText(outside, "precious");
        s.make(file, outside);
        const bool asRoot = s.rootOnlyDiffers && Testing::RunningAsRoot();

        try {
            // The bound of 64 bytes is ample for "old" and far below the huge file.
            EXPECT_EQ(ReadSmallFile(file.string(), 64), Text("old"));
            // Reached only when the read succeeded, so an expected error that did not come fails
            // here.
            EXPECT_FALSE(s.readError) << "read";
        } catch (const FileError& e) {
            // Must stop the test when no error was expected, because the next line dereferences
            // the optional.
            ASSERT_TRUE(s.readError) << e.what();
            EXPECT_EQ(e.reason(), *s.readError) << e.what();
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
        try {
            // Runs on whatever the read left in place, so the read must not have changed the setup
            // either.
            ReplaceSmallFile(file.string(), Text("new"));
            EXPECT_TRUE(!s.replaceError || asRoot) << "replaced";
            EXPECT_EQ(ReadSmallFile(file.string()), Text("new"));
        } catch (const FileError& e) {
            // An error is right only if the setup expects one and root's powers do not lift it.
            ASSERT_TRUE(s.replaceError && !asRoot) << e.what();
            EXPECT_EQ(e.reason(), *s.replaceError) << e.what();
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadText(outside), "precious");
        EXPECT_FALSE(fs::exists(outside.string() + ".new")) << "a dangling link's target is never created";
        // One entry is right either way: the replaced file after a success, the untouched obstacle
        // after a refusal.
        EXPECT_EQ(Entries(file.parent_path()), 1u) << "no temporary file is left";
    }
}

TEST(SmallFile, ReadIfPresentTellsAbsenceFromTrouble) {
    Testing::TempDir dir;
    const std::string file = dir.str() + "/f";
    // Both a missing file and a missing directory count as absence and give an empty optional, not
    // an error.
    EXPECT_FALSE(ReadSmallFileIfPresent(file));
    EXPECT_FALSE(ReadSmallFileIfPresent(dir.str() + "/no/such/f"));
    WriteText(file, "12345");
    // The bound is inclusive: five bytes pass with a bound of 5 and fail with 4.
    EXPECT_EQ(ReadSmallFileIfPresent(file, 5), Text("12345"));
    EXPECT_THROW(ReadSmallFileIfPresent(file, 4), FileError) << "one byte over the bound";
    fs::remove(file);
    Testing::MakeFifo(file);
    // A pipe is present but unreadable as a file, so it must throw; calling it absent would hide
    // the trouble.
    EXPECT_THROW(ReadSmallFileIfPresent(file), FileError);
}

// Links are refused at the file's own name only. One in the directory part is followed, so a user
// may keep the data elsewhere.
TEST(SmallFile, TheDataDirectoryItselfMayBeALink) {
    Testing::TempDir dir;
    fs::create_directory(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "data");
    const std::string file = (dir.path() / "data" / "f").string();
    ReplaceSmallFile(file, Text("one"));
    // The first replace created the file and this one meets an existing one, so both ways go
    // through the linked directory.
    ReplaceSmallFile(file, Text("two"));
    EXPECT_EQ(ReadSmallFile(file), Text("two"));
    EXPECT_EQ(ReadText(dir.path() / "real" / "f"), "two");
}

// A write that fails halfway (a file size limit here, a full disk below) leaves the old file
// whole and no temporary behind.
TEST(SmallFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    Testing::TempDir dir;
    const std::string file = dir.str() + "/f";
    ReplaceSmallFile(file, Text("old"));
    // The size limit applies to a whole process, so it is set in a child and ends with it. The
    // exit code tells the outcomes apart: 0 for the right error, 2 for a wrong one, 3 for none.
    const int code = Testing::InChild([&] {
        Testing::LimitFileSize(1000);
        try {
            ReplaceSmallFile(file, Bytes(5000, 'x'));
        } catch (const FileError& e) {
            return e.code() == EFBIG && std::string(e.what()).find(file) != std::string::npos ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(code, 0);
    // Read back in the parent, where no limit applies: the 5000 bytes broke off at 1000, yet the
    // old contents must be whole.
    EXPECT_EQ(ReadSmallFile(file), Text("old"));
    EXPECT_EQ(Entries(dir.path()), 1u);
}

TEST(SmallFile, AFullFileSystemLeavesTheOldFileAndNoTemporary) {
    Testing::TempDir dir;
    const std::string mount = dir.str() + "/tmpfs";
    fs::create_directory(mount);
    // Mounting and checking both happen in the child, and each failure has its own exit code, so
    // the parent can tell which step went wrong.
    const int code = Testing::InChild([&] {
        if (!Testing::MountFullTmpfs(mount)) return Testing::kNotPossibleHere;
        const std::string file = mount + "/f";
        // Written while there is still room, so that the failing replace has an old file to lose.
        ReplaceSmallFile(file, Text("old"));
        Testing::FillUp(mount);
        try {
            // The filler has used up the free space, so two 4096-byte pages of new data cannot
            // fit.
            ReplaceSmallFile(file, Bytes(8192, 'x'));
            return 2;
        } catch (const FileError& e) {
            if (e.code() != ENOSPC) return 3;
        }
        if (ReadSmallFile(file) != Text("old")) return 4;
        return Entries(mount) == 2 ? 0 : 5;  // the file and the filler
    });
    // A machine that cannot mount is reported as skipped, so it shows neither as a pass nor as a
    // failure.
    if (code == Testing::kNotPossibleHere) GTEST_SKIP() << "this machine allows no tmpfs mount (no root, no user namespaces)";
    EXPECT_EQ(code, 0);
}

TEST(SmallFile, CreateNewFileNeverTakesATakenName) {
    Testing::TempDir dir;
    const std::string file = dir.str() + "/shot.png";
    EXPECT_TRUE(CreateNewFile(file));
    // A taken name gives false and leaves the caller free to try another one.
    EXPECT_FALSE(CreateNewFile(file));
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "link");
    // The link's target does not exist, yet the name is taken. Following the link would create a
    // file elsewhere.
    EXPECT_FALSE(CreateNewFile(dir.str() + "/link"));
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
    // A missing directory is an error and throws, since no other name in it could work either.
    EXPECT_THROW(CreateNewFile(dir.str() + "/no/such/f"), FileError);
}

TEST(SmallFile, StaleTemporariesOfOneFileAreRemoved) {
    Testing::TempDir dir;
    const std::string file = dir.str() + "/f";
    // Only names that begin with "f.tmp-" belong to this file, whatever follows the dash. "f.tmpx"
    // lacks the dash and "g.tmp-0000abcd" belongs to another file, so both must stay.
    for (const char* name : {"f", "f.tmp-0000abcd", "f.tmp-1234", "g.tmp-0000abcd", "f.tmpx"}) WriteText(dir.path() / name, "x");
    // The link matches the pattern and has to go, but its target must survive: the name is
    // removed, not what it points to.
    fs::create_symlink(dir.path() / "outside", dir.path() / "f.tmp-link");
    WriteText(dir.path() / "outside", "kept");
    RemoveStaleTemporaries(file);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"f", "f.tmpx", "g.tmp-0000abcd", "outside"}));
    EXPECT_EQ(ReadText(dir.path() / "outside"), "kept");
}

}  // namespace
}  // namespace Kestrel::Engine
