// The publisher's analytics kit: the game reports its initialisation and when a level starts, is
// failed or is completed. Each event is one JSON line appended (and flushed) to
// <data folder>/analytics.jsonl and logged:
//
//   {"event": "init", "time": "2026-12-23T09:59:58Z"}
//   {"event": "level_started", "level": 3, "time": "2026-12-23T10:00:00Z"}
//
// Events: "init", "level_started", "level_failed", "level_completed"; times are UTC to the second.
// The file is kept to its last kFileCap bytes with one older copy, analytics.jsonl.1, and never
// written through a link (CappedFile).
// The data folder is the running program's (AppOptions.dataDir). Without one, or when the file
// cannot be written, the event is only logged: the kit never stops the game.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class Analytics {
public:
    static constexpr uint64_t kFileCap = 1024 * 1024;

    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static void Initialise();
    static void LevelStarted(int level);
    static void LevelFailed(int level);
    static void LevelCompleted(int level);

    // Initialise has been called (since the program began or the last ResetForTests).
    static bool initialised();

    // Where the events go: <data folder>/analytics.jsonl, or empty when there is no data folder.
    static std::filesystem::path EventsFile();

    // The clock events are stamped with (nullptr: the system clock).
    static void SetClock(Clock clock);
    // Forgets the initialisation and the clock.
    static void ResetForTests();
    static void SetFileCapForTests(uint64_t bytes);

    // "2026-12-23T10:00:00Z"
    static std::string FormatTime(std::chrono::system_clock::time_point t);
    // One event's line (no line break); `level` is left out when it has none.
    static std::string EventLine(const std::string& event, std::optional<int> level,
                                 std::chrono::system_clock::time_point t);

private:
    static void Record(const std::string& event, std::optional<int> level);
};

}  // namespace platform
