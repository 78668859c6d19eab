/*
 * Sends haptic requests to the one HostView and checks what it returns, logs and records, with a
 * headless engine and with none. Every request is recorded, known or not, with its constant, game
 * time and the number of controllers that rumbled, which is zero in these runs. RumbleFor is
 * checked apart from that, as the table of strengths behind the known constants.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/haptics/HostView.h"

using namespace platform;

namespace {
class HostViewTest : public ::testing::Test {
protected:
    // The view is shared by all the tests, so requests left by one would upset the counts in the
    // next; it is cleared on both sides.
    void SetUp() override { view.ClearRequests(); }
    void TearDown() override { view.ClearRequests(); }
    HostView& view = HostView::Current();
};
}  // namespace

TEST_F(HostViewTest, TheConstantsHaveTheOperatingSystemsValues) {
    EXPECT_EQ(HapticFeedbackConstants::LONG_PRESS, 0);
    EXPECT_EQ(HapticFeedbackConstants::VIRTUAL_KEY, 1);
    EXPECT_EQ(HapticFeedbackConstants::KEYBOARD_TAP, 3);
}

TEST_F(HostViewTest, EachKnownConstantIsPerformedRecordedAndLoggedOthersAreRefused) {
    struct Case {
        int constant;
        bool known;
        const char* logged;
    };
    // 2 lies between known constants and so shows that a mere range check is not enough; -1 and 17
    // lie outside on either side.
    const Case cases[] = {
        {HapticFeedbackConstants::LONG_PRESS, true, "performHapticFeedback(0) LONG_PRESS: light"},
        {HapticFeedbackConstants::VIRTUAL_KEY, true, "performHapticFeedback(1) VIRTUAL_KEY: medium"},
        {HapticFeedbackConstants::KEYBOARD_TAP, true, "performHapticFeedback(3) KEYBOARD_TAP: heavy"},
        {2, false, "performHapticFeedback(2): not a haptic feedback constant"},
        {-1, false, "performHapticFeedback(-1): not a haptic feedback constant"},
        {17, false, "performHapticFeedback(17): not a haptic feedback constant"},
    };
    Engine engine;
    for (const Case& c : cases) {
        // A new capture for each case, so that a line from an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(view.performHapticFeedback(c.constant), c.known) << c.constant;
        EXPECT_TRUE(log.Contains(c.logged)) << c.constant << (log.lines().empty() ? "" : ": " + log.lines().back());
        ASSERT_FALSE(view.requests().empty());
        EXPECT_EQ(view.requests().back().constant, c.constant);
        EXPECT_EQ(view.requests().back().known, c.known);
        EXPECT_EQ(view.requests().back().rumbled, 0) << "a headless run never rumbles";
    }
    // All six, as refused constants are recorded too.
    EXPECT_EQ(view.requests().size(), std::size(cases));
    view.ClearRequests();
    EXPECT_TRUE(view.requests().empty());
}

TEST_F(HostViewTest, RequestsCarryTheGameTimeAndAHeadlessRunSaysWhyNothingRumbled) {
    Engine engine;
    engine.RunFrames(3, 0.25f);
    LogCapture log;
    view.performHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY);
    ASSERT_EQ(view.requests().size(), 1u);
    // 3 * 0.25 is exact in binary, so the time can be compared without a tolerance.
    EXPECT_DOUBLE_EQ(view.requests()[0].time, 0.75);
    EXPECT_TRUE(log.Contains("no controller in a headless run"));
}

TEST_F(HostViewTest, WithoutAnEngineTheRequestIsStillRecorded) {
    EXPECT_TRUE(view.performHapticFeedback(HapticFeedbackConstants::LONG_PRESS));
    ASSERT_EQ(view.requests().size(), 1u);
    EXPECT_EQ(view.requests()[0].rumbled, 0);
}

TEST_F(HostViewTest, RumbleGrowsFromLightToHeavy) {
    const auto* light = HostView::RumbleFor(HapticFeedbackConstants::LONG_PRESS);
    const auto* medium = HostView::RumbleFor(HapticFeedbackConstants::VIRTUAL_KEY);
    const auto* heavy = HostView::RumbleFor(HapticFeedbackConstants::KEYBOARD_TAP);
    // Stops here on a null pointer, as the comparisons below dereference all three.
    ASSERT_TRUE(light && medium && heavy);
    EXPECT_EQ(HostView::RumbleFor(2), nullptr);
    EXPECT_LT(light->lowMotor, medium->lowMotor);
    EXPECT_LT(medium->lowMotor, heavy->lowMotor);
    EXPECT_LT(light->highMotor, medium->highMotor);
    EXPECT_LT(medium->highMotor, heavy->highMotor);
    // Durations may be equal, while both motors must grow strictly from one step to the next.
    EXPECT_LE(light->milliseconds, medium->milliseconds);
    EXPECT_LE(medium->milliseconds, heavy->milliseconds);
    EXPECT_LE(heavy->milliseconds, 150u) << "feedback is short";
}

TEST_F(HostViewTest, TheRecordKeepsOnlyTheNewestRequests) {
    LogCapture quiet;
    // The first five requests use 3 and the kMaxRequests after them use 0. Dropping the oldest
    // five leaves only zeros; any 3 still there means that a newer request was dropped instead.
    for (size_t i = 0; i < HostView::kMaxRequests + 5; ++i) view.performHapticFeedback(i < 5 ? 3 : 0);
    ASSERT_EQ(view.requests().size(), HostView::kMaxRequests);
    for (const auto& r : view.requests()) EXPECT_EQ(r.constant, 0);
}
