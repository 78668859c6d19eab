#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "Run.h"
#include "state/DataManager.h"
#include "state/GameData.h"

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
    // The stamp is a signed 64-bit number with its top bit set, so its text begins with a minus.
    ASSERT_EQ(first.front(), '-');
    // The same folder on purpose: the second start must find the preferences that the first one
    // saved.
    r = RunGame("--headless --seconds 0.5 --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Saving first login time:"), std::string::npos);
    auto prefs2 = ReadJson(dir / "prefs.json");
    EXPECT_EQ(prefs2["first_login_time"], first);
    // The stamp counts in steps of 100 ns, so a later start gets a different text.
    EXPECT_NE(prefs2["login_time"], login);
}

TEST(FlowRun, LevelThirteenPlaysTheFourthLayoutAskingMoreThanLevelTwelveAndShowsItsNumber) {
    auto dir = e2e::FreshDir("level13");
    e2e::WriteFile(dir / "prefs.json", "{\"Level\": 13}");
    auto r = RunGame("--headless --seconds 1 --data-dir " + dir.string() + " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto report = ReadJson(dir / "r.json");
    EXPECT_EQ(report["level"], 13);
    EXPECT_EQ(report["layout"], 4) << "past the last layout the tutorial levels never come back";
    EXPECT_EQ(report["ship"]["needWood"], 41) << "level 12 asks 40";
    EXPECT_EQ(report["hud"]["level"], "Level 13");
    EXPECT_NE(ReadFile(dir / "analytics.jsonl").find("\"level\": 13"), std::string::npos);
}

TEST(FlowRun, ATapStartsTheLevelAndADragMovesTheJoystick) {
    auto dir = e2e::FreshDir("drag");
    // There is no release at the end, so the finger is still down when the run stops at 2.5 s and
    // the report shows a pushed joystick. The drag runs from y 500 to y 700, with x unchanged.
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
    // Index 1 is the upward part of the direction; a drag straight up puts all of its length
    // there.
    EXPECT_NEAR(report["joystick"]["direction"][1].get<double>(), 1.0, 1e-4);
}

TEST(FlowRun, ADataFolderThatCannotBeLookedAtIsNoCrashAndAFileIsNoFolder) {
    auto dir = e2e::FreshDir("datadir");
    // A link to itself: every look at it fails (too many levels of links), as an I/O error would.
    std::filesystem::create_symlink(dir / "loop", dir / "loop");
    auto r = RunGame("--headless --seconds 1 --data-dir " + (dir / "loop").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("cannot be used now"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("loading scene \"PlayScene\""), std::string::npos) << "the game plays on";

    e2e::WriteFile(dir / "plain", "x");
    r = RunGame("--headless --seconds 1 --data-dir " + (dir / "plain").string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("it is not a folder"), std::string::npos) << r.output;
    EXPECT_EQ(e2e::ReadFile(dir / "plain"), "x");
}

TEST(FlowRun, BadCommandLinesAreClearErrors) {
    auto r = RunGame("--seconds soon");
    // Exactly 2 shows that the program refused the argument and ended by itself: RunGame gives -1
    // when it was killed or could not be started.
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
    // At least 2, not exactly 2, because autoplay goes on after the first win and may get further
    // within the 25 seconds.
    EXPECT_GE(prefs["Level"].get<int>(), 2);
    // The reward (50 to 99 coins) was paid and saved before the next level began.
    auto report = ReadJson(dir / "r.json");
    EXPECT_GE(report["level"].get<int>(), 2);
    EXPECT_GE(report["money"].get<int>(), 50);
    // The data center is stored as JSON text inside a string of prefs.json, so it is read as a
    // string and searched, not indexed.
    EXPECT_NE(prefs["data_center"].get<std::string>().find("\"Money\""), std::string::npos);
}

// The autoplay gets over every layout with a ladder up a hill. The climb puts the lumberjack down
// beside a hill tree, facing wherever the climb left him, and a beast that found him on the way
// waits at the foot of the cliff: neither may keep him from the trees up there for good. The runs
// go side by side.
TEST(FlowRun, AutoplayGetsOverEveryLayoutWithALadder) {
    auto data = DataManager::GetInstance().ReadObject<GameData>("game_data");
    ASSERT_TRUE(data);
    data->Init();
    const int layouts = static_cast<int>(data->levelDict.size());
    struct Run {
        int layout = 0, seed = 0;
        std::filesystem::path dir;
        std::unique_ptr<e2e::Child> game;
    };
    auto start = [](int layout, int seed, std::vector<std::string> more) {
        Run r{layout, seed, e2e::FreshDir("ladder" + std::to_string(layout) + "-" + std::to_string(seed)), nullptr};
        std::vector<std::string> args{"--headless", "--level", std::to_string(layout), "--data-dir", r.dir.string(),
                                      "--report", (r.dir / "r.json").string()};
        args.insert(args.end(), more.begin(), more.end());
        r.game = std::make_unique<e2e::Child>(args);
        return r;
    };

    std::vector<Run> probes;
    for (int n = 1; n <= layouts; ++n) probes.push_back(start(n, 0, {"--seconds", "0.1"}));
    std::vector<Run> plays;
    for (Run& p : probes) {
        ASSERT_EQ(p.game->Wait(), 0) << p.game->output();
        if (ReadJson(p.dir / "r.json")["ladder"].is_null()) continue;
        for (int seed : {12, 14})
            plays.push_back(start(p.layout, seed, {"--autoplay", "--seconds", "90", "--seed", std::to_string(seed)}));
    }
    ASSERT_FALSE(plays.empty());
    for (Run& p : plays) {
        ASSERT_EQ(p.game->Wait(), 0) << p.game->output();
        auto report = ReadJson(p.dir / "r.json");
        EXPECT_GT(report["level"].get<int>(), p.layout)
            << "layout " << p.layout << ", seed " << p.seed << ": " << report.dump();
    }
}

}  // namespace

namespace {

TEST(FlowRun, TheSameSeedAndInputPlayTheSameGame) {
    std::string reports[2];
    for (int i = 0; i < 2; ++i) {
        // Each run gets its own folder; in a shared one the second would start from the level and
        // money saved by the first.
        auto dir = e2e::FreshDir("same" + std::to_string(i));
        auto r = RunGame("--headless --autoplay --seed 11 --seconds 30 --data-dir " + dir.string() + " --report " +
                         (dir / "r.json").string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        reports[i] = ReadFile(dir / "r.json");
    }
    // The reports are compared as raw text, so a difference in the last digit of a single position
    // already fails.
    EXPECT_EQ(reports[0], reports[1]);
    // Two missing reports would both read as empty text and compare equal; this shows that there
    // was something to compare.
    EXPECT_NE(reports[0].find("\"position\""), std::string::npos);
}

}  // namespace

namespace {

// Level 4 has a beast walking its path. Tap the start control, walk a little, then open the
// settings with the gear in the top right corner (985, 1660); the run ends behind the open settings
// after two and after six more seconds, or after the close control (540, 720) has been tapped.
TEST(FlowRun, TheSettingsScreenHoldsTheLevelStillUntilItIsClosed) {
    const std::string open =
        "0.5 press 540 700\n0.55 release 540 700\n"
        "1.5 press 540 700\n1.6 move 540 900\n3.0 release 540 900\n"
        "3.5 press 985 1660\n3.55 release 985 1660\n";
    const std::string close = "7.0 press 540 720\n7.05 release 540 720\n";
    struct Case {
        std::string script;
        float seconds;
    } cases[] = {{open, 5.5f}, {open, 9.5f}, {open + close, 9.5f}};
    e2e::RunResult r;
    platform::JsonValue reports[3];
    for (int i = 0; i < 3; ++i) {
        auto dir = e2e::FreshDir("pause" + std::to_string(i));
        e2e::WriteFile(dir / "input.txt", cases[i].script);
        r = RunGame("--headless --level 4 --seconds " + std::to_string(cases[i].seconds) + " --data-dir " + dir.string() +
                    " --input " + (dir / "input.txt").string() + " --report " + (dir / "r.json").string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        reports[i] = ReadJson(dir / "r.json");
        ASSERT_GE(reports[i]["beasts"].size(), 1u) << reports[i].dump();
    }
    EXPECT_EQ(reports[0]["paused"], true);
    EXPECT_EQ(reports[1]["paused"], true);
    EXPECT_EQ(reports[2]["paused"], false);
    EXPECT_EQ(reports[0]["phase"], "Play");
    // Nothing moved behind the settings in four seconds; after closing them the beasts walk on.
    EXPECT_EQ(reports[1]["player"]["position"], reports[0]["player"]["position"]);
    EXPECT_EQ(reports[1]["beasts"], reports[0]["beasts"]);
    EXPECT_NE(reports[2]["beasts"], reports[0]["beasts"]);
}

}  // namespace

namespace {

// The player has reached level 4. Choosing level 2 plays it without losing the saved progress;
// choosing level 1 and letting the game play itself goes on from level 1 to the levels after it,
// and the progress stays until a win goes past it.
TEST(FlowRun, ALevelChosenOnTheCommandLineKeepsTheSavedProgress) {
    auto run = [](const std::string& name, const std::string& options) {
        auto dir = e2e::FreshDir(name);
        e2e::WriteFile(dir / "prefs.json", "{\"Level\": 4}");
        auto r = RunGame("--headless " + options + " --data-dir " + dir.string() + " --report " + (dir / "r.json").string());
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return std::make_pair(ReadJson(dir / "r.json"), ReadJson(dir / "prefs.json"));
    };
    auto [report, prefs] = run("chosen2", "--level 2 --seconds 1");
    EXPECT_EQ(report["level"], 2);
    EXPECT_EQ(report["hud"]["level"], "Level 2");
    EXPECT_EQ(prefs["Level"], 4);

    std::tie(report, prefs) = run("chosen1", "--level 1 --autoplay --seconds 30");
    const int reached = report["level"].get<int>();
    EXPECT_GE(reached, 2) << "level 1 was won and the next one followed";
    EXPECT_EQ(prefs["Level"].get<int>(), std::max(4, reached));
}

}  // namespace
