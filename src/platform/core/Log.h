// Developer log: plain text lines to standard error and, once a file is set, to that file.
// Never shown to the player. Tests can listen to the lines with a LogCapture.
//
// A line may carry outside text (a script's words, a file's name), so every line is made safe
// before it goes anywhere: control bytes and bytes that are not UTF-8 are written as escapes
// (\n, \t, \x1b, \u009b), and a line longer than kMaxLineBytes is cut there and marked as cut.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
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
// The same into `out` (replaced; its storage reused).
void CleanInto(std::string_view line, std::string& out);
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

namespace detail {
// The stream a line of Info, Warn or Error is put together in: one kept for each thread, so that a
// line allocates nothing once its storage has grown to the longest line. While it is taken (an
// argument that logs as it is written out), a line is put together on its own.
class Line {
public:
    Line();
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    // The stream, reset to the default format; nullptr when it was taken already.
    std::ostream* stream() const { return stream_; }
    void Write(LogLevel level);

private:
    std::ostream* stream_ = nullptr;
};
}  // namespace detail

// Writes the concatenation of its arguments, as Concat puts them together.
template <class... A>
void Line(LogLevel level, const A&... a) {
    detail::Line line;
    if (std::ostream* s = line.stream()) {
        (*s << ... << a);
        line.Write(level);
    } else {
        Write(level, Concat(a...));
    }
}

template <class... A>
void Info(const A&... a) {
    Line(LogLevel::Info, a...);
}
template <class... A>
void Warn(const A&... a) {
    Line(LogLevel::Warning, a...);
}
template <class... A>
void Error(const A&... a) {
    Line(LogLevel::Error, a...);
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
