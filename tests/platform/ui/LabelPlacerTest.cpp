#include <gtest/gtest.h>

#include "platform/ui/LabelPlacer.h"

using namespace platform;
using namespace platform::ui;

namespace {

const Rect kSafe{20, 20, 1040, 1880};  // a 1080 x 1920 screen less 20 px

bool Inside(const Rect& r, const Rect& in) {
    return r.xMin() >= in.xMin() - 1e-3f && r.yMin() >= in.yMin() - 1e-3f && r.xMax() <= in.xMax() + 1e-3f &&
           r.yMax() <= in.yMax() + 1e-3f;
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() - 1e-3f && b.xMin() < a.xMax() - 1e-3f && a.yMin() < b.yMax() - 1e-3f &&
           b.yMin() < a.yMax() - 1e-3f;
}
Rect Moved(const Rect& r, Vec2 d) { return {r.x + d.x, r.y + d.y, r.width, r.height}; }

TEST(LabelPlacer, TheShortestMoveIntoTheSafeAreaAndOffTheRectanglesThatKeepClear) {
    const Rect gear{930, 1600, 110, 110}, money{710, 1740, 330, 110}, bar{260, 1626, 560, 64};
    struct Case {
        const char* name;
        Rect label;
        std::vector<Rect> clear;
        Vec2 move;
    } cases[] = {
        {"on screen and clear: stays", {400, 800, 150, 64}, {gear}, {0, 0}},
        {"cut at the left edge: moved in", {-60, 800, 150, 64}, {}, {80, 0}},
        {"cut at the top: moved down", {400, 1900, 150, 64}, {}, {0, -64}},
        {"past a corner: moved in on both axes", {1000, -30, 150, 64}, {}, {-90, 50}},
        {"under the gear: out past its nearer side", {950, 1610, 100, 60}, {gear, money}, {0, -70 - 4}},
        {"wider than the screen: centred on that axis", {0, 800, 1280, 64}, {}, {-100, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2 d = FitRect(c.label, kSafe, c.clear, 4);
        EXPECT_NEAR(d.x, c.move.x, 1e-3f);
        EXPECT_NEAR(d.y, c.move.y, 1e-3f);
    }
    // Squeezed between the gear, the money counter, the bar and the right edge, a badge still finds
    // the nearest free place, and that place is clear of all of them.
    Rect badge{900, 1650, 150, 64};
    Vec2 d = FitRect(badge, kSafe, {gear, money, bar}, 4);
    Rect at = Moved(badge, d);
    EXPECT_TRUE(Inside(at, kSafe));
    for (const Rect& o : {gear, money, bar}) EXPECT_FALSE(Overlap(at, o));
    EXPECT_LT(glm::length(d), 130);
}

TEST(LabelPlacer, LabelsKeepOffThoseOfHigherPriorityOnly) {
    const Rect head{480, 900, 130, 56};
    std::vector<LabelRequest> labels = {
        {head, 30},                     // the lumberjack's count, placed first
        {{560, 890, 120, 60}, 0},       // a "+2" rising beside it: moved off it
        {{570, 895, 120, 60}, 0},       // a second one: may overlap the first, not the count
        {{-40, 300, 150, 64}, 20},      // the ship's badge at the edge
    };
    auto moves = PlaceLabels(labels, kSafe, {}, 4);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0], Vec2(0));
    Rect a = Moved(labels[1].rect, moves[1]), b = Moved(labels[2].rect, moves[2]);
    EXPECT_FALSE(Overlap(a, head));
    EXPECT_FALSE(Overlap(b, head));
    EXPECT_NEAR(moves[3].x, 60, 1e-3f);
    EXPECT_EQ(moves[3].y, 0);
}

TEST(LabelPlacer, BadNumbersMoveNothing) {
    EXPECT_EQ(FitRect({NAN, 0, 10, 10}, kSafe, {}, 4), Vec2(0));
    EXPECT_EQ(FitRect({0, 0, 10, 10}, {0, 0, INFINITY, 10}, {}, 4), Vec2(0));
    // An obstacle that covers the whole screen leaves the label where the safe area puts it.
    Vec2 d = FitRect({-50, 500, 100, 40}, kSafe, {{0, 0, 1080, 1920}}, 4);
    EXPECT_EQ(d, Vec2(70, 0));
    Rect safe = SafeArea(1080, 1920);
    EXPECT_NEAR(safe.x, 27, 1e-3f);
    EXPECT_NEAR(safe.width, 1080 - 54, 1e-3f);
    EXPECT_EQ(SafeArea(0, 0).width, 0);
    // The screen's insets come off before the margin: a status bar of 141 px at the top.
    Rect under = SafeArea(1080, 1920, {141, 0, 0, 0});
    EXPECT_NEAR(under.y, 27, 1e-3f);
    EXPECT_NEAR(under.yMax(), 1920 - 141 - 27, 1e-3f);
}

}  // namespace
