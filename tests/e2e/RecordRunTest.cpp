// Recorded sessions: --record writes the finger as an input script that plays the session again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Run.h"

namespace {

using e2e::ReadFile;
using e2e::ReadJson;
using e2e::RunGame;

// The autopilot plays level 11 (a beast on a long patrol, a net) to its win, taps the result screen on and
// starts level 12 while the finger is recorded; the recording played headless, with no autopilot,
// ends in the same report, attempt log and all.
TEST(RecordRun, AHeadlessSessionPlaysAgainToTheSameReport) {
    auto dir = e2e::FreshDir("record");
    auto r = RunGame("--headless --autoplay --level 11 --seed 5 --seconds 50 --record " + (dir / "rec.txt").string() +
                     " --data-dir " + (dir / "live").string() + " --report " + (dir / "live.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string rec = ReadFile(dir / "rec.txt");
    EXPECT_NE(rec.find("# Axe & Oar input recording: seed 5, 1080 x 1920 screen, 60 frames a second"),
              std::string::npos)
        << rec.substr(0, 300);
    EXPECT_NE(rec.find(": level 11 (layout 11) starts"), std::string::npos);
    EXPECT_NE(rec.find(": level 11 won"), std::string::npos);
    EXPECT_NE(rec.find(": level 12 (layout 12) starts"), std::string::npos);
    EXPECT_NE(rec.find("# axeoar --headless --seed 5 --level 11 --size 1080x1920 --fps 60 --seconds 50.0"),
              std::string::npos);
    EXPECT_NE(rec.find(" press "), std::string::npos);
    EXPECT_NE(rec.find(" move "), std::string::npos);

    r = RunGame("--headless --level 11 --seed 5 --seconds 50 --input " + (dir / "rec.txt").string() + " --data-dir " +
                (dir / "replay").string() + " --report " + (dir / "replay.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto live = ReadJson(dir / "live.json"), replay = ReadJson(dir / "replay.json");
    ASSERT_GE(live["attempts"].size(), 2u) << live.dump(2);
    EXPECT_EQ(live["attempts"][0]["result"], "won") << live.dump(2);
    EXPECT_EQ(live["level"], 12) << live.dump(2);
    EXPECT_EQ(live, replay) << "live:\n" << live.dump(2) << "\nreplay:\n" << replay.dump(2);
}

// A player with saved progress (level 1 won, its coins, its hint seen) records a session: the
// recording carries that saved state, so its replay into a fresh data folder starts from it and ends
// in the same report; a data folder with saved state of its own keeps it, and the log says why the
// replay may go another way.
TEST(RecordRun, ASessionFromSavedProgressPlaysAgainFromAFreshFolder) {
    auto dir = e2e::FreshDir("recordsaved");
    const std::string live = (dir / "live").string();
    auto r = RunGame("--headless --autoplay --results 1 --seconds 30 --data-dir " + live);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunGame("--headless --autoplay --seconds 12 --record " + (dir / "rec.txt").string() + " --data-dir " + live +
                " --report " + (dir / "live.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string rec = ReadFile(dir / "rec.txt");
    EXPECT_NE(rec.find("\n# saved state at the start: {"), std::string::npos) << rec.substr(0, 400);
    EXPECT_NE(rec.find(": level 2 (layout 2) starts"), std::string::npos) << rec.substr(0, 400);

    r = RunGame("--headless --level 2 --seconds 12 --input " + (dir / "rec.txt").string() + " --data-dir " +
                (dir / "replay").string() + " --report " + (dir / "replay.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto liveReport = ReadJson(dir / "live.json"), replay = ReadJson(dir / "replay.json");
    EXPECT_GT(liveReport["money"].get<int>(), 0) << liveReport.dump(2);
    EXPECT_EQ(liveReport, replay) << "live:\n" << liveReport.dump(2) << "\nreplay:\n" << replay.dump(2);

    // The live folder has moved on since (level 2 played): its own saved state stays.
    r = RunGame("--headless --level 2 --seconds 1 --input " + (dir / "rec.txt").string() + " --data-dir " + live);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(ReadFile(dir / "live" / "game.log").find("has saved state of its own, kept"), std::string::npos);
}

// A live session in a window (SDL's offscreen driver): frames step by 1/60 s at the clock's pace,
// and the replay in a headless run of the same screen size gives the same report. The software GL
// driver that the window loads leaks in its own teardown and is unloaded before the leak checker of
// the asan build looks, so those leaks cannot be told from the game's: the window run goes without
// the leak check (every headless run keeps it; the address and undefined-behaviour checks stay).
TEST(RecordRun, AWindowSessionPlaysAgainHeadless) {
    auto dir = e2e::FreshDir("recordwindow");
    auto r = RunGame("--autoplay --level 2 --seed 3 --seconds 4 --size 270x480 --record " + (dir / "rec.txt").string() +
                     " --data-dir " + (dir / "live").string() + " --report " + (dir / "live.json").string(),
                     "SDL_VIDEODRIVER=offscreen LSAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_NE(r.output.find("display: window 270 x 480"), std::string::npos) << r.output;
    std::string rec = ReadFile(dir / "rec.txt");
    ASSERT_NE(rec.find("--size 270x480 --fps 60 --seconds 4.0"), std::string::npos) << rec;
    r = RunGame("--headless --level 2 --seed 3 --size 270x480 --seconds 4 --input " + (dir / "rec.txt").string() +
                " --data-dir " + (dir / "replay").string() + " --report " + (dir / "replay.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto live = ReadJson(dir / "live.json"), replay = ReadJson(dir / "replay.json");
    EXPECT_EQ(live["phase"], "Play") << live.dump(2);
    EXPECT_EQ(live, replay) << "live:\n" << live.dump(2) << "\nreplay:\n" << replay.dump(2);
}

}  // namespace
