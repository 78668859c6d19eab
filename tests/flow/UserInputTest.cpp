/*
 * Feeds made-up finger and mouse events to a polled input reader and checks which callbacks fire,
 * in what order and at what position. Events go into the static Input, an engine frame turns them
 * into that frame's state, and UserControl then reads it and calls back into the fixture. The
 * fixture writes every callback as text, such as "start 100,100", and the tests compare that list
 * with the expected one. The order feed, RunFrame, UserControl matters, since the reader sees only
 * what the frame has taken in.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/UserInput.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

using namespace platform;

namespace {

struct InputFixture : ::testing::Test {
    Engine engine;
    std::vector<std::string> calls;
    UserInput reader{[this](Vec2 p) { Note("start", p); }, [this](Vec2 p) { Note("move", p); },
                     [this](Vec2 p) { Note("still", p); }, [this](Vec2 p) { Note("end", p); }};
    void Note(const char* what, Vec2 p) {
        // The cast drops the fraction, so a position of 50.5 is recorded as 50 and the expected
        // texts need no decimals.
        calls.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    }
    // One frame: feed, snapshot, poll.
    void Frame() {
        engine.RunFrame(0.02f);
        reader.UserControl();
    }
    // The query is static and would otherwise stay set for whichever test runs next.
    void TearDown() override { Input::SetOverWidgetQuery(nullptr); }
};

using V = std::vector<std::string>;

TEST_F(InputFixture, TouchPhasesSelectTheCallbacksAndOnlyThePressingFingerCounts) {
    Input::FeedFingerDown(1, {100, 100});
    Frame();
    Input::FeedFingerDown(2, {500, 500});  // a second finger is ignored
    Frame();
    Input::FeedFingerMove(2, {600, 600});
    Input::FeedFingerMove(1, {110, 100});
    Frame();
    Input::FeedFingerUp(1, {110, 100});
    Frame();
    Frame();  // finger 2 rests alone on the screen: it does not take the stick over
    Input::FeedFingerMove(2, {700, 700});
    Frame();
    Input::FeedFingerCancel(2);
    Frame();
    Input::FeedFingerDown(3, {300, 300});  // a new press takes it
    Frame();
    EXPECT_EQ(calls, (V{"start 100,100", "still 100,100", "move 110,100", "end 110,100", "start 300,300"}));
}

TEST_F(InputFixture, TheFirstFingerListedNeedNotBeTheOneThatSteers) {
    // Anything below y = 1000 counts as a widget here, so finger 1 at 1500 is refused while finger
    // 2 at 20 may steer, though it was pressed second.
    Input::SetOverWidgetQuery([](Vec2 p) { return p.y > 1000; });
    Input::FeedFingerDown(1, {10, 1500});  // on a button: not the stick's
    Frame();
    Input::FeedFingerDown(2, {20, 20});
    Frame();
    Input::FeedFingerMove(2, {40, 20});
    Frame();
    Input::FeedFingerUp(2, {40, 20});
    Frame();
    EXPECT_EQ(calls, (V{"start 20,20", "move 40,20", "end 40,20"}));
}

// However the stick's pointer lets go, the steer ends.
TEST_F(InputFixture, EveryReleaseAndCancelEndsTheSteer) {
    // Each row runs as press, drag, letGo with a frame after each. The cancel and the reset carry
    // no position, so their end is expected at the last one seen, 600,700.
    struct Case {
        const char* name;
        std::function<void()> press, drag, letGo;
        V expect;
    } cases[] = {
        {"touch released over a button", [] { Input::FeedFingerDown(4, {540, 700}); },
         [] { Input::FeedFingerMove(4, {985, 1660}); }, [] { Input::FeedFingerUp(4, {985, 1660}); },
         V{"start 540,700", "move 985,1660", "end 985,1660"}},
        {"touch cancelled", [] { Input::FeedFingerDown(4, {540, 700}); }, [] { Input::FeedFingerMove(4, {600, 700}); },
         [] { Input::FeedFingerCancel(4); }, V{"start 540,700", "move 600,700", "end 600,700"}},
        {"touch gone without an end", [] { Input::FeedFingerDown(4, {540, 700}); },
         [] { Input::FeedFingerMove(4, {600, 700}); }, [] { Input::Reset(); },
         V{"start 540,700", "move 600,700", "end 600,700"}},
        {"mouse released over a button",
         [] {
             // The mouse row has one entry more than the touch rows: prevPos is still at the
             // origin in the press frame, so 540,700 already counts as a move.
             Input::FeedMouseMove({540, 700});
             Input::FeedMouseButton(0, true, {540, 700});
         },
         [] { Input::FeedMouseMove({985, 1660}); }, [] { Input::FeedMouseButton(0, false, {985, 1660}); },
         V{"start 540,700", "move 540,700", "move 985,1660", "end 985,1660"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        Input::SetOverWidgetQuery([](Vec2 p) { return p.y > 1500; });
        // A new reader per row brings back the starting prevPos, moving and fingerId, so no row
        // depends on how the one before it ended.
        reader = UserInput{[this](Vec2 p) { Note("start", p); }, [this](Vec2 p) { Note("move", p); },
                           [this](Vec2 p) { Note("still", p); }, [this](Vec2 p) { Note("end", p); }};
        calls.clear();
        c.press();
        Frame();
        c.drag();
        Frame();
        c.letGo();
        Frame();
        // The extra frame shows that the end is reported once and not again while nothing is held.
        Frame();
        EXPECT_EQ(calls, c.expect);
        EXPECT_FALSE(reader.moving);
        EXPECT_EQ(reader.fingerId, -1);
    }
}

TEST_F(InputFixture, APressOnAWidgetNeverStartsASteerEvenWhenItLeavesIt) {
    Input::SetOverWidgetQuery([](Vec2 p) { return p.y > 1000; });
    Input::FeedFingerDown(1, {10, 1500});
    Frame();
    Input::FeedFingerMove(1, {10, 10});
    Frame();
    Input::FeedFingerUp(1, {10, 10});
    Frame();
    // The same path again with the mouse: where the press began decides, not where the pointer is
    // later.
    Input::FeedMouseMove({10, 1500});
    Input::FeedMouseButton(0, true, {10, 1500});
    Frame();
    Input::FeedMouseMove({10, 10});
    Frame();
    Input::FeedMouseButton(0, false, {10, 10});
    Frame();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(calls.empty()) << calls.front();
}

TEST_F(InputFixture, MousePathReportsStartAndStillInTheSameFrameThenMovesAndEnds) {
    Input::FeedMouseMove({50, 50});
    Input::FeedMouseButton(0, true, {50, 50});
    Frame();
    Input::FeedMouseMove({50.5f, 50});
    Frame();  // less than a pixel: held still
    Input::FeedMouseMove({80, 50});
    Frame();
    Input::FeedMouseButton(0, false, {80, 50});
    Frame();
    Frame();  // nothing held, nothing released
    // prevPos starts at (0, 0, 0), so the first held frame is a move.
    EXPECT_EQ(calls, (V{"start 50,50", "move 50,50", "still 50,50", "move 80,50", "end 80,50"}));
    EXPECT_FALSE(reader.moving);
}

TEST_F(InputFixture, AbsentCallbacksAreSkipped) {
    UserInput three([this](Vec2 p) { Note("start", p); }, nullptr, [this](Vec2 p) { Note("end", p); });
    Input::FeedFingerDown(1, {1, 1});
    // Frame() is not used here because it polls the fixture's own reader, which would add its
    // calls to the same list.
    engine.RunFrame(0.02f);
    three.UserControl();
    engine.RunFrame(0.02f);
    three.UserControl();  // held still: no callback
    Input::FeedFingerUp(1, {1, 1});
    engine.RunFrame(0.02f);
    three.UserControl();
    EXPECT_EQ(calls, (V{"start 1,1", "end 1,1"}));
}

}  // namespace
