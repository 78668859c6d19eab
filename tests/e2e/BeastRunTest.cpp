#include <gtest/gtest.h>

#include "Run.h"

namespace {

using e2e::ReadFile;
using e2e::ReadJson;
using e2e::RunGame;

// Level 2: one beast walks the meadow between the woods. The lumberjack walks up north-east into
// its path and stands there: it comes back along the path, spots him, roars, chases and bites.
TEST(BeastRun, ABeastSpotsTheLumberjackStandingInItsPathAndTheLevelIsLost) {
    auto dir = e2e::FreshDir("beast");
    e2e::WriteFile(dir / "input.txt",
                   "# tap the start control, then walk north-east for 2.3 s and let go\n"
                   "0.5 press 540 900\n"
                   "0.55 release 540 900\n"
                   "1.5 press 540 800\n"
                   "1.6 move 590 966\n"
                   "3.9 release 590 966\n");
    auto r = RunGame("--headless --level 2 --seconds 16 --data-dir " + dir.string() + " --input " +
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
    EXPECT_NE(ReadFile(dir / "analytics.jsonl").find("{\"event\": \"level_failed\", \"level\": 2,"), std::string::npos);
}

// The same level left alone: the lumberjack waits where he starts and nobody finds him.
TEST(BeastRun, TheStartIsOutOfEveryBeastsSight) {
    for (int level : {2, 3, 4, 5}) {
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
