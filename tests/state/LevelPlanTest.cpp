// Which layout a level plays and what it asks, past the last layout too.
#include <gtest/gtest.h>

#include <climits>

#include "state/LevelPlan.h"

namespace {

TEST(LevelPlan, PastTheLastLayoutTheFourthOnComeRoundInTurnNeverAskingLessNorAFirstLayoutAgain) {
    const EndlessConfig c;  // from layout 4, at least 40 pieces, 10% quicker beasts a round
    struct Case {
        int level, layouts, layout, round;
    } cases[] = {{1, 12, 1, 0},  {12, 12, 12, 0}, {13, 12, 4, 1},         {21, 12, 12, 1},
                 {22, 12, 4, 2}, {30, 12, 12, 2}, {31, 12, 4, 3},         {6, 5, 4, 1},
                 {7, 5, 5, 1},   {8, 5, 4, 2},    {5, 3, 3, 2},           {INT_MAX, 12, 4 + (INT_MAX - 13) % 9, 1 + (INT_MAX - 13) / 9}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.level) + " of " + std::to_string(k.layouts));
        EXPECT_EQ(LevelPlan::Layout(k.level, k.layouts, c), k.layout);
        EXPECT_EQ(LevelPlan::Round(k.level, k.layouts, c), k.round);
    }
    // The need rises by a piece a level past the last layout, from the last layout's need, whatever
    // the layout's own; the beasts are quicker each round, up to the cap.
    int last = 40;
    for (int level = 13; level <= 60; ++level) {
        const int own = 10 + 2 * LevelPlan::Layout(level, 12, c);  // layouts' own needs, none above the last's
        const int need = LevelPlan::Need(level, own, 12, c);
        EXPECT_GT(need, last) << level;
        EXPECT_GE(need, own) << level;
        last = need;
    }
    EXPECT_EQ(LevelPlan::Need(12, 24, 12, c), 24) << "the layouts' own pass asks what they ask";
    EXPECT_EQ(LevelPlan::Need(INT_MAX, 24, 12, c), 4 * c.minNeed) << "no need past what a ship can hold";
    EXPECT_FLOAT_EQ(LevelPlan::BeastPace(12, 12, c), 1.0f);
    EXPECT_FLOAT_EQ(LevelPlan::BeastPace(13, 12, c), 1.1f);
    EXPECT_FLOAT_EQ(LevelPlan::BeastPace(22, 12, c), 1.2f);
    EXPECT_FLOAT_EQ(LevelPlan::BeastPace(INT_MAX, 12, c), c.maxBeastPace);
    EXPECT_EQ(LevelPlan::Layout(7, 0, c), 7) << "no layouts: the number itself, as before";
}

}  // namespace
