// The shop in whole-game runs: reached from the title, a purchase kept, and what he wears changing
// nothing of how a level plays.
#include <gtest/gtest.h>

#include "Run.h"

namespace {

using platform::JsonValue;

// A run on a data folder that starts from `prefs` (prefs.json's text).
e2e::Played PlayFrom(const std::string& name, const std::string& prefs, const std::string& args, const std::string& script = "") {
    e2e::Played p;
    p.dir = e2e::FreshDir(name);
    e2e::WriteFile(p.dir / "prefs.json", prefs);
    std::string input;
    if (!script.empty()) {
        e2e::WriteFile(p.dir / "input.txt", script);
        input = " --input " + (p.dir / "input.txt").string();
    }
    p.run = e2e::RunGame("--headless " + args + " --data-dir " + p.dir.string() + input + " --report " + (p.dir / "r.json").string());
    p.report = e2e::ReadJson(p.dir / "r.json");
    return p;
}

const JsonValue* Item(const JsonValue& report, const std::string& id) {
    for (const JsonValue& i : report["shop"]["items"])
        if (i["id"] == id) return &i;
    return nullptr;
}

TEST(ShopRun, FromTheTitleAHatIsBoughtWornAndKeptAndTheWayBackLeadsToTheSameLevel) {
    // The title's shop button, the Forest Hat's card, the action button, then back.
    const std::string script =
        "0.5 press 540 120\n0.55 release 540 120\n"
        "1.0 press 540 590\n1.05 release 540 590\n"
        "1.4 press 540 105\n1.45 release 540 105\n"
        "1.8 press 140 1795\n1.85 release 140 1795\n";
    auto run = PlayFrom("shop-buy", R"({"Level": 3, "data_center": "{\"keys\":[\"Money\"],\"values\":[420]}"})", "--seconds 2.5", script);
    ASSERT_TRUE(run.ok()) << run.run.output;
    EXPECT_NE(run.run.output.find("loading scene \"ShopScene\""), std::string::npos) << run.run.output;
    EXPECT_NE(run.run.output.find("bought hat.forest for 150 coins"), std::string::npos) << run.run.output;
    EXPECT_EQ(run.report["money"], 270);
    EXPECT_EQ(run.report["level"], 3) << "back in play at the stored level";
    EXPECT_EQ(run.report["phase"], "Prepare");
    const JsonValue* hat = Item(run.report, "hat.forest");
    ASSERT_TRUE(hat);
    EXPECT_TRUE((*hat)["owned"].get<bool>());
    EXPECT_TRUE((*hat)["worn"].get<bool>());
    EXPECT_EQ((*hat)["price"], 150);
    EXPECT_EQ((*hat)["kind"], "hat");
    const std::string prefs = e2e::ReadFile(run.dir / "prefs.json");
    EXPECT_NE(prefs.find("hat.forest"), std::string::npos) << prefs;
}

TEST(ShopRun, WhatHeWearsChangesNothingOfHowTheLevelPlays) {
    // Level 4, its beast on patrol: the autopilot's play in the starter outfit and in a bought one.
    const std::string dressed =
        R"({"Level": 4, "Worn_hat": "hat.midnight", "Worn_axe": "axe.gold", "Worn_boat": "boat.royal",)"
        R"( "data_center": "{\"keys\":[\"Money\",\"hat.midnight\",\"axe.gold\",\"boat.royal\"],\"values\":[7,1,1,1]}"})";
    const std::string plain = R"({"Level": 4, "data_center": "{\"keys\":[\"Money\"],\"values\":[7]}"})";
    auto a = PlayFrom("shop-plain", plain, "--autoplay --seed 2 --results 1 --seconds 60");
    auto b = PlayFrom("shop-dressed", dressed, "--autoplay --seed 2 --results 1 --seconds 60");
    ASSERT_TRUE(a.ok()) << a.run.output;
    ASSERT_TRUE(b.ok()) << b.run.output;
    ASSERT_EQ(b.report["attempts"].size(), 1u);
    EXPECT_EQ(b.report["attempts"][0]["result"], "won");
    EXPECT_EQ(a.report["attempts"], b.report["attempts"]);
    EXPECT_EQ(a.report["player"], b.report["player"]);
    EXPECT_EQ(a.report["beasts"], b.report["beasts"]);
    EXPECT_TRUE((*Item(b.report, "boat.royal"))["worn"].get<bool>());
}

}  // namespace
