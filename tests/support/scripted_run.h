// The executable run headless with an `--input-script`, as a tester scripts it: lines added at
// their seconds, dumps of what is shown read back as JSON, the profile as `profile show` prints it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "run_process.h"
#include "temp_dir.h"

namespace Kestrel::Testing {

struct Scripted {
    TempDir dir;
    std::string script;

    void Line(double at, const std::string& action) { script += std::to_string(at) + " " + action + "\n"; }
    // A line of the script that dumps the interface into `name`.json.
    void Dump(double at, const std::string& name) { Line(at, "dump " + File(name)); }
    std::string File(const std::string& name) const { return dir.str() + "/" + name + ".json"; }
    std::string dataDir() const { return dir.str() + "/data"; }

    ProcessResult Run(const std::string& args) {
        std::ofstream(dir.str() + "/script.txt") << script;
        return RunKestrel("--headless " + args + " --data-dir " + dataDir() + " --input-script " + dir.str() + "/script.txt");
    }
    nlohmann::json Read(const std::string& name) const {
        std::ifstream in(File(name));
        EXPECT_TRUE(in) << name << " was not written";
        return in ? nlohmann::json::parse(in) : nlohmann::json::object();
    }
    // The stored profile, as `kestrel profile show` prints it.
    nlohmann::json Profile() const {
        const ProcessResult r = RunKestrel("profile show --data-dir " + dataDir());
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
    }
};

// The entry of a shown widget in a dump; null when it is not shown.
inline const nlohmann::json* Widget(const nlohmann::json& dump, const std::string& path) {
    if (!dump.contains("widgets")) return nullptr;
    for (const nlohmann::json& w : dump["widgets"])
        if (w["path"] == path) return &w;
    return nullptr;
}
inline std::string TextOf(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* w = Widget(dump, path);
    return w ? (*w)["text"].get<std::string>() : "(not shown)";
}

}  // namespace Kestrel::Testing
