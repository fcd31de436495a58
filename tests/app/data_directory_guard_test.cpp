// The real executable on a data directory that is hostile, shared or interrupted: failures are
// said in one line and give exit code 1 with the result line still printed, nothing outside the
// directory changes, one game at a time uses it, and SIGINT or SIGTERM save the drive in progress.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "../support/hostile_files.h"
#include "../support/run_process.h"
#include "../support/temp_dir.h"
#include "platform/files/data_directory_lock.h"

namespace Kestrel::App {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Testing::ProcessResult;

// Runs kestrel with `args`; a hang would show as exit code 124 rather than stopping the suite.
ProcessResult Kestrel(const std::string& args) {
    return Testing::RunProcess("timeout 120 " + std::string(KESTREL_BINARY_DIR) + "/src/kestrel " + args);
}

// A run that draws offscreen through Mesa's EGL. Under the sanitizers of the debug build its leak
// check is off: the driver's own leftovers can only be told apart with the slow unwinder
// (tests/lsan_mesa_egl.supp), which makes the driver's shader compiler take minutes. These runs
// test how a screenshot is written; every other run of the game keeps its leak check.
ProcessResult KestrelDrawing(const std::string& args) {
    return Testing::RunProcess("ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" timeout 120 " +
                               std::string(KESTREL_BINARY_DIR) + "/src/kestrel " + args);
}

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

json Shown(const fs::path& data) {
    ProcessResult shown = Testing::RunKestrel("profile show --data-dir '" + data.string() + "'");
    EXPECT_EQ(shown.code, 0);
    return json::parse(shown.out);
}

struct DirSetup {
    const char* name;
    std::function<void(const fs::path& data, const fs::path& outside)> make;
    int code;
    bool saved;
    const char* says;  // in the one stderr line, or "" for none
    bool permissionBits = false;
};

void PrintTo(const DirSetup& s, std::ostream* os) { *os << s.name; }

class HostileDataDirectory : public testing::TestWithParam<DirSetup> {};

TEST_P(HostileDataDirectory, ADriveSaysWhatFailedAndTouchesNothingOutside) {
    const DirSetup& s = GetParam();
    if (s.permissionBits && Testing::RunningAsRoot())
        GTEST_SKIP() << "running as root: permission bits do not stop root's writes";
    Testing::TempDir dir;
    const fs::path data = dir.path() / "data", outside = dir.path() / "outside";
    fs::create_directories(data);
    Testing::WriteText(outside, "precious");
    s.make(data, outside);

    const ProcessResult r = Kestrel("--headless --autopilot Run5km --seed 3 --data-dir '" + data.string() + "'");
    EXPECT_EQ(r.code, s.code) << r.err;
    ASSERT_EQ(Lines(r.out), 1u) << "the result line is printed whatever happened: " << r.out;
    const json line = json::parse(r.out);
    EXPECT_TRUE(line["finished"].get<bool>());
    EXPECT_EQ(line["saved"].get<bool>(), s.saved);
    if (*s.says) {
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(s.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(data.string()), std::string::npos) << "names the file: " << r.err;
    } else {
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
    if (s.saved) {
        EXPECT_DOUBLE_EQ(Shown(data)["mileage"].get<double>(), line["mileage"].get<double>());
    }
    EXPECT_EQ(Testing::ReadText(outside), "precious");
    EXPECT_FALSE(fs::exists(outside.string() + ".new"));
    std::error_code ec;
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add, ec);  // so that it can be removed
}

const DirSetup kSetups[] = {
    {"Plain", [](const fs::path&, const fs::path&) {}, 0, true, ""},
    {"ProfileLinkedOutside", [](const fs::path& d, const fs::path& o) { fs::create_symlink(o, d / "profile.kestrelsav"); },
     1, false, "symbolic link"},
    {"ProfileDanglingLink",
     [](const fs::path& d, const fs::path& o) { fs::create_symlink(o.string() + ".new", d / "profile.kestrelsav"); }, 1,
     false, "symbolic link"},
    {"ProfilePipe", [](const fs::path& d, const fs::path&) { Testing::MakeFifo(d / "profile.kestrelsav"); }, 1, false,
     "named pipe"},
    {"BackupDirectory", [](const fs::path& d, const fs::path&) { fs::create_directory(d / "profile.kestrelsav.bak"); }, 0,
     true, "without a backup"},
    {"BackupPipe", [](const fs::path& d, const fs::path&) { Testing::MakeFifo(d / "profile.kestrelsav.bak"); }, 0, true,
     "without a backup"},
    {"DataDirectoryIsAFile",
     [](const fs::path& d, const fs::path&) {
         fs::remove(d);
         Testing::WriteText(d, "not a directory");
     },
     1, false, "in its place"},
    {"ReadOnlyDataDirectory", [](const fs::path& d, const fs::path&) { ::chmod(d.c_str(), 0555); }, 1, false,
     "Permission denied", true},
    {"FilesOfAnotherBuild",
     [](const fs::path& d, const fs::path&) {
         Testing::WriteText(d / "profile.kestrelsav", std::string(208, 'k'));
         Testing::WriteText(d / "profile.kestrelsav.bak", std::string(144, 'b'));
     },
     0, true, "kept as profile.kestrelsav.unreadable-"},
};

INSTANTIATE_TEST_SUITE_P(Setups, HostileDataDirectory, testing::ValuesIn(kSetups),
                         [](const testing::TestParamInfo<DirSetup>& row) { return std::string(row.param.name); });

TEST(DataDirectoryGuard, ProfileShowNamesTheFilesKeptAside) {
    Testing::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    const std::string foreign(208, 'k');
    Testing::WriteText(data / "profile.kestrelsav", foreign);
    ASSERT_EQ(Kestrel("profile set fog false --data-dir '" + data.string() + "'").code, 1) << "profile set never moves them";
    ASSERT_EQ(Kestrel("--headless --autopilot Run5km --seed 3 --data-dir '" + data.string() + "'").code, 0);

    const ProcessResult shown = Kestrel("profile show --data-dir '" + data.string() + "'");
    EXPECT_EQ(shown.code, 0);
    EXPECT_NE(shown.err.find("kept aside"), std::string::npos) << shown.err;
    std::string aside;
    for (const auto& e : fs::directory_iterator(data)) {
        if (e.path().filename().string().find(".unreadable-") != std::string::npos) aside = e.path().string();
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(shown.err.find(aside), std::string::npos) << shown.err;
    EXPECT_EQ(Testing::ReadText(aside), foreign);
}

TEST(DataDirectoryGuard, OneGameAtATime) {
    Testing::TempDir dir;
    const std::string data = dir.str() + "/data";
    Engine::DataDirectoryLock held = Engine::DataDirectoryLock::Acquire(data);
    ASSERT_EQ(held.status(), Engine::DataDirectoryLock::Status::Held);
    const std::string pid = "process " + std::to_string(::getpid());
    for (const char* command : {"--headless --autopilot Run5km", "--headless --frames 10", "profile set fog false"}) {
        SCOPED_TRACE(command);
        const ProcessResult r = Kestrel(std::string(command) + " --data-dir '" + data + "'");
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(pid), std::string::npos) << r.err;
    }
    // The window says so before it opens (a message box where there is a display, stderr here).
    const ProcessResult window = Testing::RunProcess("SDL_VIDEODRIVER=offscreen timeout 60 " + std::string(KESTREL_BINARY_DIR) +
                                                     "/src/kestrel --data-dir '" + data + "'");
    EXPECT_EQ(window.code, 1);
    EXPECT_NE(window.err.find(pid), std::string::npos) << window.err;
    EXPECT_EQ(Kestrel("profile show --data-dir '" + data + "'").code, 0) << "reading needs no lock";

    held.Release();
    EXPECT_EQ(Kestrel("profile set fog false --data-dir '" + data + "'").code, 0);
    EXPECT_FALSE(fs::exists(data + "/" + Engine::DataDirectoryLock::kFileName)) << "the game lets go of it";
}

// A drive started in the background and stopped by a signal some seconds in. How far a drive gets
// in a given time depends on the machine (and on the sanitizers of a debug build): when the signal
// came before the car had covered any road, the drive is run again with a longer wait.
class QuitSignal : public testing::TestWithParam<int> {};

struct SignalledRun {
    int status = 0;
    std::string out, err;
};

SignalledRun RunAndSignal(const std::string& data, int signal, std::chrono::milliseconds wait) {
    Testing::TempDir dir;
    const std::string out = dir.str() + "/out", err = dir.str() + "/err";
    const std::string exe = std::string(KESTREL_BINARY_DIR) + "/src/kestrel";
    const pid_t child = ::fork();
    if (child == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execl(exe.c_str(), exe.c_str(), "--headless", "--autopilot", "Run30km", "--seed", "3", "--data-dir", data.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The lock file shows that the game is up; the drive gets under way a little later.
    for (int i = 0; i < 400 && !fs::exists(data + "/" + Engine::DataDirectoryLock::kFileName); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::this_thread::sleep_for(wait);
    ::kill(child, signal);
    SignalledRun run;
    ::waitpid(child, &run.status, 0);
    run.out = Testing::ReadText(out);
    run.err = Testing::ReadText(err);
    return run;
}

TEST_P(QuitSignal, SavesTheDriveInProgress) {
    Testing::TempDir dir;
    const std::string data = dir.str() + "/data";
    for (auto wait = std::chrono::milliseconds(2000); wait <= std::chrono::milliseconds(64000); wait *= 2) {
        SCOPED_TRACE(wait.count());
        const SignalledRun run = RunAndSignal(data, GetParam(), wait);
        ASSERT_TRUE(WIFEXITED(run.status)) << "killed by the signal instead of quitting";
        EXPECT_EQ(WEXITSTATUS(run.status), 1) << "an unfinished drive: " << run.err;
        ASSERT_EQ(Lines(run.out), 1u) << run.out;
        const json line = json::parse(run.out);
        ASSERT_FALSE(line["finished"].get<bool>()) << "the signal came before the end";
        if (line["mileage"].get<double>() == 0.0) continue;  // too early: no road covered yet
        EXPECT_TRUE(line["saved"].get<bool>());
        EXPECT_DOUBLE_EQ(Shown(data)["mileage"].get<double>(), line["mileage"].get<double>());
        return;
    }
    ADD_FAILURE() << "no drive covered any road before its signal";
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& row) { return std::string(row.param == SIGINT ? "Int" : "Term"); });

TEST(Screenshot, AWriteThatFailsIsSaidAndLeavesNoFile) {
    Testing::TempDir dir;
    struct Case {
        std::string path;
        const char* says;
    };
    for (const Case& c : {Case{"/dev/full", "No space left"}, Case{dir.str(), "directory"},
                          Case{dir.str() + "/no/such/shot.png", "No such file"}}) {
        SCOPED_TRACE(c.path);
        const ProcessResult r = KestrelDrawing("--headless --screenshot '" + c.path + "' --at 0 --data-dir '" + dir.str() + "/data'");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.path), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "no"));

    const std::string shot = dir.str() + "/shot.png";
    const ProcessResult r = KestrelDrawing("--headless --screenshot '" + shot + "' --at 0 --data-dir '" + dir.str() + "/data'");
    ASSERT_EQ(r.code, 0) << r.err;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << "a whole PNG";
    stbi_image_free(pixels);
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

}  // namespace
}  // namespace Kestrel::App
