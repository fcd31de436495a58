// The file service on a real directory tree under the test's own temporary directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/files/writable_file.h"

namespace Kestrel::Engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(testing::TempDir()) / "kestrel_files" / info->name();
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string At(const std::string& name) const { return (root_ / name).string(); }

    fs::path root_;
};

Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

TEST_F(FileSystemTest, TestsTellFilesFromDirectories) {
    WriteWholeFile(At("f"), Pattern(3));
    EXPECT_TRUE(IsFile(At("f")));
    EXPECT_FALSE(IsDirectory(At("f")));
    EXPECT_TRUE(IsDirectory(root_.string()));
    EXPECT_FALSE(IsFile(root_.string()));
    EXPECT_FALSE(IsFile(At("missing")));
    EXPECT_FALSE(IsDirectory(At("missing")));
}

TEST_F(FileSystemTest, CreateDirectoriesMakesParentsAndFailsOnAFileInTheWay) {
    const std::string deep = At("a/b/c");
    CreateDirectories(deep);
    EXPECT_TRUE(IsDirectory(deep));
    CreateDirectories(deep);  // already there: nothing to do
    WriteWholeFile(At("plain"), Pattern(1));
    EXPECT_THROW(CreateDirectories(At("plain")), FileError);
    EXPECT_THROW(CreateDirectories(At("plain/sub")), FileError);
}

TEST_F(FileSystemTest, WriteThenReadGivesTheSameBytes) {
    for (std::size_t n : {0u, 1u, 4096u, 1u << 20}) {
        SCOPED_TRACE(n);
        WriteWholeFile(At("data"), Pattern(n));
        EXPECT_EQ(ReadWholeFile(At("data")), Pattern(n));
        EXPECT_EQ(fs::file_size(At("data")), n);
    }
}

TEST_F(FileSystemTest, CreateOrTruncateEmptiesTheFileAtOnce) {
    WriteWholeFile(At("p"), Pattern(500));
    WritableFile file = WritableFile::CreateOrTruncate(At("p"));
    EXPECT_EQ(fs::file_size(At("p")), 0u);  // before anything is written
    file.WriteAll(Pattern(10));
    file.Sync();
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadWholeFile(At("p")), Pattern(10));
    EXPECT_THROW(file.WriteAll(Pattern(1)), FileError);
}

TEST_F(FileSystemTest, ReadFailsCleanlyOnMissingOrNonRegular) {
    EXPECT_THROW(ReadWholeFile(At("missing")), FileError);
    EXPECT_THROW(ReadWholeFile(root_.string()), FileError);
    WriteWholeFile(At("locked"), Pattern(4));
    ::chmod(At("locked").c_str(), 0);
    if (::geteuid() != 0) {  // root reads anything
        EXPECT_THROW(ReadWholeFile(At("locked")), FileError);
    }
}

TEST_F(FileSystemTest, WriteFailsCleanlyWhereNoFileCanBe) {
    EXPECT_THROW(WriteWholeFile(At("no/such/dir/f"), Pattern(1)), FileError);
    EXPECT_THROW(WriteWholeFile(root_.string(), Pattern(1)), FileError);
}

TEST_F(FileSystemTest, CopyReplacesAnExistingTarget) {
    WriteWholeFile(At("src"), Pattern(300));
    WriteWholeFile(At("dst"), Pattern(1000));
    CopyFileDurably(At("src"), At("dst"));
    EXPECT_EQ(ReadWholeFile(At("dst")), Pattern(300));
    CopyFileDurably(At("src"), At("fresh"));
    EXPECT_EQ(ReadWholeFile(At("fresh")), Pattern(300));
    EXPECT_EQ(ReadWholeFile(At("src")), Pattern(300));
}

TEST_F(FileSystemTest, CopyFromAMissingFileLeavesTheTargetAlone) {
    WriteWholeFile(At("dst"), Pattern(20));
    EXPECT_THROW(CopyFileDurably(At("missing"), At("dst")), FileError);
    EXPECT_EQ(ReadWholeFile(At("dst")), Pattern(20));
}

TEST(ParentDirectory, SplitsOffTheDirectoryPart) {
    EXPECT_EQ(ParentDirectory("/data/profile.kestrelsav"), "/data");
    EXPECT_EQ(ParentDirectory("a/b/c"), "a/b");
    EXPECT_EQ(ParentDirectory("file"), "");
}

}  // namespace
}  // namespace Kestrel::Engine
