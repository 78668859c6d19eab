/*
 * Checks the easing curves as plain functions, then drives tweens through an Engine stepped by
 * hand with fixed frame times, so time passes just when a test asks for it. Tweens are made by
 * free functions in tween:: that take no engine, and progress shows up as transform values,
 * callback counts and the runner's Count. Completion is tested both by running past the end and by
 * forcing it with Complete, alongside removal by Kill or by destroying the object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VecExpect.h"

#include "platform/engine/Engine.h"
#include "platform/tween/TweenRunner.h"

using namespace platform;

namespace {


TEST(Easing, EveryFamilyStartsAtZeroEndsAtOneAndHasItsShape) {
    struct Case {
        Ease ease;
        // Rounded to four decimals, hence the 1e-3 tolerance below. InCirc gives 1 - sqrt(1 -
        // 0.25) = 0.1340, and OutExpo gives 1 - 2^-5 = 0.96875. The Back curves leave the 0 to 1
        // range on purpose.
        float mid;  // value at t = 0.5
    } cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},  {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f}, {Ease::InOutCubic, 0.5f}, {Ease::InCirc, 0.1340f},
        {Ease::OutCirc, 0.8660f}, {Ease::InOutCirc, 0.5f},  {Ease::InSine, 0.2929f}, {Ease::OutSine, 0.7071f},
        {Ease::InOutSine, 0.5f},  {Ease::InBack, -0.0877f}, {Ease::OutBack, 1.0877f}, {Ease::InOutBack, 0.5f},
        {Ease::InQuart, 0.0625f}, {Ease::OutExpo, 0.96875f},
    };
    for (auto& c : cases) {
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0);
        // Tight on purpose: the bare exponential formula for OutExpo gives 1 - 2^-10 = 0.99902
        // here, which would fail.
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.mid, 1e-3f) << static_cast<int>(c.ease);
    }
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
    Ease e;
    EXPECT_TRUE(EaseFromName("OutCirc", e));
    EXPECT_EQ(e, Ease::OutCirc);
    EXPECT_FALSE(EaseFromName("Wobble", e));
}

struct TweenFixture : ::testing::Test {
    // Declared before the object because members are built in order, and NewObject needs a live
    // engine to make it in.
    Engine engine;
    SceneObject* o = NewObject("o");
};

TEST_F(TweenFixture, MoveFollowsItsEasingAndEndsExactlyOnTarget) {
    tween::Move(o, {10, 0, 0}, 1).SetEase(Ease::Linear);
    engine.RunFrames(5, 0.1f);
    ExpectVec(o->position(), {5, 0, 0}, 1e-3f);
    // Runs on to 1.5 s, past the end, so the exact comparison proves the target itself is written,
    // with no rounding or overshoot left.
    engine.RunFrames(10, 0.1f);
    EXPECT_EQ(o->position(), Vec3(10, 0, 0));
    // The default curve is quadratic ease-out: 75% of the way at half time.
    SceneObject* q = NewObject("q");
    tween::Move(q, {0, 4, 0}, 1);
    engine.RunFrames(5, 0.1f);
    ExpectVec(q->position(), {0, 3, 0}, 1e-3f);
}

TEST_F(TweenFixture, DelaySpeedAndCallbacks) {
    int done = 0;
    o->SetPosition({0, 0, 0});
    // With SetSpeedBased the 2 is a speed, not a duration: 4 units at 2 per second take 2 s, and
    // the delay moves the end to 2.5 s.
    tween::Move(o, {4, 0, 0}, 2).SetSpeedBased().SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] { ++done; });
    engine.RunFrames(5, 0.1f);  // 0.5 s: the delay has just passed
    ExpectVec(o->position(), {0, 0, 0}, 1e-3f);
    engine.RunFrames(10, 0.1f);  // 1 s of moving at 2 m/s
    ExpectVec(o->position(), {2, 0, 0}, 1e-3f);
    EXPECT_EQ(done, 0);
    // Brings the total to 2.6 s, one frame past the end, so rounding in the summed frame times
    // cannot hold completion back.
    engine.RunFrames(11, 0.1f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(o->position(), Vec3(4, 0, 0));
}

TEST_F(TweenFixture, ShortestRotationTakesTheShortArcAndEulerRotationTheLongOne) {
    o->SetEulerAngles({0, 10, 0});
    tween::Rotate(o, {0, 350, 0}, 1, true).SetEase(Ease::Linear);
    engine.RunFrames(5, 0.1f);
    EXPECT_NEAR(o->eulerAngles().y, 0, 0.05f);  // 10 -> 350 the short way passes 0
    engine.RunFrames(6, 0.1f);
    // The short way ends at -10 degrees, which reads back as 350.
    EXPECT_NEAR(o->eulerAngles().y, 350, 0.05f);

    SceneObject* p = NewObject("p");
    p->SetEulerAngles({0, 10, 0});
    tween::Rotate(p, {0, 350, 0}, 1, false).SetEase(Ease::Linear);
    engine.RunFrames(5, 0.1f);
    // Half of the 340 degree turn added to the start: 10 + 170 = 180.
    EXPECT_NEAR(p->eulerAngles().y, 180, 0.05f);  // straight from 10 to 350
}

TEST_F(TweenFixture, LookAtAndLocalRotateAndScale) {
    tween::LookAt(o, {5, 0, 0}, 0.2f);
    // A child of the object that is turning, so its own rotation and scale are checked in local
    // terms.
    SceneObject* c = NewObject("c", o);
    tween::LocalRotate(c, {0, 0, -90}, 0.2f, true);
    tween::Scale(c, {2, 2, 2}, 0.2f);
    engine.RunFrames(3, 0.1f);
    ExpectVec(o->forward(), {1, 0, 0}, 1e-3f);
    ExpectVec(c->localEulerAngles(), {0, 0, 270}, 0.05f);
    ExpectVec(c->localScale(), {2, 2, 2}, 1e-3f);
}

TEST_F(TweenFixture, SequenceAppendsAndJoins) {
    std::vector<std::string> order;
    auto seq = tween::Sequence();
    seq.Append(tween::Move(o, {1, 0, 0}, 0.5f).OnComplete([&] { order.push_back("move"); }));
    // Joined to the move, so both span 0 to 0.5 s; the rise appended next spans 0.5 to 1 s. When
    // two end on the same frame, their callbacks run in the order they were added.
    seq.Join(tween::Rotate(o, {0, 90, 0}, 0.5f, true).OnComplete([&] { order.push_back("turn"); }));
    seq.Append(tween::MoveY(o, 3, 0.5f).OnComplete([&] { order.push_back("rise"); }));
    seq.OnComplete([&] { order.push_back("all"); });
    engine.RunFrames(5, 0.1f);
    ExpectVec(o->position(), {1, 0, 0}, 1e-3f);
    EXPECT_NEAR(o->eulerAngles().y, 90, 0.05f);
    EXPECT_EQ(order, (std::vector<std::string>{"move", "turn"}));
    engine.RunFrames(6, 0.1f);
    ExpectVec(o->position(), {1, 3, 0}, 1e-3f);
    EXPECT_EQ(order, (std::vector<std::string>{"move", "turn", "rise", "all"}));
}

TEST_F(TweenFixture, CompleteNowRunsCallbacksAndKillRemovesSilently) {
    int done = 0;
    tween::Scale(o, {0, 0, 0}, 1).OnComplete([&] { ++done; });
    tween::LocalMove(o, {0, 5, 0}, 1).SetDelay(3).OnComplete([&] { ++done; });
    // The second tween is still inside its 3 s delay, yet it counts, jumps to its target and runs
    // its callback.
    EXPECT_EQ(tween::Complete(o), 2);
    EXPECT_EQ(done, 2);
    ExpectVec(o->localScale(), {0, 0, 0}, 1e-3f);
    ExpectVec(o->localPosition(), {0, 5, 0}, 1e-3f);
    EXPECT_EQ(engine.tweens().Count(o), 0);

    tween::Move(o, {9, 9, 9}, 1).OnComplete([&] { ++done; });
    EXPECT_EQ(tween::Kill(o), 1);
    // Twice the killed tween's duration, so a survivor would have moved the object or raised the
    // count.
    engine.RunFrames(20, 0.1f);
    EXPECT_EQ(done, 2);
    ExpectVec(o->position(), {0, 5, 0}, 1e-3f);
}

// A completion callback may make a tween of the same object (left to run) or complete another
// object's tweens (done there and then); the count is of the tweens that were asked for.
TEST_F(TweenFixture, CompletingCallbacksMayMakeAndCompleteTweens) {
    SceneObject* other = NewObject("other");
    std::vector<std::string> order;
    tween::Move(other, {0, 0, 4}, 1).OnComplete([&] { order.push_back("other"); });
    tween::Scale(o, Vec3(2), 1).OnComplete([&] {
        order.push_back("scale");
        tween::Move(o, {3, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { order.push_back("late"); });
        tween::Complete(other);
    });
    tween::MoveY(o, 5, 1).OnComplete([&] { order.push_back("rise"); });
    // Two, although three tweens finish: the one on the other object, completed from inside the
    // callback, is not counted here.
    EXPECT_EQ(tween::Complete(o), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"scale", "other", "rise"}));
    ExpectVec(other->position(), {0, 0, 4}, 1e-4f);
    EXPECT_EQ(engine.tweens().Count(o), 1);  // the one made by the callback
    engine.RunFrames(5, 0.1f);  // half way from where the completed tweens left it
    EXPECT_NEAR(o->position().x, 1.5f, 1e-3f);
    // Half of 5, so the new tween starts from the height the rise left, even though it was made
    // before the rise's callback ran.
    EXPECT_NEAR(o->position().y, 2.5f, 1e-3f);
}

// Ended tweens give their memory to new ones: many short tweens one after another each start from
// where the object is and reach their own target.
TEST_F(TweenFixture, ManyShortTweensEachDoTheirOwnWork) {
    for (int i = 1; i <= 200; ++i) {
        tween::LocalRotate(o, {0, static_cast<float>(i % 360), 0}, 0.05f, true);
        tween::LocalMove(o, {static_cast<float>(i), 0, 0}, 0.05f);
        // Two frames make 0.06 s, just past the 0.05 s duration, so both tweens end before the
        // next round begins.
        engine.RunFrames(2, 0.03f);
        ASSERT_NEAR(o->localPosition().x, static_cast<float>(i), 1e-4f);
        ASSERT_NEAR(o->localEulerAngles().y, static_cast<float>(i % 360), 1e-2f);
    }
    EXPECT_EQ(engine.tweens().Count(), 0);
}

TEST_F(TweenFixture, ATweenWhoseObjectIsDestroyedEndsSilently) {
    int done = 0;
    tween::Move(o, {1, 1, 1}, 0.5f).OnComplete([&] { ++done; });
    auto seq = tween::Sequence();
    seq.Append(tween::Scale(o, {3, 3, 3}, 0.5f)).OnComplete([&] { ++done; });
    // One frame gets both tweens under way, so the object is destroyed in the middle of them.
    engine.RunFrame(0.1f);
    Destroy(o);
    engine.RunFrames(10, 0.1f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(engine.tweens().Count(), 0);
}

TEST_F(TweenFixture, NewestOfSeveralTweensOnOnePropertyWritesLast) {
    tween::Move(o, {10, 0, 0}, 1).SetEase(Ease::Linear);
    tween::Move(o, {-10, 0, 0}, 1).SetEase(Ease::Linear);
    engine.RunFrames(10, 0.1f);
    // Both tweens write x on the final frame; a blend would give 0 and the older one winning would
    // give 10.
    EXPECT_EQ(o->position(), Vec3(-10, 0, 0));
}

}  // namespace
