/*
 * Takes a line from the caller, escapes and cuts it once, and hands the same cleaned text to
 * standard error, the log file and then the sinks. The outputs and their settings live in one
 * state shared by the whole program, while the buffers a line is built in belong to each thread.
 * Info, Warn and Error first put their arguments together in the thread's kept stream, which
 * detail::Line lends to one line at a time.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <streambuf>
#include <string>

#include "platform/core/CappedFile.h"

namespace platform {
namespace {

struct LogState {
    CappedFile file{log::kDefaultFileCap};
    bool echo = true;
    int nextSink = 1;
    std::map<int, log::Sink> sinks;  // ordered by registration
};

// Made on first use, so a line can be logged even while other static objects are still being
// built.
LogState& State() {
    static LogState s;
    return s;
}

// The length of the UTF-8 character `s` starts with (1 to 4), or 0 when it is not one.
size_t Utf8Length(std::string_view s) {
    // Reads s[0] unchecked, so `s` must not be empty. The later bytes are checked against the end,
    // and a character cut off there gives 0.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) { return i < s.size() && b(i) >= lo && b(i) <= hi; };
    const unsigned c = b(0);
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. The narrower
    // second byte after E0 and F0 rules out overlong forms too, and the one after F4 keeps to
    // U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;  // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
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

std::string Clean(std::string_view line) {
    std::string out;
    CleanInto(line, out);
    return out;
}

// `line` must not point into `out`, which is emptied before the line is read.
void CleanInto(std::string_view line, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.clear();
    out.reserve(std::min(line.size(), kMaxLineBytes));
    std::string piece;  // an escape or one character: short enough to need no heap
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        size_t n = Utf8Length(line.substr(i));
        piece.clear();
        if (n == 1 && c >= 0x20 && c != 0x7F) {
            piece = static_cast<char>(c);
        } else if (n == 1 && (c == '\n' || c == '\t' || c == '\r')) {
            piece = c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(line[i + 1]) < 0xA0) {
            // U+0080..U+009F: control characters that some terminals obey.
            const unsigned char d = static_cast<unsigned char>(line[i + 1]);
            piece = std::string("\\u00") + kHex[d >> 4] + kHex[d & 15];
        } else if (n >= 2) {
            piece.assign(line.substr(i, n));
        } else {
            // Only one byte is escaped and reading resumes at the next, so a broken character does
            // not swallow what follows: C3 followed by "(" gives \xc3 and then "(".
            n = 1;
            piece = std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        }
        // The mark gives the length before escaping. For 5000 letters it takes 22 bytes, so the
        // text goes back from 1024 to 1002 letters and the two fill the limit exactly.
        if (out.size() + piece.size() > kMaxLineBytes) {
            // No room for this piece: cut here, keeping room for the mark.
            const std::string mark = " ... [cut: " + std::to_string(line.size()) + " bytes]";
            while (out.size() + mark.size() > kMaxLineBytes) {
                // Back to the start of a whole character or escape.
                size_t k = out.size() - 1;
                while (k > 0 && (static_cast<unsigned char>(out[k]) & 0xC0) == 0x80) --k;
                out.resize(k);
            }
            out += mark;
            return;
        }
        out += piece;
        i += n;
    }
}

void Write(LogLevel level, std::string_view raw) {
    LogState& s = State();
    // Kept for their storage: a line written takes nothing from the heap.
    static thread_local std::string line, written;
    CleanInto(raw, line);
    if (s.echo) {
        // Zero bytes and newlines are escapes by now, so the whole text is printed and it stays
        // one line.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (s.file.isOpen()) {
        std::string error;
        // Joined up first so that a single Append takes the whole line, and a change of file
        // cannot fall in its middle.
        written.assign(Prefix(level));
        written += line;
        written += '\n';
        s.file.Append(written, error);
    }
    // Sinks are called in the order they were added and get the level apart, without the prefix in
    // the text.
    for (auto& [id, sink] : s.sinks) sink(level, line);
}

namespace {

// Appends what is written to a string kept for its storage.
class StringBuffer : public std::streambuf {
public:
    std::string text;

protected:
    // No put area is ever set, so single characters arrive here. For eof there is nothing to add,
    // and not_eof still reports success.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* p, std::streamsize n) override {
        text.append(p, static_cast<size_t>(n));
        return n;
    }
};

// The order of the members matters: the stream is built on the buffer, and the defaults are read
// from the stream before any argument can alter it.
struct LineStream {
    StringBuffer buffer;
    std::ostream stream{&buffer};
    const std::ios_base::fmtflags flags = stream.flags();
    const std::streamsize precision = stream.precision();
    const char fill = stream.fill();
    bool taken = false;
};

LineStream& ThisThreadsLine() {
    static thread_local LineStream l;
    return l;
}

}  // namespace

detail::Line::Line() {
    LineStream& l = ThisThreadsLine();
    // stream_ stays null here, which sends the inner line through Concat and leaves the outer
    // line's half-built text alone.
    if (l.taken) return;
    l.taken = true;
    l.buffer.text.clear();
    // What an argument set (a precision, hex) holds for its own line only, as in a fresh stream.
    l.stream.clear();
    l.stream.flags(l.flags);
    l.stream.precision(l.precision);
    l.stream.width(0);
    l.stream.fill(l.fill);
    stream_ = &l.stream;
}

detail::Line::~Line() {
    // Only the line that took the stream gives it back; an inner one must not free it under the
    // outer.
    if (stream_) ThisThreadsLine().taken = false;
}

void detail::Line::Write(LogLevel level) {
    if (stream_) log::Write(level, ThisThreadsLine().buffer.text);
}

bool SetFile(const std::string& path) {
    LogState& s = State();
    // The old file is closed before the new path is tried, so a failed open does not go back to
    // it.
    s.file.Close();
    if (path.empty()) return true;
    std::string error;
    return s.file.Open(path, error);
}

void SetFileCap(uint64_t bytes) { State().file.SetCap(bytes); }

void SetEcho(bool on) { State().echo = on; }

int AddSink(Sink sink) {
    LogState& s = State();
    // Numbers are not handed out again after a removal, so an old id cannot remove a newer sink.
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveSink(int id) { State().sinks.erase(id); }

}  // namespace log

LogCapture::LogCapture() {
    // Each line is copied because the view points into a buffer the next line reuses. The sink
    // holds `this`, so the destructor has to remove it.
    id_ = log::AddSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { log::RemoveSink(id_); }

// Counts lines, not occurrences: a line with the text twice adds 1.
int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace platform
