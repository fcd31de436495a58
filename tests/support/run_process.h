// Runs a command line through the shell and collects its exit code, standard output and standard
// error (tests of the real executable).
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace Kestrel::Testing {

struct ProcessResult {
    int code;
    std::string out, err;
};

inline ProcessResult RunProcess(const std::string& command) {
    TempDir tmp;
    std::string errFile = tmp.str() + "/err";
    std::string cmd = command + " 2>" + errFile;
    ProcessResult r{};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

// The game's executable in the build tree.
inline ProcessResult RunKestrel(const std::string& args) {
    return RunProcess(std::string(KESTREL_BINARY_DIR) + "/src/kestrel " + args);
}

}  // namespace Kestrel::Testing
