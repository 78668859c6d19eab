#include <gtest/gtest.h>

#include "Run.h"

namespace {

using e2e::ReadFile;
using e2e::ReadJson;
using e2e::RunGame;

TEST(FlowRun, StartupStampsLoginsLoadsTheLevelAndReportsItsStart) {
    auto dir = e2e::FreshDir("startup");
    auto r = RunGame("--headless --seconds 3 --data-dir " + dir.string() + " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Saving first login time:"), std::string::npos);
    EXPECT_NE(r.output.find("Saving login time:"), std::string::npos);
    EXPECT_NE(r.output.find("loading scene \"PlayScene\""), std::string::npos);
    std::string events = ReadFile(dir / "analytics.jsonl");
    EXPECT_NE(events.find("{\"event\": \"init\""), std::string::npos) << events;
    EXPECT_NE(events.find("{\"event\": \"level_started\", \"level\": 1,"), std::string::npos) << events;
    auto report = ReadJson(dir / "r.json");
    EXPECT_EQ(report["phase"], "Prepare");
    EXPECT_EQ(report["level"], 1);
    EXPECT_EQ(report["layout"], 1);
    EXPECT_EQ(report["hud"]["level"], "Level 1");

    // A second start keeps the first login and stamps a new latest login.
    auto prefs1 = ReadJson(dir / "prefs.json");
    std::string first = prefs1["first_login_time"], login = prefs1["login_time"];
    ASSERT_EQ(first.front(), '-');
    r = RunGame("--headless --seconds 0.5 --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Saving first login time:"), std::string::npos);
    auto prefs2 = ReadJson(dir / "prefs.json");
    EXPECT_EQ(prefs2["first_login_time"], first);
    EXPECT_NE(prefs2["login_time"], login);
}

TEST(FlowRun, LevelThirteenShowsTheFirstLayoutAndItsNumber) {
    auto dir = e2e::FreshDir("level13");
    e2e::WriteFile(dir / "prefs.json", "{\"Level\": 13}");
    auto r = RunGame("--headless --seconds 1 --data-dir " + dir.string() + " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto report = ReadJson(dir / "r.json");
    EXPECT_EQ(report["level"], 13);
    EXPECT_EQ(report["layout"], 1);
    EXPECT_EQ(report["hud"]["level"], "Level 13");
    EXPECT_NE(ReadFile(dir / "analytics.jsonl").find("\"level\": 13"), std::string::npos);
}

TEST(FlowRun, ATapStartsTheLevelAndADragMovesTheJoystick) {
    auto dir = e2e::FreshDir("drag");
    e2e::WriteFile(dir / "input.txt",
                   "# tap the start control, wait for the camera, then drag upwards and hold\n"
                   "0.5 press 540 700\n"
                   "0.55 release 540 700\n"
                   "1.5 press 540 500\n"
                   "1.6 move 540 600\n"
                   "1.7 move 540 700\n");
    auto r = RunGame("--headless --seconds 2.5 --data-dir " + dir.string() + " --input " + (dir / "input.txt").string() +
                 " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto report = ReadJson(dir / "r.json");
    EXPECT_EQ(report["phase"], "Play");
    EXPECT_NEAR(report["joystick"]["value"].get<double>(), 1.0, 1e-4);  // 200 px: full strength
    EXPECT_NEAR(report["joystick"]["direction"][1].get<double>(), 1.0, 1e-4);
}

TEST(FlowRun, BadCommandLinesAreClearErrors) {
    auto r = RunGame("--seconds soon");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--seconds"), std::string::npos);
    r = RunGame("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("--input FILE"), std::string::npos);
}

}  // namespace

namespace {

TEST(FlowRun, AutoplayWinsTheFirstLevelAndMovesOn) {
    auto dir = e2e::FreshDir("autoplay");
    auto r = RunGame("--headless --autoplay --seconds 25 --data-dir " + dir.string() + " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string events = ReadFile(dir / "analytics.jsonl");
    EXPECT_NE(events.find("{\"event\": \"level_completed\", \"level\": 1,"), std::string::npos) << events;
    EXPECT_NE(events.find("{\"event\": \"level_started\", \"level\": 2,"), std::string::npos) << events;
    auto prefs = ReadJson(dir / "prefs.json");
    EXPECT_GE(prefs["Level"].get<int>(), 2);
    // The reward (50 to 99 coins) was paid and saved before the next level began.
    auto report = ReadJson(dir / "r.json");
    EXPECT_GE(report["level"].get<int>(), 2);
    EXPECT_GE(report["money"].get<int>(), 50);
    EXPECT_NE(prefs["data_center"].get<std::string>().find("\"Money\""), std::string::npos);
}

}  // namespace

namespace {

TEST(FlowRun, TheSameSeedAndInputPlayTheSameGame) {
    std::string reports[2];
    for (int i = 0; i < 2; ++i) {
        auto dir = e2e::FreshDir("same" + std::to_string(i));
        auto r = RunGame("--headless --autoplay --seed 11 --seconds 30 --data-dir " + dir.string() + " --report " +
                         (dir / "r.json").string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        reports[i] = ReadFile(dir / "r.json");
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_NE(reports[0].find("\"position\""), std::string::npos);
}

}  // namespace
