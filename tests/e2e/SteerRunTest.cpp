// The stick in whole-game runs: whatever a finger does, the lumberjack steers only while the finger
// that pressed holds on, and stands still once it lets go.
#include <gtest/gtest.h>

#include "Run.h"

namespace {

// Plays `script` for `seconds` and reads the report.
e2e::Played Play(const std::string& name, const std::string& script, double seconds) {
    auto p = e2e::PlayHeadless(name, "--seconds " + std::to_string(seconds), script);
    EXPECT_EQ(p.run.exitCode, 0) << p.run.output;
    return p;
}

double Distance(const platform::JsonValue& a, const platform::JsonValue& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i) {
        double x = a[i].get<double>() - b[i].get<double>();
        d += x * x;
    }
    return std::sqrt(d);
}

// The tap that starts the level; the camera's start move ends about half a second later.
const std::string kStart = "0.5 press 540 700\n0.55 release 540 700\n";

TEST(SteerRun, OnceTheSteeringFingerLetsGoHeStandsStill) {
    struct Case {
        const char* name;
        std::string script;
    } cases[] = {
        {"released over the gear", kStart + "1.5 press 540 700\n1.6 move 700 1000\n1.8 move 985 1660\n1.9 release 985 1660\n"},
        {"cancelled", kStart + "1.5 press 540 700\n1.6 move 700 1000\n1.8 move 700 1100\n1.9 cancel 0 0\n"},
        {"a second finger rests on",
         kStart + "1.5 press 540 700\n1.6 move 540 900\n1.7 press 800 400 1\n1.9 release 540 900\n"},
        {"a second finger moves on",
         kStart + "1.5 press 540 700\n1.6 move 540 900\n1.7 press 800 400 1\n1.9 release 540 900\n2.2 move 900 300 1\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Just after the release, and a second and a half later.
        auto soon = Play("steer-soon", c.script, 2.5), later = Play("steer-later", c.script, 4);
        ASSERT_TRUE(soon.ok() && later.ok());
        EXPECT_EQ(later.report["phase"], "Play");
        EXPECT_EQ(later.report["joystick"]["value"].get<double>(), 0.0);
        EXPECT_FALSE(later.report["joystick"]["steering"].get<bool>());
        EXPECT_LT(Distance(soon.report["player"]["position"], later.report["player"]["position"]), 0.05)
            << "he walked on with no finger on the stick";
    }
}

TEST(SteerRun, AFingerPressedDuringTheStartMoveSteersOnceItEnds) {
    // The press lands while the camera still swings into place; the finger drags up and holds.
    auto e = Play("steer-swing", kStart + "0.7 press 540 700\n0.8 move 540 900\n", 1.6);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.report["phase"], "Play");
    EXPECT_TRUE(e.report["joystick"]["steering"].get<bool>());
    EXPECT_NEAR(e.report["joystick"]["value"].get<double>(), 1.0, 1e-4);  // 200 px from the press point
    EXPECT_NEAR(e.report["joystick"]["direction"][1].get<double>(), 1.0, 1e-4);
    // Before the move ended he stood at his start; after it he walked up to the first tree.
    auto before = Play("steer-swing-start", kStart + "0.7 press 540 700\n0.8 move 540 900\n", 0.9);
    ASSERT_TRUE(before.ok());
    EXPECT_GT(Distance(before.report["player"]["position"], e.report["player"]["position"]), 0.5) << "he did not walk";
}

}  // namespace
