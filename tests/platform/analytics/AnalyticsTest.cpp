/*
 * Checks that game events are written as single JSON lines to a file in the data folder, are
 * logged as well, and carry a UTC time. The fixture points the app options at a temporary folder
 * and injects a clock, so whole lines can be compared as text. Events then go through the static
 * Analytics calls, and the tests read the file back or search the captured log. Analytics and the
 * app options are shared state, so both are reset around each fixture test.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/engine/Program.h"

using namespace platform;
using namespace std::chrono;

namespace {

// Builds the time from calendar parts as seconds since 1970 in UTC, so the machine's time zone
// plays no part.
sys_seconds At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// A file that cannot be opened gives an empty list, and the newline that ends the last event adds
// no empty entry, so the size is the number of events.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Each test gets its own data folder and a clock that reads 10:00:00 and moves on a second a call.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test runs going on at the same time out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("axe_analytics_" + std::to_string(getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        UseDataDir(dir.string());
        Analytics::ResetForTests();
        // The first reading is 10:00:00 and the next 10:00:01. The lambda holds this fixture, so
        // it must not be called once the test object is gone.
        Analytics::SetClock([this] { return system_clock::time_point(At(2026, 12, 23, 10, 0, 0) + seconds(ticks++)); });
    }
    void TearDown() override {
        Analytics::ResetForTests();
        UseDataDir("");
        std::filesystem::remove_all(dir);
    }
    static void UseDataDir(const std::string& d) {
        // Starts from default options, so every setting other than the data folder goes back to
        // its default too.
        AppOptions o;
        o.dataDir = d;
        SetCurrentAppOptions(o);
    }
    std::filesystem::path file() const { return dir / "analytics.jsonl"; }

    std::filesystem::path dir;
    int ticks = 0;
};

}  // namespace

TEST_F(AnalyticsTest, EveryEventIsOneJsonLineInTheDataFolder) {
    Analytics::Initialise();
    Analytics::LevelStarted(3);
    Analytics::LevelFailed(3);
    Analytics::LevelStarted(3);
    Analytics::LevelCompleted(3);
    EXPECT_TRUE(Analytics::initialised());
    EXPECT_EQ(Analytics::EventsFile(), file());
    // The times also pin one clock reading per event: five events run from :00 to :04, and a
    // second reading anywhere would shift the rest.
    const std::vector<std::string> expected = {
        R"({"event": "init", "time": "2026-12-23T10:00:00Z"})",
        R"({"event": "level_started", "level": 3, "time": "2026-12-23T10:00:01Z"})",
        R"({"event": "level_failed", "level": 3, "time": "2026-12-23T10:00:02Z"})",
        R"({"event": "level_started", "level": 3, "time": "2026-12-23T10:00:03Z"})",
        R"({"event": "level_completed", "level": 3, "time": "2026-12-23T10:00:04Z"})",
    };
    const auto lines = Lines(file());
    // Compared as text, so the order of the keys and the spaces after colons and commas are part
    // of the format.
    EXPECT_EQ(lines, expected);
    for (const auto& line : lines) {
        const auto j = nlohmann::json::parse(line);
        EXPECT_TRUE(j["event"].is_string());
        EXPECT_TRUE(j["time"].is_string());
        if (j["event"] != "init") {
            EXPECT_EQ(j["level"], 3);
        }
    }
}

TEST_F(AnalyticsTest, EventsAreAppendedAndOnDiskAtOnce) {
    { std::ofstream(file()) << R"({"event": "init", "time": "2026-12-22T08:00:00Z"})" << "\n"; }
    // Works without Initialise, and no init line is added: the file holds the old line and this
    // event only.
    Analytics::LevelStarted(12);
    auto lines = Lines(file());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"event": "init", "time": "2026-12-22T08:00:00Z"})");
    EXPECT_EQ(lines[1], R"({"event": "level_started", "level": 12, "time": "2026-12-23T10:00:00Z"})");
    Analytics::LevelCompleted(12);
    EXPECT_EQ(Lines(file()).size(), 3u);
}

TEST_F(AnalyticsTest, EachEventIsLogged) {
    LogCapture log;
    Analytics::Initialise();
    Analytics::LevelCompleted(7);
    // The searched text stops before the time, so this test does not depend on the clock.
    EXPECT_TRUE(log.Contains(R"(analytics: {"event": "init")"));
    EXPECT_TRUE(log.Contains(R"(analytics: {"event": "level_completed", "level": 7)"));
}

TEST_F(AnalyticsTest, AFolderThatCannotBeWrittenIsLoggedAndTheGameGoesOn) {
    // A plain file where the folder should be: neither the folder nor the events file can be made.
    const auto blocker = dir / "not-a-folder";
    { std::ofstream(blocker) << "x"; }
    UseDataDir(blocker.string());
    LogCapture log;
    Analytics::Initialise();
    Analytics::LevelStarted(1);
    // One message per event: the second attempt is reported as well, not skipped after the first
    // failure.
    EXPECT_EQ(log.Count("analytics: cannot write"), 2);
    EXPECT_TRUE(log.Contains(R"({"event": "level_started", "level": 1)"));
    // The file in the way must still be a file, not replaced by a folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
}

TEST_F(AnalyticsTest, AMissingDataFolderIsMadeAndNoDataFolderAtAllOnlyLogs) {
    UseDataDir((dir / "new" / "deeper").string());
    // Both "new" and "deeper" are missing at this point, so the whole path has to be made when the
    // event is written.
    Analytics::LevelStarted(2);
    EXPECT_EQ(Lines(dir / "new" / "deeper" / "analytics.jsonl").size(), 1u);

    UseDataDir("");
    // Opened after the first event, so it holds only what is logged without a folder.
    LogCapture log;
    Analytics::LevelFailed(2);
    EXPECT_TRUE(Analytics::EventsFile().empty());
    EXPECT_TRUE(log.Contains("no data folder, not written"));
}

TEST(AnalyticsTime, TimesAreUtcToTheSecond) {
    struct Case {
        system_clock::time_point t;
        const char* text;
    };
    // Fractions are cut off, never rounded up: 23:59:59.999 stays at :59, and one millisecond
    // before 2031 is still the last second of 2030.
    const Case cases[] = {
        {system_clock::time_point(At(1970, 1, 1, 0, 0, 0)), "1970-01-01T00:00:00Z"},
        {system_clock::time_point(At(2026, 12, 23, 10, 0, 0)), "2026-12-23T10:00:00Z"},
        {system_clock::time_point(At(2028, 2, 29, 23, 59, 59)) + milliseconds(999), "2028-02-29T23:59:59Z"},
        {system_clock::time_point(At(2031, 1, 1, 0, 0, 0)) - milliseconds(1), "2030-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(Analytics::FormatTime(c.t), c.text);
}

TEST_F(AnalyticsTest, WithoutAnInjectedClockEventsCarryTheSystemTime) {
    Analytics::SetClock(nullptr);
    // The event's time must lie between two readings taken around it. All three are cut to the
    // second, so equal texts are normal and the comparisons allow them.
    const std::string before = Analytics::FormatTime(system_clock::now());
    Analytics::LevelStarted(5);
    const std::string after = Analytics::FormatTime(system_clock::now());
    const auto lines = Lines(file());
    ASSERT_EQ(lines.size(), 1u);
    const std::string time = nlohmann::json::parse(lines[0])["time"];
    EXPECT_GE(time, before);  // ISO 8601 texts of one length sort as the times do
    EXPECT_LE(time, after);
}
