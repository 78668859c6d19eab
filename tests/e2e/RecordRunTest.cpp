// Recorded sessions: --record writes the finger as an input script that plays the session again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Run.h"

namespace {

using e2e::ReadFile;
using e2e::ReadJson;
using e2e::RunGame;

// The autopilot plays level 12 (beasts, nets, a ladder) for 20 s while the finger is recorded; the
// recording played headless, with no autopilot, ends in the same report.
TEST(RecordRun, AHeadlessSessionPlaysAgainToTheSameReport) {
    auto dir = e2e::FreshDir("record");
    auto r = RunGame("--headless --autoplay --level 12 --seed 5 --seconds 20 --record " + (dir / "rec.txt").string() +
                     " --data-dir " + (dir / "live").string() + " --report " + (dir / "live.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string rec = ReadFile(dir / "rec.txt");
    EXPECT_NE(rec.find("# Axe & Oar input recording: seed 5, 1080 x 1920 screen, 60 frames a second"),
              std::string::npos)
        << rec.substr(0, 300);
    EXPECT_NE(rec.find(": level 12 (layout 12) starts"), std::string::npos);
    EXPECT_NE(rec.find("# axeoar --headless --seed 5 --level 12 --size 1080x1920 --fps 60 --seconds 20.0"),
              std::string::npos);
    EXPECT_NE(rec.find(" press "), std::string::npos);
    EXPECT_NE(rec.find(" move "), std::string::npos);

    r = RunGame("--headless --level 12 --seed 5 --seconds 20 --input " + (dir / "rec.txt").string() + " --data-dir " +
                (dir / "replay").string() + " --report " + (dir / "replay.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto live = ReadJson(dir / "live.json"), replay = ReadJson(dir / "replay.json");
    EXPECT_GT(live["player"]["woodCount"].get<int>(), 0) << live.dump(2);
    EXPECT_EQ(live, replay) << "live:\n" << live.dump(2) << "\nreplay:\n" << replay.dump(2);
}

// A live session in a window (SDL's offscreen driver): frames step by 1/60 s at the clock's pace,
// and the replay in a headless run of the same screen size gives the same report.
TEST(RecordRun, AWindowSessionPlaysAgainHeadless) {
    auto dir = e2e::FreshDir("recordwindow");
    auto r = RunGame("--autoplay --level 2 --seed 3 --seconds 4 --size 270x480 --record " + (dir / "rec.txt").string() +
                     " --data-dir " + (dir / "live").string() + " --report " + (dir / "live.json").string(),
                     "SDL_VIDEODRIVER=offscreen");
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
