// Runs the real program for whole-game tests and reads what it leaves behind.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json/Json.h"

extern char** environ;

namespace e2e {

struct RunResult {
    // Stays -1 when the program could not be started or did not exit normally.
    int exitCode = -1;
    std::string output;  // standard output and error
};

// A fresh data folder for one test.
inline std::filesystem::path FreshDir(const std::string& name) {
    // The process id keeps test programs running at the same time out of each other's folders.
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

// The real program running beside the test, its standard output and error read line by line.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<std::string> all{AXE_BINARY_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, AXE_BINARY_PATH, &actions, nullptr, argv.data(), ::environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) ::close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void Signal(int sig) { ::kill(pid_, sig); }

    // Reads output until `deadline`, or until `onLine`, called for each whole line, returns true.
    // False when the output ended (the program left) first.
    template <class Clock>
    bool ReadUntil(typename Clock::time_point deadline, const std::function<bool(const std::string&)>& onLine) {
        char buf[8192];
        for (;;) {
            auto now = Clock::now();
            if (now >= deadline) return true;
            int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
            pollfd p{out_, POLLIN, 0};
            int r = ::poll(&p, 1, ms < 1 ? 1 : ms);
            if (r <= 0) continue;
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) return false;
            output_.append(buf, static_cast<size_t>(n));
            for (size_t nl; (nl = output_.find('\n', scanned_)) != std::string::npos;) {
                std::string line = output_.substr(scanned_, nl - scanned_);
                scanned_ = nl + 1;
                if (onLine(line)) return true;
            }
        }
    }
    // Waits for the program to end, reading the rest of its output: its exit code, or 128 + the
    // signal that ended it.
    int Wait() {
        char buf[8192];
        for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0) output_.append(buf, static_cast<size_t>(n));
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool waited_ = false;
    std::string output_;
    size_t scanned_ = 0;
};

// A file that can't be opened gives an empty string, not an error.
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

// The temporary stream closes at the end of the statement, so the text is on disk before the game
// starts.
inline void WriteFile(const std::filesystem::path& f, const std::string& text) { std::ofstream(f) << text; }

// A headless run on a fresh data folder: `args` (with `script` as its --input when given) and the
// report it leaves.
struct Played {
    RunResult run;
    platform::JsonValue report;
    std::filesystem::path dir;
    bool ok() const { return run.exitCode == 0 && report.is_object(); }
};
inline Played PlayHeadless(const std::string& name, const std::string& args, const std::string& script = "") {
    Played p;
    p.dir = FreshDir(name);
    std::string input;
    if (!script.empty()) {
        WriteFile(p.dir / "input.txt", script);
        input = " --input " + (p.dir / "input.txt").string();
    }
    p.run = RunGame("--headless " + args + " --data-dir " + p.dir.string() + input + " --report " + (p.dir / "r.json").string());
    p.report = ReadJson(p.dir / "r.json");
    return p;
}

// The game's data with every layout asking for one piece of wood, so that a level is won in a few
// game seconds.
inline std::filesystem::path QuickLevels(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path res = FreshDir(name) / "data";
    fs::copy(AXE_RESOURCE_DIR, res, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(res / "Level")) {
        platform::JsonValue j = ReadJson(entry.path());
        if (!j.is_object() || !j.contains("components")) continue;
        for (auto& c : j["components"])
            if (c.value("type", "") == "LevelControl") c["fields"]["needWood"] = 1;
        WriteFile(entry.path(), j.dump(1));
    }
    return res;
}

}  // namespace e2e
