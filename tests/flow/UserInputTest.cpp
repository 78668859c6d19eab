/*
 * Checks how UserInput turns touch and mouse state into its start, move, still and end callbacks.
 * The callbacks append text to one shared list, so a test compares the whole sequence in one go.
 * Input has to be fed before Frame, which lets the engine take it up and then polls the reader
 * once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/UserInput.h"
#include "platform/app/Engine.h"
#include "platform/input/Input.h"

using namespace platform;

namespace {

struct InputFixture : ::testing::Test {
    Engine engine;
    std::vector<std::string> calls;
    // Declared after the list its callbacks write to, so the list exists first.
    UserInput reader{[this](Vec2 p) { Note("start", p); }, [this](Vec2 p) { Note("move", p); },
                     [this](Vec2 p) { Note("still", p); }, [this](Vec2 p) { Note("end", p); }};
    void Note(const char* what, Vec2 p) {
        // The cast cuts fractions off, so 50.5 is noted as 50.
        calls.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    }
    // One frame: feed, snapshot, poll.
    void Frame() {
        engine.RunFrame(0.02f);
        reader.UserControl();
    }
    // The query is global to Input; left in place it would drop touches in later tests.
    void TearDown() override { Input::SetOverWidgetQuery(nullptr); }
};

using V = std::vector<std::string>;

TEST_F(InputFixture, TouchPhasesSelectTheCallbacksAndOnlyTheFirstFingerCounts) {
    Input::FeedFingerDown(1, {100, 100});
    Frame();
    Input::FeedFingerDown(2, {500, 500});  // a second finger is ignored
    Frame();
    Input::FeedFingerMove(2, {600, 600});
    // Both fingers move in the same frame, yet one move is expected, that of finger 1.
    Input::FeedFingerMove(1, {110, 100});
    Frame();
    Input::FeedFingerUp(1, {110, 100});
    Frame();
    Input::FeedFingerCancel(2);
    Frame();  // finger 2 is first now, and cancelled: nothing
    EXPECT_EQ(calls, (V{"start 100,100", "still 100,100", "move 110,100", "end 110,100"}));
}

TEST_F(InputFixture, TouchesOverAWidgetAreDroppedIncludingTheirRelease) {
    Input::SetOverWidgetQuery([](Vec2 p) { return p.y > 1000; });
    Input::FeedFingerDown(1, {10, 10});
    Frame();
    Input::FeedFingerMove(1, {10, 1500});
    Frame();
    Input::FeedFingerUp(1, {10, 1500});
    Frame();
    EXPECT_EQ(calls, (V{"start 10,10"}));  // no release reaches the joystick
}

TEST_F(InputFixture, MousePathReportsStartAndStillInTheSameFrameThenMovesAndEnds) {
    Input::FeedMouseMove({50, 50});
    Input::FeedMouseButton(0, true, {50, 50});
    Frame();
    // This frame gives the "still 50,50" entry; the position noted is 50.5 cut to 50.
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

TEST_F(InputFixture, MouseReleaseOverAWidgetKeepsTheOldPressGoing) {
    Input::SetOverWidgetQuery([](Vec2 p) { return p.x > 1000; });
    Input::FeedMouseButton(0, true, {10, 10});
    Frame();
    Input::FeedMouseMove({1200, 10});
    Frame();
    Input::FeedMouseButton(0, false, {1200, 10});
    Frame();
    EXPECT_TRUE(reader.moving);  // the release over the widget was not reported
    // The reader still believes the first press is held, so a new press at 20,20 arrives as a
    // move.
    Input::FeedMouseButton(0, true, {20, 20});
    Frame();
    EXPECT_EQ(calls, (V{"start 10,10", "move 10,10", "move 20,20"}));  // no second start
}

TEST_F(InputFixture, AbsentCallbacksAreSkipped) {
    // In this three-argument form the end callback comes third, whereas the fixture passes it
    // fourth.
    UserInput three([this](Vec2 p) { Note("start", p); }, nullptr, [this](Vec2 p) { Note("end", p); });
    Input::FeedFingerDown(1, {1, 1});
    engine.RunFrame(0.02f);
    // Polled directly, because Frame would poll the fixture's reader, which writes to the same
    // list.
    three.UserControl();
    engine.RunFrame(0.02f);
    three.UserControl();  // held still: no callback
    Input::FeedFingerUp(1, {1, 1});
    engine.RunFrame(0.02f);
    three.UserControl();
    EXPECT_EQ(calls, (V{"start 1,1", "end 1,1"}));
}

}  // namespace
