// What the HUD shows in whole-game runs.
#include <gtest/gtest.h>

#include "Run.h"

namespace {

TEST(HudRun, TheBuildTheShipBarShowsTheShipsProgress) {
    // Twelve seconds in, the game playing itself has handed in what the patch of level 3 gave and
    // waits for it to grow back.
    auto run = e2e::PlayHeadless("hud-progress", "--autoplay --level 3 --seconds 12");
    ASSERT_TRUE(run.ok()) << run.run.output;
    const auto& report = run.report;
    ASSERT_EQ(report["phase"], "Play");
    const int have = report["ship"]["currentWood"].get<int>(), need = report["ship"]["needWood"].get<int>();
    ASSERT_GT(have, 2) << "no wood handed in yet";
    ASSERT_LT(have, need);
    const auto& bar = report["hud"]["progress"];
    ASSERT_TRUE(bar.is_object()) << report.dump();
    // The bar eases to each new count in 0.3 s (a count that comes sooner starts a new ease from where
    // the bar is), and its count changes when it gets there. The ship takes a piece every 0.06 s, so
    // the bar may be up to five pieces behind.
    const double fill = bar["fill"].get<double>();
    EXPECT_GT(fill, (have - 5.0) / need);
    EXPECT_LE(fill, static_cast<double>(have) / need + 1e-6);
    const std::string text = bar["text"].get<std::string>();
    bool matches = false;
    for (int k = have - 5; k <= have; ++k) matches = matches || text == std::to_string(k) + "/" + std::to_string(need);
    EXPECT_TRUE(matches) << text << " with " << have << " of " << need;
}

TEST(HudRun, TheBarAndTheBadgeCountTheBuildInHandTheLadderFirst) {
    // Level 8's ladder takes 8 pieces, its ship 30: the game playing itself builds the ladder within
    // 14 seconds and has not finished the ship by then.
    struct Case {
        const char* seconds;
        const char* label;
        const char* build;
    } cases[] = {{"6", "Build the ladder", "ladder"}, {"14", "Build the ship", "ship"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto run = e2e::PlayHeadless(std::string("hud-build-") + c.seconds, std::string("--autoplay --level 8 --seconds ") + c.seconds);
        ASSERT_TRUE(run.ok()) << run.run.output;
        const auto& report = run.report;
        ASSERT_EQ(report["phase"], "Play");
        ASSERT_FALSE(report[c.build]["complete"].get<bool>()) << report.dump();
        const std::string need = "/" + std::to_string(report[c.build]["needWood"].get<int>());
        const auto& bar = report["hud"]["progress"];
        ASSERT_TRUE(bar.is_object()) << report.dump();
        EXPECT_EQ(bar["label"], c.label);
        const std::string text = bar["text"].get<std::string>(), badge = report["player"]["badge"].get<std::string>();
        EXPECT_TRUE(text.ends_with(need)) << text;
        EXPECT_TRUE(badge.ends_with(need)) << "the badge over his head counts another total: " << badge;
    }
}

}  // namespace
