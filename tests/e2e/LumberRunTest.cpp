#include <gtest/gtest.h>

#include "Run.h"

namespace {

using e2e::ReadFile;
using e2e::ReadJson;
using e2e::RunGame;

// Tap the start control, wait for the camera, push the joystick up for 1.5 s and let go.
const char* kChopScript =
    "0.5 press 540 700\n"
    "0.55 release 540 700\n"
    "1.5 press 540 500\n"
    "1.6 move 540 600\n"
    "1.7 move 540 700\n"
    "3.0 release 540 700\n";

TEST(LumberRun, PushingUpToTheFirstTreeChopsItAndStacksItsWood) {
    auto dir = e2e::FreshDir("chop");
    e2e::WriteFile(dir / "input.txt", kChopScript);
    auto r = RunGame("--headless --seconds 15 --data-dir " + dir.string() + " --input " + (dir / "input.txt").string() +
                     " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto report = ReadJson(dir / "r.json");
    ASSERT_TRUE(report["player"].is_object()) << report.dump(2);
    const auto& p = report["player"];
    EXPECT_EQ(report["phase"], "Play");
    EXPECT_EQ(p["needWood"], 10);
    EXPECT_GE(p["woodCount"].get<int>(), 1);
    EXPECT_EQ(p["carried"], p["woodCount"]);
    EXPECT_EQ(p["isDie"], false);
    EXPECT_EQ(p["isOver"], false);
    // He walked up towards the trees ahead of his start.
    EXPECT_GT(p["position"][2].get<double>(), 1.5);
    std::string log = ReadFile(dir / "game.log");
    EXPECT_EQ(log.find("error: "), std::string::npos) << log;
}

TEST(LumberRun, AScreenshotWhileChoppingIsWritten) {
    auto dir = e2e::FreshDir("chopshot");
    e2e::WriteFile(dir / "input.txt", kChopScript);
    auto shot = dir / "shot.png";
    auto r = RunGame("--headless --seconds 3.2 --data-dir " + dir.string() + " --input " + (dir / "input.txt").string() +
                     " --screenshot " + shot.string() + " --at 3");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(std::filesystem::exists(shot)) << r.output;
    EXPECT_GT(std::filesystem::file_size(shot), 20000u);  // a drawn scene, not a blank picture
}

}  // namespace
