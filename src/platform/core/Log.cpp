#include "platform/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace platform {
namespace {

struct LogState {
    std::ofstream file;
    std::string path;
    uint64_t size = 0;  // bytes in the file now
    uint64_t cap = log::kDefaultFileCap;
    bool echo = true;
    int nextSink = 1;
    std::map<int, log::Sink> sinks;  // ordered by registration
};

LogState& State() {
    static LogState s;
    return s;
}

// The file is full: it becomes the one older copy (replacing the previous one) and a new file begins.
// A failed rename leaves the file as it is and starts it again from empty, so it stays within its cap.
void Rotate(LogState& s) {
    s.file.close();
    std::error_code ec;
    std::filesystem::rename(s.path, s.path + ".1", ec);
    s.file.open(s.path, std::ios::trunc);
    s.size = 0;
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
        const char* prefix = Prefix(level);
        const uint64_t bytes = std::char_traits<char>::length(prefix) + line.size() + 1;
        if (s.size > 0 && s.size + bytes > s.cap) Rotate(s);
        s.file << prefix << line << '\n';
        s.file.flush();
        s.size += bytes;
    }
    for (auto& [id, sink] : s.sinks) sink(level, line);
}

bool SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file.is_open()) s.file.close();
    s.path = path;
    s.size = 0;
    if (path.empty()) return true;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    s.file.open(path, std::ios::app);
    if (!ec) s.size = size;
    if (s.file.is_open() && s.size > s.cap) Rotate(s);
    return s.file.is_open();
}

void SetFileCap(uint64_t bytes) { State().cap = bytes; }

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
