// The file service on a real directory tree under the test's own temporary directory: paths a
// user names (links followed, devices written as such) and the plain directory operations.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../support/hostile_files.h"
#include "../../support/temp_dir.h"
#include "platform/files/file_system.h"
#include "platform/files/writable_file.h"

namespace Kestrel::Engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Gives each test a fresh temporary directory, and At turns a plain name into a path inside it.
class FileSystemTest : public testing::Test {
protected:
    std::string At(const std::string& name) const { return (dir_.path() / name).string(); }
    Testing::TempDir dir_;
};

// Values run 3, 10, 17 and so on, wrapping at 256. As 7 is odd, they repeat only after 256 bytes,
// so shifted or swapped data shows up. A shorter pattern is the start of a longer one, so tests
// tell files apart by length.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

TEST_F(FileSystemTest, TestsTellFilesFromDirectories) {
    WriteUserFile(At("f"), Pattern(3));
    fs::create_symlink(At("nowhere"), At("dangling"));
    EXPECT_TRUE(IsFile(At("f")));
    EXPECT_FALSE(IsDirectory(At("f")));
    EXPECT_TRUE(IsDirectory(dir_.str()));
    EXPECT_FALSE(IsFile(dir_.str()));
    EXPECT_FALSE(IsFile(At("missing")));
    EXPECT_FALSE(IsDirectory(At("missing")));
    // Exists asks about the name itself, so a link counts even when its target is missing.
    EXPECT_TRUE(Exists(At("dangling")));
    EXPECT_FALSE(Exists(At("missing")));
}

TEST_F(FileSystemTest, CreateDirectoriesMakesParentsAndFailsOnAnythingInTheWay) {
    const std::string deep = At("a/b/c");
    CreateDirectories(deep);
    EXPECT_TRUE(IsDirectory(deep));
    CreateDirectories(deep);  // already there: nothing to do
    fs::create_directory_symlink(deep, At("link"));
    CreateDirectories(At("link"));  // a link to a directory is a directory

    WriteUserFile(At("plain"), Pattern(1));
    fs::create_symlink(At("nowhere"), At("dangling"));
    // Covers a file at the name, a file where a parent should be, and a link that leads nowhere.
    // Each must throw rather than pass for an existing directory.
    for (const char* blocked : {"plain", "plain/sub", "dangling"}) {
        SCOPED_TRACE(blocked);
        EXPECT_THROW(CreateDirectories(At(blocked)), FileError);
    }
    EXPECT_FALSE(Exists(At("nowhere"))) << "a dangling link's target is not created";
}

TEST_F(FileSystemTest, WriteThenReadGivesTheSameBytes) {
    // Each round overwrites the file of the round before, so all but the first also test
    // replacing.
    for (std::size_t n : {0u, 1u, 4096u, 1u << 20}) {
        SCOPED_TRACE(n);
        WriteUserFile(At("data"), Pattern(n));
        EXPECT_EQ(ReadWholeFile(At("data")), Pattern(n));
        EXPECT_EQ(fs::file_size(At("data")), n);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(FileSystemTest, UserPathsFollowLinksAndWriteDevicesAsTheyAre) {
    WriteUserFile(At("target"), Pattern(10));
    fs::create_symlink(At("target"), At("link"));
    // Writing through the link must change the target's contents, so the longer pattern has to
    // show under both names.
    WriteUserFile(At("link"), Pattern(20));
    EXPECT_TRUE(fs::is_symlink(At("link"))) << "the link stays, its file is replaced";
    EXPECT_EQ(ReadWholeFile(At("target")), Pattern(20));
    EXPECT_EQ(ReadWholeFile(At("link")), Pattern(20));

    // Devices have to be written in place; putting a new file at their name would replace the
    // device.
    WriteUserFile("/dev/null", Pattern(100));
    try {
        // On Linux this device answers each write with "no space left", which tests the error path
        // without filling a disk.
        WriteUserFile("/dev/full", Pattern(100));
        ADD_FAILURE() << "a full device took the bytes";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code(), ENOSPC);
        EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
    }
}

TEST_F(FileSystemTest, ReadRefusesMissingAndNonRegularFilesWithoutWaiting) {
    // Opening a pipe for reading normally blocks until a writer comes, so a read that did not
    // check the file type would hang.
    Testing::MakeFifo(At("fifo"));
    struct Case {
        std::string path;
        FileError::Reason reason;
    };
    // A missing parent counts as Missing, just like a missing file, while something present of the
    // wrong kind is NotAFile.
    for (const Case& c : {Case{At("missing"), FileError::Reason::Missing}, Case{At("missing/below"), FileError::Reason::Missing},
                          Case{dir_.str(), FileError::Reason::NotAFile}, Case{At("fifo"), FileError::Reason::NotAFile}}) {
        SCOPED_TRACE(c.path);
        try {
            ReadWholeFile(c.path);
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.reason(), c.reason) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
    }
    WriteUserFile(At("locked"), Pattern(4));
    ::chmod(At("locked").c_str(), 0);
    if (!Testing::RunningAsRoot()) {  // root reads anything
        EXPECT_THROW(ReadWholeFile(At("locked")), FileError);
    }
}

TEST_F(FileSystemTest, WriteFailsCleanlyWhereNoFileCanBe) {
    // Writing does not create missing parents; that is left to CreateDirectories.
    EXPECT_THROW(WriteUserFile(At("no/such/dir/f"), Pattern(1)), FileError);
    EXPECT_THROW(WriteUserFile(dir_.str(), Pattern(1)), FileError);
}

TEST_F(FileSystemTest, CreateOrTruncateEmptiesTheFileAtOnce) {
    WriteUserFile(At("p"), Pattern(500));
    // Unlike a replace that happens whole, this empties the existing file on opening, so the 500
    // old bytes are gone even if no write follows.
    WritableFile file = WritableFile::CreateOrTruncate(At("p"));
    EXPECT_EQ(fs::file_size(At("p")), 0u);  // before anything is written
    file.WriteAll(Pattern(10));
    file.Sync();
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadWholeFile(At("p")), Pattern(10));
    // A closed file throws on a write rather than dropping the bytes.
    EXPECT_THROW(file.WriteAll(Pattern(1)), FileError);
}

TEST_F(FileSystemTest, RenameWithoutReplacingNeverTakesATakenName) {
    WriteUserFile(At("a"), Pattern(1));
    WriteUserFile(At("b"), Pattern(2));
    fs::create_symlink(At("nowhere"), At("dangling"));
    // A taken name is an ordinary answer, false, and both files stay. A dangling link takes its
    // name as well.
    EXPECT_FALSE(RenameWithoutReplacing(At("a"), At("b")));
    EXPECT_FALSE(RenameWithoutReplacing(At("a"), At("dangling")));
    EXPECT_EQ(ReadWholeFile(At("b")), Pattern(2));
    EXPECT_TRUE(RenameWithoutReplacing(At("a"), At("c")));
    EXPECT_FALSE(Exists(At("a")));
    EXPECT_EQ(ReadWholeFile(At("c")), Pattern(1));
    // The file has moved to "c", so there is no source left. That is an error and throws, unlike a
    // taken target.
    EXPECT_THROW(RenameWithoutReplacing(At("a"), At("d")), FileError);
}

TEST(ParentDirectory, SplitsOffTheDirectoryPart) {
    EXPECT_EQ(ParentDirectory("/data/profile.kestrelsav"), "/data");
    // Splits at the last slash only, so earlier parts stay joined.
    EXPECT_EQ(ParentDirectory("a/b/c"), "a/b");
    EXPECT_EQ(ParentDirectory("file"), "");
}

}  // namespace
}  // namespace Kestrel::Engine
