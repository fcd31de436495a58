// One game per data directory: the lock is had once, tells the second comer who has it, dies with
// its process, and leaves nothing behind when let go.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../../support/hostile_files.h"
#include "../../support/temp_dir.h"
#include "platform/files/data_directory_lock.h"

namespace Kestrel::Engine {
namespace {

namespace fs = std::filesystem;
using Status = DataDirectoryLock::Status;

TEST(DataDirectoryLock, TheSecondComerIsToldWhoHasIt) {
    Testing::TempDir dir;
    const std::string data = dir.str() + "/data";
    {
        // The lock lasts as long as this object, so the block decides when it is let go.
        DataDirectoryLock first = DataDirectoryLock::Acquire(data);
        ASSERT_EQ(first.status(), Status::Held) << first.message();
        EXPECT_TRUE(fs::is_regular_file(data + "/" + DataDirectoryLock::kFileName));

        // Both objects live in one process, so the lock must also hold between two of them there.
        // Record locks from fcntl belong to the process and would let the second one in. It is
        // also why the message names this process's own id.
        DataDirectoryLock second = DataDirectoryLock::Acquire(data);
        EXPECT_EQ(second.status(), Status::Busy);
        EXPECT_NE(second.message().find("process " + std::to_string(::getpid())), std::string::npos) << second.message();
        EXPECT_NE(second.message().find(data), std::string::npos) << second.message();
        // The message stays on a single line.
        EXPECT_EQ(second.message().find('\n'), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(data)) << "the directory made for the lock goes with it";

    // This time the directory exists beforehand, so release may remove the lock file but not the
    // directory.
    fs::create_directories(data);
    {
        DataDirectoryLock again = DataDirectoryLock::Acquire(data);
        EXPECT_EQ(again.status(), Status::Held);
    }
    EXPECT_TRUE(fs::is_directory(data)) << "a directory that was there stays";
    EXPECT_TRUE(fs::is_empty(data)) << "the lock file is removed";
}

TEST(DataDirectoryLock, AKilledHolderNeverBlocks) {
    Testing::TempDir dir;
    // The child writes one byte once it has tried for the lock, and the parent's read waits for
    // that byte. This orders the two processes without sleeping.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    // The child pauses with the lock in hand until it is killed. SIGKILL runs no destructors, so
    // the lock object gets no chance to clean up; _exit likewise keeps the child out of the
    // parent's test code.
    if (child == 0) {
        DataDirectoryLock lock = DataDirectoryLock::Acquire(dir.str());
        const char held = lock.status() == Status::Held ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    // A refused attempt must leave the holder's file in place, as the check after the kill shows.
    EXPECT_EQ(DataDirectoryLock::Acquire(dir.str()).status(), Status::Busy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child has been waited for by now, so its descriptors are closed and the next attempt
    // cannot race with its death.
    EXPECT_TRUE(fs::exists(dir.path() / DataDirectoryLock::kFileName)) << "a killed holder leaves its file";
    // A leftover file does not count as a held lock; what counts is the lock that the system drops
    // with its process.
    EXPECT_EQ(DataDirectoryLock::Acquire(dir.str()).status(), Status::Held) << "but not its lock";
}

TEST(DataDirectoryLock, WhatCannotBeLockedIsSaidAndNothingOutsideIsTouched) {
    Testing::TempDir dir;
    Testing::WriteText(dir.path() / "outside", "precious");
    struct Case {
        const char* name;
        // Runs just before the attempt, builds the obstacle and returns the path to lock.
        std::function<std::string()> make;  // the data directory
    };
    const Case cases[] = {
        {"a link in place of the lock file",
         [&] {
             fs::create_directory(dir.path() / "a");
             fs::create_symlink(dir.path() / "outside", dir.path() / "a" / DataDirectoryLock::kFileName);
             return dir.str() + "/a";
         }},
        {"a pipe in place of the lock file",
         [&] {
             fs::create_directory(dir.path() / "b");
             Testing::MakeFifo(dir.path() / "b" / DataDirectoryLock::kFileName);
             return dir.str() + "/b";
         }},
        {"a file in place of the directory", [&] { return dir.str() + "/outside"; }},
        {"a directory under a file", [&] { return dir.str() + "/outside/data"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectoryLock lock = DataDirectoryLock::Acquire(c.make());
        // Unavailable is kept apart from Busy: something is in the way, but no other game holds
        // the directory.
        EXPECT_EQ(lock.status(), Status::Unavailable);
        EXPECT_FALSE(lock.message().empty());
    }
    // The file is the link's target in one case and stands in for the directory in another, so
    // following or truncating it would show here.
    EXPECT_EQ(Testing::ReadText(dir.path() / "outside"), "precious");
}

}  // namespace
}  // namespace Kestrel::Engine
