// What the real program finds in its data folder never makes it write elsewhere or stop saving:
// links where its files belong are never followed, leftovers of saves that never finished are
// removed or stepped around, and the log and the analytics events stay within their caps, their
// lines cut and their outside text escaped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Run.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;
using e2e::RunGame;
using e2e::WriteFile;

bool IsPlainFile(const fs::path& p) { return fs::is_regular_file(fs::symlink_status(p)); }

TEST(DataFolderRun, LinksAndLeftoversInTheDataFolderAreNeverFollowedNorAReasonToStopSaving) {
    const fs::path outside = e2e::FreshDir("outside");
    const fs::path dir = e2e::FreshDir("links");
    // Every name the game writes, a link to a file of someone else's.
    const char* names[] = {"prefs.json", "prefs.json.tmp", "prefs.json.lock", "prefs.json.corrupt-1",
                           "game.log", "game.log.1", "analytics.jsonl", "analytics.jsonl.1"};
    for (const char* n : names) {
        WriteFile(outside / n, "{\"Level\": 9, \"untouched\": 1}");
        fs::create_symlink(outside / n, dir / n);
    }
    // A dangling link where a temporary file of this very process could be made, and a leftover
    // folder with something in it.
    fs::create_symlink(outside / "nothing-yet", dir / "prefs.json.tmp-1-0");
    fs::create_directories(dir / "prefs.json.tmp-77-0" / "inside");

    auto r = RunGame("--headless --autoplay --seconds 14 --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 4000);

    for (const char* n : names) EXPECT_EQ(ReadFile(outside / n), "{\"Level\": 9, \"untouched\": 1}") << n;
    EXPECT_FALSE(fs::exists(outside / "nothing-yet"));
    // The game's own files are its own, and the win is kept.
    for (const char* n : {"prefs.json", "game.log", "analytics.jsonl"}) EXPECT_TRUE(IsPlainFile(dir / n)) << n;
    platform::JsonValue prefs = e2e::ReadJson(dir / "prefs.json");
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs.value("Level", 0), 2) << "the link's level 9 is no one's progress";
    EXPECT_FALSE(prefs.contains("untouched"));
    EXPECT_NE(ReadFile(dir / "analytics.jsonl").find("\"level_completed\""), std::string::npos);
    // The stale link is gone; the folder that cannot be removed is stepped around.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "prefs.json.tmp")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "prefs.json.tmp-1-0")));
    EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp-77-0" / "inside"));
    fs::remove_all(outside);
    fs::remove_all(dir);
}

TEST(DataFolderRun, TheLogAndTheEventsStayWithinTheirCapsWithTheirLinesCutAndEscaped) {
    const fs::path dir = e2e::FreshDir("caps");
    constexpr uint64_t kCap = 1024 * 1024;
    {
        // A log of 50 MB and 3 MB of events left by an earlier version.
        std::ofstream log(dir / "game.log");
        const std::string line = "an old line of an old run, long enough to fill the log quickly\n";
        for (uint64_t n = 0; n < 50 * kCap; n += line.size()) log << line;
        std::ofstream events(dir / "analytics.jsonl");
        const std::string event = "{\"event\": \"level_started\", \"level\": 1, \"time\": \"2026-01-01T00:00:00Z\"}\n";
        for (uint64_t n = 0; n < 3 * kCap; n += event.size()) events << event;
    }
    // A script line that is one 5 MB word with a terminal's control bytes in it.
    WriteFile(dir / "input.txt", "0.5 press 100 100\n1 \x1b]0;owned\x07" + std::string(5'000'000, 'w') + "\n");

    auto r = RunGame("--headless --seconds 2 --input " + (dir / "input.txt").string() + " --data-dir " + dir.string());
    EXPECT_NE(r.exitCode, 0) << "the script does not load";
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "no control byte reaches the terminal";
    EXPECT_EQ(r.output.find('\x07'), std::string::npos);
    EXPECT_NE(r.output.find("\\x1b]0;owned\\x07"), std::string::npos) << r.output.substr(0, 400);
    EXPECT_LT(r.output.size(), 8000u) << "the word is not echoed whole";

    const std::string log = ReadFile(dir / "game.log");
    EXPECT_LT(log.size(), 8000u);
    EXPECT_NE(log.find(" bytes]\n"), std::string::npos) << "the long line is marked as cut";
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_LE(fs::file_size(dir / "game.log.1"), kCap) << "the old log keeps its last part only";

    // Appended to as the game plays, the events stay within their cap with one older copy.
    auto played = RunGame("--headless --seconds 1 --data-dir " + dir.string());
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_LE(fs::file_size(dir / "analytics.jsonl"), kCap);
    EXPECT_LE(fs::file_size(dir / "analytics.jsonl.1"), kCap);
    EXPECT_NE(ReadFile(dir / "analytics.jsonl").find("\"event\": \"init\""), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(DataFolderRun, AFolderThatCannotBeWrittenIsSaidOnScreenOnceAndTheGamePlaysOn) {
    // A folder even the system's administrator cannot write to.
    const fs::path readOnly = "/sys/kernel/axeoar-data";
    if (!fs::is_directory("/sys/kernel")) GTEST_SKIP() << "no read-only folder to play over";
    auto r = RunGame("--headless --autoplay --seconds 25 --data-dir " + readOnly.string());
    EXPECT_EQ(r.exitCode, 0) << r.output.substr(0, 3000);
    EXPECT_NE(r.output.find("level 1 won: paying"), std::string::npos) << "the game plays on";
    const std::string toast = "toast: Progress can't be saved: the folder is read-only";
    const size_t at = r.output.find(toast);
    EXPECT_NE(at, std::string::npos) << r.output.substr(0, 3000);
    EXPECT_EQ(r.output.find(toast, at + 1), std::string::npos) << "said once";
    EXPECT_NE(r.output.find("\"level_started\", \"level\": 2"), std::string::npos) << "and plays on with the next level";
}

}  // namespace
