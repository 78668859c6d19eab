// The level check: the autopilot plays every layout of the game data from a fresh data folder, for
// seeds 1, 2 and 3, and must win each first attempt within the layout's par time, the way a careful
// player does: no beast spots him, unless he shows himself to lead it into a net (every beast that
// spotted him was caught by one). A layout that cannot be won so breaks the build's
// tests, naming the level and the seed. The twelve levels past the last layout are checked the same
// way: each plays a layout again with a higher need and quicker beasts, and its par is its layout's
// par and endless.parPerExtraWood seconds for every piece it asks beyond the layout's own need.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Run.h"

namespace {

using e2e::ReadJson;

struct Play {
    int level = 0;
    int seed = 0;
};

void PrintTo(const Play& p, std::ostream* os) { *os << "level " << p.level << ", seed " << p.seed; }

platform::JsonValue GameData() { return ReadJson(std::string(AXE_TEST_DIR) + "/../data/game_data.json"); }

// The levels checked past the last layout.
constexpr int kLevelsPast = 12;

std::vector<Play> Plays() {
    std::vector<Play> plays;
    auto levels = GameData()["levels"];
    for (size_t i = 0; i < levels.size() + kLevelsPast; ++i)
        for (int seed = 1; seed <= 3; ++seed) plays.push_back({static_cast<int>(i) + 1, seed});
    return plays;
}

// The ship's need a layout asks for itself.
int LayoutNeed(int layout) {
    auto level = ReadJson(std::string(AXE_TEST_DIR) + "/../data/Level/Level" + std::to_string(layout) + ".json");
    for (const auto& c : level["components"])
        if (c["type"] == "LevelControl") return c["fields"]["needWood"].get<int>();
    return 0;
}

class LevelCheck : public ::testing::TestWithParam<Play> {};

TEST_P(LevelCheck, TheAutopilotWinsTheFirstAttemptWithinPar) {
    const Play p = GetParam();
    const auto data = GameData();
    const int layouts = static_cast<int>(data["levels"].size());
    // A layout's own par; past the last layout the run's layout and need decide it (below).
    const auto ownEntry = p.level <= layouts ? data["levels"][static_cast<size_t>(p.level - 1)] : platform::JsonValue();
    ASSERT_TRUE(p.level > layouts || ownEntry.contains("par")) << "level " << p.level << " has no par time in the game data";
    const double seconds = p.level <= layouts ? ownEntry["par"].get<double>() + 5 : 200;
    // 30 frames a second: the physics keeps its own 50 steps a second; the run ends at the first
    // result screen, or a little after par when the level drags on.
    auto run = e2e::PlayHeadless("level" + std::to_string(p.level) + "-seed" + std::to_string(p.seed),
                                 "--autoplay --fps 30 --results 1 --level " + std::to_string(p.level) + " --seed " +
                                     std::to_string(p.seed) + " --seconds " + std::to_string(seconds));
    ASSERT_TRUE(run.ok()) << run.run.output;
    const auto& report = run.report;
    const std::string what = "level " + std::to_string(p.level) + ", seed " + std::to_string(p.seed);
    const int layout = report["layout"].get<int>();
    ASSERT_GE(layout, 1) << what;
    ASSERT_LE(layout, layouts) << what;
    auto entry = data["levels"][static_cast<size_t>(layout - 1)];
    ASSERT_TRUE(entry.contains("par")) << "layout " << layout << " has no par time in the game data";
    double par = entry["par"].get<double>();
    if (p.level > layouts) {
        const int need = report["ship"]["needWood"].get<int>(), own = LayoutNeed(layout);
        EXPECT_GE(layout, data["endless"]["firstLayout"].get<int>()) << what << " plays a first, gentle layout again";
        EXPECT_GE(need, data["endless"]["minNeed"].get<int>()) << what << " asks less than the last layout";
        par += (need - own) * data["endless"]["parPerExtraWood"].get<double>();
    }
    ASSERT_GE(report["attempts"].size(), 1u) << what << ": no attempt was played";
    auto first = report["attempts"][0];
    ASSERT_EQ(first["level"], p.level) << what;
    ASSERT_FALSE(first["result"].is_null()) << what << ": not won within par (" << par << " s)\n" << report.dump(2);
    EXPECT_EQ(first["result"], "won") << what << ": the first attempt was lost after " << first["seconds"] << " s\n"
                                      << report.dump(2);
    EXPECT_LE(first["seconds"].get<double>(), par) << what << ": won after " << first["seconds"] << " s, par is "
                                                   << par << " s";
    EXPECT_EQ(first["sightings"], first["lured"]) << what << ": spotted by a beast that no net caught\n"
                                                  << first.dump(2);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, LevelCheck, ::testing::ValuesIn(Plays()), [](const auto& info) {
    return "Level" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
});

}  // namespace
