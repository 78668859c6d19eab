/*
 * Turns game events into JSON lines and appends them to a size-capped file in the data folder.
 * Each public report goes through Record, which stamps the time, builds the line and passes it to
 * Append. The clock, the initialised flag and the open file live in one shared State. A failed
 * write is logged and the event dropped, so callers get no error to handle.
 */
#include "platform/analytics/Analytics.h"

#include <ctime>

#include "platform/core/CappedFile.h"
#include "platform/core/Log.h"
#include "platform/engine/Program.h"

namespace platform {
namespace {

struct State {
    Analytics::Clock clock;
    bool initialised = false;
    CappedFile events{Analytics::kFileCap};
};

// Built on first use, so it does not depend on the order in which static objects are set up.
State& S() {
    static State s;
    return s;
}

std::chrono::system_clock::time_point Now() { return S().clock ? S().clock() : std::chrono::system_clock::now(); }

// Appends one line; an empty string when it reached the file, else the reason.
std::string Append(const std::filesystem::path& file, const std::string& line) {
    CappedFile& events = S().events;
    std::string error;
    // The path is compared for each event, so a changed data folder leads to a new file being
    // opened.
    if (!events.isOpen() || events.path() != file.string()) {
        // The error code only keeps this call from throwing; if the folder is still missing, the
        // failure shows when the file is opened.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!events.Open(file.string(), error)) return error;
    }
    if (!events.Append(line + "\n", error)) {
        events.Close();  // opened again for the next event
        return error;
    }
    return {};
}

}  // namespace

void Analytics::Initialise() {
    // Only initialised() reads this flag; Record does not wait for it.
    S().initialised = true;
    Record("init", std::nullopt);
}

void Analytics::LevelStarted(int level) { Record("level_started", level); }
void Analytics::LevelFailed(int level) { Record("level_failed", level); }
void Analytics::LevelCompleted(int level) { Record("level_completed", level); }

bool Analytics::initialised() { return S().initialised; }

std::filesystem::path Analytics::EventsFile() {
    const std::string& dir = CurrentAppOptions().dataDir;
    if (dir.empty()) return {};
    return std::filesystem::path(dir) / "analytics.jsonl";
}

void Analytics::SetClock(Clock clock) { S().clock = std::move(clock); }

void Analytics::ResetForTests() {
    S().clock = nullptr;
    S().initialised = false;
    S().events.Close();
    S().events.SetCap(kFileCap);
}

void Analytics::SetFileCapForTests(uint64_t bytes) { S().events.SetCap(bytes); }

std::string Analytics::FormatTime(std::chrono::system_clock::time_point t) {
    // Floor rounds towards the past even before 1970: half a second before the epoch becomes
    // 23:59:59, not 00:00:00.
    const std::time_t secs = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(t));
    std::tm tm{};
    if (!gmtime_r(&secs, &tm)) return "1970-01-01T00:00:00Z";
    char buf[40];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0) return "1970-01-01T00:00:00Z";
    return buf;
}

std::string Analytics::EventLine(const std::string& event, std::optional<int> level,
                                 std::chrono::system_clock::time_point t) {
    // The event name goes in unescaped, so it must hold no quotes or backslashes; Record's callers
    // here pass fixed plain words.
    std::string line = "{\"event\": \"" + event + "\"";
    if (level) line += ", \"level\": " + std::to_string(*level);
    line += ", \"time\": \"" + FormatTime(t) + "\"}";
    return line;
}

void Analytics::Record(const std::string& event, std::optional<int> level) {
    const std::string line = EventLine(event, level, Now());
    const std::filesystem::path file = EventsFile();
    if (file.empty()) {
        log::Info("analytics: ", line, " (no data folder, not written)");
        return;
    }
    if (std::string why = Append(file, line); !why.empty()) {
        log::Warn("analytics: cannot write ", file.string(), " (", why, "); ", line, " is not kept");
        return;
    }
    log::Info("analytics: ", line);
}

}  // namespace platform
