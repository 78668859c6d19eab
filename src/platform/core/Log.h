// Developer log: plain text lines to standard error and, once a file is set, to that file.
// Never shown to the player. Tests can listen to the lines with a LogCapture.
//
// A line may carry outside text (a script's words, a file's name), so every line is made safe
// before it goes anywhere: control bytes and bytes that are not UTF-8 are written as escapes
// (\n, \t, \x1b, \u009b), and a line longer than kMaxLineBytes is cut there and marked as cut.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

namespace log {

void Write(LogLevel level, std::string_view line);

// The longest line written, in bytes, the mark of a cut line included.
constexpr size_t kMaxLineBytes = 1024;
// `line` as it is written: escaped, and cut with a mark ("... [cut: 5000000 bytes]") past
// kMaxLineBytes.
std::string Clean(std::string_view line);
// The log file keeps its last lines only: past this many bytes it becomes the one older copy,
// <file>.1 (replacing the previous copy), and a new file begins. At most about twice this on disk.
constexpr uint64_t kDefaultFileCap = 1024 * 1024;

// Opens (appends to) the log file, never through a link; one over its cap is turned into the older
// copy at once (CappedFile). An empty path closes it. Returns false if it cannot be opened.
bool SetFile(const std::string& path);
// Changes the cap of the log file (tests).
void SetFileCap(uint64_t bytes);
// Standard error output on or off (on by default).
void SetEcho(bool on);

// Concatenates its arguments with no separators, as the game's own log lines are written.
template <class... A>
std::string Concat(const A&... a) {
    std::ostringstream s;
    (s << ... << a);
    return s.str();
}

template <class... A>
void Info(const A&... a) {
    Write(LogLevel::Info, Concat(a...));
}
template <class... A>
void Warn(const A&... a) {
    Write(LogLevel::Warning, Concat(a...));
}
template <class... A>
void Error(const A&... a) {
    Write(LogLevel::Error, Concat(a...));
}

using Sink = std::function<void(LogLevel, std::string_view)>;
int AddSink(Sink sink);
void RemoveSink(int id);

}  // namespace log

// Collects every log line written while it lives (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Number of lines that contain `text`.
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    int id_;
};

}  // namespace platform
