// Runs the real program for whole-game tests and reads what it leaves behind.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error
};

// A fresh data folder for one test.
inline std::filesystem::path FreshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("axeoar-e2e-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the program with `args`; `env` (such as "SDL_VIDEODRIVER=offscreen") goes before it.
inline RunResult RunGame(const std::string& args, const std::string& env = "") {
    RunResult r;
    std::string cmd = (env.empty() ? "" : env + " ") + std::string(AXE_BINARY_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string ReadFile(const std::filesystem::path& f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline platform::JsonValue ReadJson(const std::filesystem::path& f) {
    platform::JsonValue v;
    platform::JsonParse(ReadFile(f), v);
    return v;
}

inline void WriteFile(const std::filesystem::path& f, const std::string& text) { std::ofstream(f) << text; }

}  // namespace e2e
