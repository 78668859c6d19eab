/*
 * Sends each line to standard error, then the log file, then the registered sinks, all kept in one
 * state object for the process. LogCapture is itself such a sink, tied to its object's lifetime.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace platform {
namespace {

struct LogState {
    std::ofstream file;
    bool echo = true;
    int nextSink = 1;
    std::map<int, log::Sink> sinks;  // ordered by registration
};

LogState& State() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        s.file << Prefix(level) << line << '\n';
        // Flushed line by line, so the lines written so far survive a crash.
        s.file.flush();
    }
    // A sink must not remove itself during the call, as that would erase the entry this loop
    // stands on.
    for (auto& [id, sink] : s.sinks) sink(level, line);
}

bool SetFile(const std::string& path) {
    LogState& s = State();
    // Opening a stream that is already open fails.
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void SetEcho(bool on) { State().echo = on; }

int AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveSink(int id) { State().sinks.erase(id); }

}  // namespace log

LogCapture::LogCapture() {
    id_ = log::AddSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { log::RemoveSink(id_); }

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace platform
