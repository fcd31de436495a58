// Saving and loading the profile file and its backup on real files: the order of the four read
// attempts, what each kind of damage falls back to, the backup made by each save, and agreement
// with the openssl tool.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "openssl_tool.h"
#include "platform/files/small_file.h"
#include "profile/encryption.h"
#include "profile/profile_file.h"
#include "profile/verification.h"

namespace Kestrel {
namespace {

namespace fs = std::filesystem;
using Json::JsonSaveData;
using TestTools::AsBytes;
using TestTools::Bytes;
using TestTools::ReadBytes;
using TestTools::WriteBytes;

// The mileage works as a label: tests give each file a different one, so the loaded number tells
// which file was read. The default colour matches the default in LoadCase, which lets cases with
// current-format files leave it out.
JsonSaveData Profile(double mileage, const char* colour = "#AC0000") {
    JsonSaveData d;
    d.mileage = mileage;
    d._bodyColor = colour;
    return d;
}

// Encrypts first, then puts a 64-byte tag of the ciphertext in front, the layout that
// SavedFileOpensWithTheOpensslTool takes apart. Any payload can be sealed, so tests can make files
// whose tag is right but whose content is not a profile.
Bytes Seal(const Bytes& payload) { return Verification::AddHMAC(Encryption::Encrypt(payload)); }
Bytes SealJson(const JsonSaveData& d) { return Seal(AsBytes(d.ToJson())); }
// Returns the bare legacy payload without encryption or tag; callers wrap it in Seal to get a
// legacy file as it would lie on disk.
Bytes LegacyFixture(const std::string& name) { return ReadBytes(fs::path(KESTREL_FIXTURES_DIR) / "legacy" / name); }

// The legacy fixtures' identifying values, from their sidecar files.
constexpr double kFullMileage = 123456.75;
constexpr const char* kFullColour = "#12AB34";
constexpr const char* kEmptyListsColour = "#000000";

// Gives each test its own directory, named after the test, so cases running in parallel do not
// touch each other's files.
class ProfileFileTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(KESTREL_BINARY_DIR) / "test-tmp" / "profile_file" / info->name();
        // A failed run leaves its directory behind, so it is cleared here; otherwise old profiles,
        // backups or set-aside files would change what the test finds.
        fs::remove_all(root_);
        fs::create_directories(root_);
        path_ = (root_ / "profile.kestrelsav").string();
        // The ".bak" suffix matters beyond this line: the set-aside test recognises a moved backup
        // by ".bak.unreadable-" in its name.
        backup_ = path_ + ".bak";
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(root_);  // kept for a look when something failed
    }

    fs::path root_;
    std::string path_;
    std::string backup_;
};

// One way the two files can be found, and what loading them must give.
struct LoadCase {
    std::string name;
    // A function of the good file rather than plain bytes, so that a case can describe its profile
    // as damage done to valid content. An empty vector means a file of zero bytes, which is
    // different from nullopt.
    std::function<std::optional<Bytes>(const Bytes& good)> profile;  // nullopt: no file
    std::optional<Bytes> backup;
    std::optional<ProfileSource> source;  // nullopt: nothing loads
    // Mileage and colour are compared just when something loads, so cases with no source leave
    // them at their defaults.
    double mileage = 0;
    const char* colour = "#AC0000";
};

// Works on its own copy and inverts the lowest bit of one byte. A negative offset counts from the
// end: with 96 bytes, -1 becomes index 95. The offset must fall inside the data, so an empty
// vector is not allowed.
Bytes Flip(Bytes b, std::ptrdiff_t offset) {
    b[static_cast<std::size_t>(offset < 0 ? static_cast<std::ptrdiff_t>(b.size()) + offset : offset)] ^= 0x01;
    return b;
}

// The profile carries mileage 1 and the backup mileage 2, so both the reported source and the data
// show which file won.
TEST_F(ProfileFileTest, AttemptOrderAndFallbacks) {
    const Bytes good = SealJson(Profile(1));
    const Bytes backupGood = SealJson(Profile(2));
    // The ciphertext without its tag, so that cases can cut it and tag the result afresh. The tag
    // check then passes and the failure has to come from the decryption step.
    const Bytes cipher = Encryption::Encrypt(AsBytes(Profile(1).ToJson()));
    using P = ProfileSource;
    auto none = [](const Bytes&) -> std::optional<Bytes> { return std::nullopt; };
    auto same = [](const Bytes& g) -> std::optional<Bytes> { return g; };
    // The returned lambdas are stored in the table and run later, so they capture the bytes, or
    // the offset in flipAt, by value; a reference to the parameter would dangle by then.
    auto bytes = [](Bytes b) { return [b](const Bytes&) -> std::optional<Bytes> { return b; }; };
    auto flipAt = [](std::ptrdiff_t offset) {
        return [offset](const Bytes& g) -> std::optional<Bytes> { return Flip(g, offset); };
    };

    // Together the rows pin the order: current profile, current backup, legacy profile, legacy
    // backup. A current backup therefore beats a legacy profile, although the profile file is
    // otherwise tried first. Rows that expect no source have nothing acceptable in either file.
    std::vector<LoadCase> cases = {
        {"neither file", none, std::nullopt, std::nullopt},
        {"profile only", same, std::nullopt, P::ProfileFile, 1},
        {"profile before backup", same, backupGood, P::ProfileFile, 1},
        {"backup only", none, backupGood, P::Backup, 2},
        {"empty profile", bytes({}), backupGood, P::Backup, 2},
        {"empty profile, no backup", bytes({}), std::nullopt, std::nullopt},
        {"profile shorter than a tag", [](const Bytes& g) { return std::optional(Bytes(g.begin(), g.begin() + 63)); },
         backupGood, P::Backup, 2},
        {"profile cut by one byte", [](const Bytes& g) { return std::optional(Bytes(g.begin(), g.end() - 1)); },
         backupGood, P::Backup, 2},
        {"tag right, ciphertext not whole blocks", bytes(Verification::AddHMAC(Bytes(cipher.begin(), cipher.end() - 1))),
         backupGood, P::Backup, 2},
        {"tag right, no ciphertext", bytes(Verification::AddHMAC(Bytes{})), backupGood, P::Backup, 2},
        {"tag right, payload not a profile", bytes(Seal(AsBytes("[1,2,3]"))), std::nullopt, std::nullopt},
        {"both files damaged", flipAt(70), Flip(backupGood, 5), std::nullopt},
        {"legacy profile, no backup", bytes(Seal(LegacyFixture("full.nrbf"))), std::nullopt, P::LegacyProfileFile,
         kFullMileage, kFullColour},
        {"legacy profile, current backup", bytes(Seal(LegacyFixture("full.nrbf"))), backupGood, P::Backup, 2},
        {"legacy profile and legacy backup", bytes(Seal(LegacyFixture("full.nrbf"))),
         Seal(LegacyFixture("empty_lists.nrbf")), P::LegacyProfileFile, kFullMileage, kFullColour},
        {"empty profile, legacy backup", bytes({}), Seal(LegacyFixture("empty_lists.nrbf")), P::LegacyBackup, 0,
         kEmptyListsColour},
        {"legacy of another class", bytes(Seal(LegacyFixture("other_root.nrbf"))), std::nullopt, std::nullopt},
        {"legacy with a null list", bytes(Seal(LegacyFixture("null_list.nrbf"))), std::nullopt, std::nullopt},
        {"legacy payload unsealed", bytes(LegacyFixture("full.nrbf")), std::nullopt, std::nullopt},
    };
    // One flipped bit anywhere must fail the tag: in the tag, in the first and in the last block.
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(good.size());
    // The tag fills bytes 0 to 63 and the ciphertext starts at 64. Offsets 64 and 79 are the two
    // ends of the first 16-byte block, size - 16 and size - 1 those of the last, and size / 2
    // lands in between.
    for (std::ptrdiff_t offset : {std::ptrdiff_t{0}, std::ptrdiff_t{31}, std::ptrdiff_t{63}, std::ptrdiff_t{64},
                                  std::ptrdiff_t{79}, size / 2, size - 16, size - 1}) {
        cases.push_back({"flipped byte at " + std::to_string(offset), flipAt(offset), backupGood, P::Backup, 2});
    }

    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files go before each case, since a case without a profile or backup writes nothing
        // and would otherwise load what the case before it left.
        fs::remove(path_);
        fs::remove(backup_);
        if (auto p = c.profile(good)) WriteBytes(path_, *p);
        if (c.backup) WriteBytes(backup_, *c.backup);
        const Bytes profileBefore = fs::exists(path_) ? ReadBytes(path_) : Bytes{};

        const std::optional<LoadedProfile> loaded = LoadProfileFile(path_, backup_);
        // Fatal on a mismatch, because the checks below dereference c.source as soon as something
        // was loaded.
        ASSERT_EQ(loaded.has_value(), c.source.has_value());
        if (loaded) {
            EXPECT_EQ(loaded->source, *c.source);
            EXPECT_EQ(loaded->data.mileage, c.mileage);
            EXPECT_EQ(loaded->data._bodyColor, c.colour);
        }
        // Loading never rewrites a file, legacy or not.
        if (fs::exists(path_)) {
            EXPECT_EQ(ReadBytes(path_), profileBefore);
        }
    }
}

TEST_F(ProfileFileTest, ADirectoryInPlaceOfTheProfileFallsBackToTheBackup) {
    // A directory at the profile's path exists but cannot be read as a file, so the load has to go
    // on to the backup instead of stopping there.
    fs::create_directories(path_);
    WriteBytes(backup_, SealJson(Profile(7)));
    const auto loaded = LoadProfileFile(path_, backup_);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->source, ProfileSource::Backup);
    EXPECT_FALSE(SaveProfileFile(Profile(8), path_, backup_));  // cannot write it: false, no throw
}

TEST_F(ProfileFileTest, FirstSaveCreatesTheDirectoryAndNoBackup) {
    // SetUp creates root_ alone, so "a" and "b" are missing and the save has to make both levels.
    const std::string path = (root_ / "a" / "b" / "profile.kestrelsav").string();
    ASSERT_TRUE(SaveProfileFile(Profile(3), path, path + ".bak"));
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_FALSE(fs::exists(path + ".bak"));
    const auto loaded = LoadProfileFile(path, path + ".bak");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->source, ProfileSource::ProfileFile);
    EXPECT_EQ(loaded->data, Profile(3));
}

// Bytes are compared rather than loaded data, so the backup has to be the earlier file itself and
// not a fresh encoding of the same profile.
TEST_F(ProfileFileTest, EachSaveBacksUpTheFileAsItWasBefore) {
    ASSERT_TRUE(SaveProfileFile(Profile(1), path_, backup_));
    const Bytes first = ReadBytes(path_);
    ASSERT_TRUE(SaveProfileFile(Profile(2), path_, backup_));
    EXPECT_EQ(ReadBytes(backup_), first);
    const Bytes second = ReadBytes(path_);
    ASSERT_TRUE(SaveProfileFile(Profile(3), path_, backup_));
    EXPECT_EQ(ReadBytes(backup_), second);

    EXPECT_EQ(LoadProfileFile(path_, backup_)->data.mileage, 3);
    // With the profile gone, the load reaches the backup. After saves 1, 2 and 3 that backup holds
    // 2, the state before the last save.
    fs::remove(path_);
    EXPECT_EQ(LoadProfileFile(path_, backup_)->data.mileage, 2);
}

// Values such as 98765.4321 and 0.1f have no exact binary form, so equal text after the trip shows
// that writing and parsing lose no digits.
TEST_F(ProfileFileTest, RoundTripKeepsTheJsonText) {
    JsonSaveData d = Profile(98765.4321, "#0A0B0C");
    d.steerAngleSetting = 0.1f;
    d.options.fog = false;
    // Three records in one mode, given out of order, and one in each of two others, so the lists
    // have different lengths and a mix-up between modes would show.
    for (float v : {10.5f, 700.25f, 3.0f}) d.AddRecord(GameMode::Arcade, v);
    d.AddRecord(GameMode::Run10km, 812.5f);
    d.AddRecord(GameMode::RunFor3Minutes, 2500.0f);
    ASSERT_TRUE(SaveProfileFile(d, path_, backup_));
    const auto loaded = LoadProfileFile(path_, backup_);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data.ToJson(), d.ToJson());
}

TEST_F(ProfileFileTest, SavedFileOpensWithTheOpensslTool) {
    const JsonSaveData d = Profile(4242, "#123456");
    ASSERT_TRUE(SaveProfileFile(d, path_, backup_));
    const Bytes file = ReadBytes(path_);
    // Fatal, since the iterator arithmetic below needs at least 64 bytes, and a file with nothing
    // after the tag would leave no ciphertext to check.
    ASSERT_GT(file.size(), 64u);
    const Bytes tag(file.begin(), file.begin() + 64);
    const Bytes cipher(file.begin() + 64, file.end());
    // AES-CBC with padding gives whole 16-byte blocks, whatever the length of the JSON text.
    EXPECT_EQ(cipher.size() % 16, 0u);
    // The tag is computed over the ciphertext alone, not over the plain text.
    EXPECT_EQ(TestTools::OpensslHmac(cipher), tag);
    // The tool strips the padding while decrypting, so its output must equal the JSON text byte
    // for byte.
    EXPECT_EQ(TestTools::OpensslDecrypt(cipher), AsBytes(d.ToJson()));
}

// The opposite direction: none of the program's own sealing code takes part in making the file, so
// an error shared by Seal and the loader cannot cancel itself out here.
TEST_F(ProfileFileTest, LoadsAFileMadeByTheOpensslTool) {
    const JsonSaveData d = Profile(31337, "#FEDCBA");
    WriteBytes(path_, TestTools::OpensslContainer(AsBytes(d.ToJson())));
    const auto loaded = LoadProfileFile(path_, backup_);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->source, ProfileSource::ProfileFile);
    EXPECT_EQ(loaded->data.ToJson(), d.ToJson());
}

TEST_F(ProfileFileTest, SaveAfterALegacyLoadBacksUpTheLegacyFile) {
    const Bytes legacy = Seal(LegacyFixture("full.nrbf"));
    WriteBytes(path_, legacy);
    const auto loaded = LoadProfileFile(path_, backup_);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->source, ProfileSource::LegacyProfileFile);

    ASSERT_TRUE(SaveProfileFile(loaded->data, path_, backup_));
    // The backup is the legacy file unchanged, not a converted copy, so the old data survives the
    // first save in the new format.
    EXPECT_EQ(ReadBytes(backup_), legacy);
    EXPECT_EQ(LoadProfileFile(path_, backup_)->source, ProfileSource::ProfileFile);
    // The second save finds a current-format profile and backs that up, which replaces the legacy
    // backup.
    ASSERT_TRUE(SaveProfileFile(loaded->data, path_, backup_));
    // A profile path that does not exist forces the load to the backup. The source must be Backup
    // and not LegacyBackup, which shows that the backup is now in the current format.
    EXPECT_EQ(LoadProfileFile(path_ + ".none", backup_)->source, ProfileSource::Backup);
}

// A damaged profile beside a good backup is what an interrupted write of earlier versions left:
// the next save must not copy the broken file over that backup, or a second failure would leave
// nothing readable.
TEST_F(ProfileFileTest, AnUnreadableProfileNeverReplacesAReadableBackup) {
    const Bytes backup = SealJson(Profile(5));
    // Three kinds of damage: no bytes at all, 40 bytes and so shorter than the 64-byte tag, and a
    // full-length file with one bit wrong at byte 100, which is byte 36 of the ciphertext.
    for (const Bytes& broken : {Bytes{}, Bytes(40, 0xAA), Flip(SealJson(Profile(6)), 100)}) {
        SCOPED_TRACE(broken.size());
        WriteBytes(path_, broken);
        WriteBytes(backup_, backup);
        ASSERT_TRUE(SaveProfileFile(Profile(7), path_, backup_));
        EXPECT_EQ(ReadBytes(backup_), backup);
        EXPECT_EQ(LoadProfileFile(path_, backup_)->data.mileage, 7);
        EXPECT_TRUE(FindSetAsideProfiles(path_).empty()) << "with a good backup nothing is kept aside";
    }
}

// Files that exist but that this build cannot read (another build's keys, a newer format, damage)
// are moved aside by the first save instead of being overwritten, each under a new name.
TEST_F(ProfileFileTest, FilesNoAttemptCanReadAreKeptAsideNeverOverwritten) {
    // Both are longer than a tag, so they are refused for their content and not for being too
    // short. Their different fill bytes let the check below tell which file was moved where.
    const Bytes foreign(200, 0x5A), foreignBackup(96, 0xA5);
    struct Case {
        const char* name;
        std::optional<Bytes> profile, backup;
        // Files moved aside by one save, not the total over both rounds.
        std::size_t keptAside;
    };
    const Case cases[] = {
        {"profile only", foreign, std::nullopt, 1},
        {"both", foreign, foreignBackup, 2},
        {"backup only", std::nullopt, foreignBackup, 1},
        {"empty profile, no backup", Bytes{}, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole directory goes, because set-aside files of the previous case would be counted
        // by FindSetAsideProfiles.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Twice in the same minute: the second round finds the first round's names taken.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            // Removes just the two main files; what the first round set aside must stay, so that
            // the second meets those names.
            fs::remove(path_);
            fs::remove(backup_);
            if (c.profile) WriteBytes(path_, *c.profile);
            if (c.backup) WriteBytes(backup_, *c.backup);
            const ProfileFiles read = ReadProfileFiles(path_, backup_);
            ASSERT_FALSE(read.loaded);

            const ProfileSaveResult saved = SaveProfileFile(Profile(3), path_, backup_);
            ASSERT_TRUE(saved) << saved.error;
            ASSERT_EQ(saved.setAside.size(), c.keptAside);
            for (const std::string& aside : saved.setAside) {
                EXPECT_NE(aside.find(".unreadable-"), std::string::npos) << aside;
                // Both kinds of name contain ".unreadable-", so the ".bak" before it decides which
                // original the content is compared with.
                const bool fromBackup = aside.find(".bak.unreadable-") != std::string::npos;
                EXPECT_EQ(ReadBytes(aside), fromBackup ? *c.backup : *c.profile) << aside;
            }
            // The count covers profile and backup and grows by round: the "both" case gives 2,
            // then 4. A reused name would leave it at 2.
            EXPECT_EQ(FindSetAsideProfiles(path_).size(), c.keptAside * round);
            EXPECT_EQ(LoadProfileFile(path_, backup_)->data.mileage, 3);
            EXPECT_FALSE(fs::exists(backup_)) << "nothing readable was there to back up";
        }
    }
}

// A file that could not be looked into says nothing about its content: it is neither moved
// aside nor written over, and the save fails instead.
TEST_F(ProfileFileTest, AFileThatCannotBeLookedIntoIsLeftAlone) {
    WriteBytes(backup_, Bytes(96, 0xA5));  // unreadable content: would be moved aside
    // Nothing creates "elsewhere", so the link dangles.
    fs::create_symlink(root_ / "elsewhere", path_);
    const ProfileFiles read = ReadProfileFiles(path_, backup_);
    EXPECT_EQ(read.profile.state, ProfileFileState::Inaccessible);
    EXPECT_EQ(read.backup.state, ProfileFileState::Unreadable);
    const ProfileSaveResult saved = SaveProfileFile(Profile(1), path_, backup_);
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.error.find("symbolic link"), std::string::npos) << saved.error;
    EXPECT_TRUE(saved.setAside.empty());
    // The link itself must survive: a save that renamed a new file over it would turn it into a
    // regular file.
    EXPECT_TRUE(fs::is_symlink(path_));
    // The backup alone would have been moved aside, so finding it in place shows that the save
    // gave up before touching either file.
    EXPECT_EQ(ReadBytes(backup_), Bytes(96, 0xA5));
}

TEST_F(ProfileFileTest, StatesOfTheTwoFiles) {
    WriteBytes(path_, SealJson(Profile(1)));
    // Ten bytes cannot hold even the tag.
    WriteBytes(backup_, Bytes(10, 1));
    ProfileFiles read = ReadProfileFiles(path_, backup_);
    EXPECT_EQ(read.profile.state, ProfileFileState::Readable);
    EXPECT_EQ(read.backup.state, ProfileFileState::Unreadable);
    EXPECT_NE(read.backup.reason.find(backup_), std::string::npos) << read.backup.reason;
    fs::remove(backup_);
    // Growing the file keeps the sealed profile at its start and fills the rest with zeros, one
    // byte past the limit; the reason checked below must name the size.
    fs::resize_file(path_, kMaxProfileBytes + 1);
    read = ReadProfileFiles(path_, backup_);
    EXPECT_EQ(read.profile.state, ProfileFileState::Unreadable) << "too large to be a profile";
    EXPECT_NE(read.profile.reason.find("larger"), std::string::npos) << read.profile.reason;
    EXPECT_EQ(read.backup.state, ProfileFileState::Missing);
}

TEST_F(ProfileFileTest, SaveFailsCleanlyWhereNoFileCanBeWritten) {
    // A regular file stands where the path needs a directory, so neither creating the directory
    // nor writing the file can succeed.
    WriteBytes(root_ / "plain", Bytes{1});
    const std::string underFile = (root_ / "plain" / "profile.kestrelsav").string();
    EXPECT_FALSE(SaveProfileFile(Profile(1), underFile, underFile + ".bak"));
    EXPECT_FALSE(LoadProfileFile(underFile, underFile + ".bak"));
}

// Processes killed at random moments during a stream of saves, each one starting from what the
// last left on disk: the profile file itself must always load (never only through the backup
// because it was half-written), as either the last completed save or the one in flight, and the
// backup, when there, must load too.
TEST_F(ProfileFileTest, KillingASavingProcessNeverLeavesABrokenProfile) {
    // Gives the first child a file to start from; without one it would leave with code 3.
    ASSERT_TRUE(SaveProfileFile(Profile(0), path_, backup_));
    // The fixed seed repeats the same delays in every run, though the point a kill hits still
    // depends on scheduling.
    std::mt19937 rng(12345);
    // The highest mileage known to be on disk: the last one a child reported, or what the parent
    // read back after a kill.
    double known = 0;
    int killedMidSave = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child runs until it is killed. It leaves through _exit on failure, so it does not
        // run the parent's test teardown or exit handlers, and codes 3, 4 and 5 tell a failed
        // load, save and report apart.
        if (child == 0) {
            ::close(report[0]);
            auto start = LoadProfileFile(path_, backup_);
            if (!start) ::_exit(3);
            for (double m = start->data.mileage + 1;; m += 1) {
                if (!SaveProfileFile(Profile(m), path_, backup_)) ::_exit(4);
                // Reported after the save has returned, so a number in the pipe proves that this
                // save was complete.
                if (::write(report[1], &m, sizeof m) != sizeof m) ::_exit(5);
            }
        }
        ::close(report[1]);
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 6000)(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that exited by itself was not killed: one of its own steps failed, and the exit
        // code says which.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        // What the child wrote stays in the pipe after its death. The loop ends at end of file,
        // which comes because the child is dead and the parent has closed its own write end.
        for (double m; ::read(report[0], &m, sizeof m) == sizeof m;) known = m;
        ::close(report[0]);

        const ProfileFiles read = ReadProfileFiles(path_, backup_);
        ASSERT_TRUE(read.loaded);
        ASSERT_EQ(read.loaded->source, ProfileSource::ProfileFile);
        // Missing is accepted, since a kill in an early round can come before any backup was made.
        EXPECT_NE(read.backup.state, ProfileFileState::Unreadable);
        // The last reported save, or the next one when it completed but was not yet reported.
        const double mileage = read.loaded->data.mileage;
        // If 41 was the last report and the kill came after save 42 finished but before its
        // report, the file holds 42 while known is 41. A value of 43 is impossible, as save 43
        // starts after 42 is reported.
        EXPECT_TRUE(mileage == known || mileage == known + 1) << mileage;
        // Adds one for each round where the file still holds the last known mileage, which
        // includes kills that came before the child's first save began.
        killedMidSave += mileage == known;
        // The next child counts on from what is on disk, so known must follow it; otherwise a
        // finished but unreported save would put the next round's check one behind.
        known = mileage;
    }
    // Kills leave temporary files; they go once no save can be running.
    Engine::RemoveStaleTemporaries(path_);
    Engine::RemoveStaleTemporaries(backup_);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(root_)) left.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"profile.kestrelsav", "profile.kestrelsav.bak"}));
    // Recorded in the test report and not checked, because the number depends on timing.
    RecordProperty("killedBeforeTheReport", killedMidSave);
}

}  // namespace
}  // namespace Kestrel
