// Setting up the things a hostile or unlucky user leaves where the game keeps its files: links,
// pipes, directories, read-only files, a file size limit, a full file system.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace Kestrel::Testing {

inline bool RunningAsRoot() { return ::geteuid() == 0; }

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void MakeFifo(const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

// Runs `body` in a child process and returns its exit code (-1 when it died of a signal). The
// child's changes to limits, mounts and signals die with it.
inline int InChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Limits the files this process may write to `bytes` and turns the limit's signal into EFBIG, the
// way a write meets a quota. For children only (see InChild).
inline void LimitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The exit code InChild bodies use when the machine does not allow what the test needs.
inline constexpr int kNotPossibleHere = 77;

// Mounts a tiny tmpfs at `dir` in a private mount namespace of this (child) process and fills it,
// so that the next write meets ENOSPC. False when the machine does not allow it (no root and no
// user namespaces). For children only: the mount vanishes with the process.
inline bool MountFullTmpfs(const std::string& dir) {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without root: a user namespace of our own may still mount a tmpfs.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        auto write = [](const char* file, const std::string& text) {
            std::ofstream out(file);
            out << text;
            return static_cast<bool>(out.flush());
        };
        if (!write("/proc/self/setgroups", "deny") || !write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    // Keep the mount out of the parent's namespace even where mounts are shared by default.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    return true;
}

// Fills the file system under `dir` until a write fails.
inline void FillUp(const std::string& dir) {
    FILE* f = std::fopen((dir + "/filler").c_str(), "wb");
    if (!f) return;
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
    }
    std::fclose(f);
}

}  // namespace Kestrel::Testing
