#include <gtest/gtest.h>

#include "Run.h"

namespace {

using e2e::ReadFile;
using e2e::ReadJson;
using e2e::RunGame;

// Level 4: one beast walks a loop across the island. The lumberjack walks straight up into its
// way and stands there: it comes along, spots him, roars, chases and bites.
TEST(BeastRun, ABeastSpotsTheLumberjackStandingInItsPathAndTheLevelIsLost) {
    auto dir = e2e::FreshDir("beast");
    e2e::WriteFile(dir / "input.txt",
                   "# tap the start control, then walk up the screen for 1.9 s and let go\n"
                   "0.5 press 540 900\n"
                   "0.55 release 540 900\n"
                   "1.5 press 540 800\n"
                   "1.6 move 540 1000\n"
                   "3.5 release 540 1000\n");
    auto r = RunGame("--headless --level 4 --seconds 16 --data-dir " + dir.string() + " --input " +
                     (dir / "input.txt").string() + " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("beast spawner 'Beasts': birth point 0 of 1"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("warning: beast spawner"), std::string::npos) << "a beast put on its birth point is no warning";
    auto report = ReadJson(dir / "r.json");
    ASSERT_EQ(report["beasts"].size(), 1u) << report.dump();
    EXPECT_EQ(report["beasts"][0]["isFind"], true) << report.dump();
    EXPECT_EQ(report["beasts"][0]["isInTrap"], false);
    EXPECT_EQ(report["beasts"][0]["status"], "Eat");
    EXPECT_EQ(report["player"]["isDie"], true);
    EXPECT_EQ(report["result"], "lost");
    EXPECT_NE(ReadFile(dir / "analytics.jsonl").find("{\"event\": \"level_failed\", \"level\": 4,"), std::string::npos);
}

// The same level left alone: the lumberjack waits where he starts and nobody finds him.
TEST(BeastRun, TheStartIsOutOfEveryBeastsSight) {
    for (int level : {4, 5, 6, 7, 9, 10, 11, 12}) {
        auto dir = e2e::FreshDir("calm" + std::to_string(level));
        e2e::WriteFile(dir / "input.txt", "0.5 press 540 900\n0.55 release 540 900\n");
        auto r = RunGame("--headless --level " + std::to_string(level) + " --seconds 20 --data-dir " + dir.string() +
                         " --input " + (dir / "input.txt").string() + " --report " + (dir / "r.json").string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("not near the navigation mesh"), std::string::npos) << "level " << level << "\n" << r.output;
        // Nothing is wrong in a level waiting for the player: no warning.
        EXPECT_EQ(r.output.find("warning: "), std::string::npos) << "level " << level << "\n" << r.output;
        auto report = ReadJson(dir / "r.json");
        EXPECT_GE(report["beasts"].size(), 1u) << "level " << level;
        for (auto& b : report["beasts"]) {
            EXPECT_EQ(b["isFind"], false) << "level " << level;
            EXPECT_EQ(b["status"], "Walk") << "level " << level;
        }
        EXPECT_EQ(report["player"]["isDie"], false) << "level " << level;
    }
}

}  // namespace
