// A fresh directory per test, removed afterwards; unique across parallel test processes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace Kestrel::Testing {

class TempDir {
public:
    TempDir() {
        // Null outside a running test; the name then becomes "t.x".
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info ? info->test_suite_name() : "t") + "." + (info ? info->name() : "x");
        // Parameterised tests have slashes in their names, which would make nested directories.
        for (char& c : name)
            if (c == '/') c = '_';
        // Tells apart several directories made within one test.
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kestrel-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // A killed process leaves its directory behind, and process ids come round again.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace Kestrel::Testing
