/*
 * Drives touch and mouse input the way a running game does: events go in through a replayed text
 * script, direct Feed calls or SDL events, and the tests run engine frames before they read the
 * touches and buttons back. Steps that belong to one finger or button are spread over frames, so a
 * press and its release are both seen. Input and InputScript are used through static calls, so a
 * test that installs a script, the finger mode or a widget query takes it out again before it
 * ends.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

#include <SDL.h>

using namespace platform;

namespace {

// One frame's reading of the touch at index 0. With a count of 0 the other two members hold only
// the fillers Canceled and -1, so check the count before trusting them.
struct Seen {
    int count;
    TouchPhase phase;
    Vec2 pos;
};

// Runs `frames` frames of 0.1 s with the script installed and records finger 0 each frame.
std::vector<Seen> Replay(const std::string& text, int frames) {
    InputScript script;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one. After a failed parse the replay therefore still runs.
    EXPECT_TRUE(InputScript::Parse(text, "test", script, error)) << error;
    Engine engine;
    InputScript::Install(std::move(script));
    std::vector<Seen> out;
    for (int i = 0; i < frames; ++i) {
        engine.RunFrame(0.1f);
        Seen s{Input::touchCount(), TouchPhase::Canceled, Vec2(-1)};
        if (s.count > 0) {
            Touch t = Input::GetTouch(0);
            s.phase = t.phase;
            s.pos = t.position;
        }
        out.push_back(s);
    }
    // The installed script is not tied to the local engine, so it has to be taken out before
    // returning or it could reach into the next test.
    InputScript::Uninstall();
    return out;
}

TEST(InputScriptReplay, AFingerGoesThroughItsPhasesFrameByFrame) {
    // Frames at 0.1, 0.2, ... s: the press lands on the frame at 0.2, the move at 0.5.
    auto seen = Replay(
        "# a drag\n"
        "0.15 press 100 200\n"
        "0.45 move 150 260   # upward\n"
        "0.7 release 150 260\n",
        9);
    ASSERT_EQ(seen.size(), 9u);
    // Index i is the frame at (i + 1) * 0.1 s, so seen[0] is the frame at 0.1, before the press at
    // 0.15 is due.
    EXPECT_EQ(seen[0].count, 0);
    EXPECT_EQ(seen[1].phase, TouchPhase::Began);
    EXPECT_EQ(seen[1].pos, Vec2(100, 200));
    EXPECT_EQ(seen[2].phase, TouchPhase::Stationary);
    EXPECT_EQ(seen[3].phase, TouchPhase::Stationary);
    EXPECT_EQ(seen[4].phase, TouchPhase::Moved);
    EXPECT_EQ(seen[4].pos, Vec2(150, 260));
    EXPECT_EQ(seen[5].phase, TouchPhase::Stationary);
    // The release is due at 0.7, the time of this very frame, and is delivered in it. The finger
    // stays listed as Ended for this one frame and is gone in the next.
    EXPECT_EQ(seen[6].phase, TouchPhase::Ended);
    EXPECT_EQ(seen[7].count, 0);
}

TEST(InputScriptReplay, ATapInOneFrameStillShowsThePressAndTheRelease) {
    // The release is due together with the press but waits for the frame at 0.2. The press of 0.12
    // would be due there too, yet that frame is taken, so it moves on to the one at 0.3.
    auto seen = Replay("0.1 press 540 960\n0.1 release 540 960\n0.12 press 10 10\n", 4);
    EXPECT_EQ(seen[0].phase, TouchPhase::Began);
    EXPECT_EQ(seen[1].phase, TouchPhase::Ended);
    EXPECT_EQ(seen[2].phase, TouchPhase::Began);  // the second press waits for a frame of its own
    EXPECT_EQ(seen[2].pos, Vec2(10, 10));
}

TEST(InputScriptReplay, FingersAreNumberedAndACancelEndsOne) {
    InputScript script;
    std::string error;
    // The optional last number of a step is the finger, 0 when left out. The cancel thus ends
    // finger 0, and its own 0 0 is not taken as a position.
    ASSERT_TRUE(InputScript::Parse("0.1 press 10 10\n0.2 press 50 50 1\n0.3 move 60 60 1\n0.3 cancel 0 0\n",
                                   "test", script, error))
        << error;
    Engine engine;
    InputScript::Install(std::move(script));
    engine.RunFrame(0.1f);
    engine.RunFrame(0.1f);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // Both steps at 0.3 arrive in this one frame, because they belong to different fingers; only
    // steps of the same finger wait for each other.
    engine.RunFrame(0.1f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(10, 10));  // where the finger was taken away
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(60, 60));
    // The cancelled finger has left the list, so finger 1 moves from index 1 to index 0. Follow a
    // finger by fingerId, not by index.
    engine.RunFrame(0.1f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    InputScript::Uninstall();
}

TEST(InputScriptParse, BadLinesAreNamed) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"1 press 10\n", "test:1: expected"},
        {"\n# c\nabc press 1 2\n", "test:3: 'abc' is not a time"},
        {"1 tap 1 2\n", "test:1: unknown step 'tap'"},
        {"2 press 1 2\n1 release 1 2\n", "test:2: time 1 goes back"},
        {"1 move x 2\n", "test:1: 'x 2' is not a screen point"},
        {"1 move 5e40 600\n", "test:1: '5e40 600' is not a screen point"},
        {"-1 press 1 2\n", "test:1: '-1' is not a time"},
        {"1 press 1 2 thumb\n", "test:1: 'thumb' is not a finger"},
        {"1 press 1 2 1.5\n", "test:1: '1.5' is not a finger"},
        {"1 press 1 2 3 4\n", "test:1: expected"},
    };
    for (auto& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "test", s, error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    InputScript s;
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/input.txt", s, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    // A folder is no script, not an empty one.
    EXPECT_FALSE(InputScript::Load(AXE_TEST_DIR, s, error));
    EXPECT_NE(error.find("is a folder, not a file"), std::string::npos) << error;
}

TEST(MouseInput, PressAndReleaseAreSeenInFramesOfTheirOwn) {
    Engine engine;
    // Both events are fed before any frame runs, so the release has to be held back for the second
    // frame.
    Input::FeedMouseButton(0, true, {5, 6});
    Input::FeedMouseButton(0, false, {5, 6});
    engine.RunFrame(0.02f);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    engine.RunFrame(0.02f);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    engine.RunFrame(0.02f);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(5, 6));
}

// While a session is recorded the window's mouse is a finger: the left button presses it, motion with
// the button held moves it, other buttons and motion without a press do nothing, the mouse stays up.
TEST(MouseInput, AsAFingerTheLeftButtonTouchesTheGlass) {
    Engine engine;
    Input::SetMouseAsFinger(true);
    // The motion and button parts of an SDL_Event share storage, so only the part that matches the
    // type may be filled in.
    auto event = [](Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
        }
        Input::HandleSdlEvent(e, 100, 200, 100, 200);
    };
    event(SDL_MOUSEMOTION, 10, 20);
    event(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT);
    engine.RunFrame(0.02f);
    EXPECT_EQ(Input::touchCount(), 0);
    event(SDL_MOUSEBUTTONDOWN, 10, 20);
    engine.RunFrame(0.02f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFinger);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // SDL counts y down from the top, touches count it up from the bottom: 20 in a height of 200
    // becomes 180.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(10, 180));
    event(SDL_MOUSEMOTION, 30, 20);
    engine.RunFrame(0.02f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(30, 180));
    event(SDL_MOUSEBUTTONUP, 30, 20);
    engine.RunFrame(0.02f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The release went to the finger alone: the mouse button shows neither as held nor as just
    // released.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    Input::SetMouseAsFinger(false);
    event(SDL_MOUSEBUTTONDOWN, 30, 20);
    engine.RunFrame(0.02f);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST(TouchInput, SecondFingerIsListedAfterTheFirst) {
    Engine engine;
    Input::FeedFingerDown(3, {1, 1});
    engine.RunFrame(0.02f);
    Input::FeedFingerDown(7, {2, 2});
    Input::FeedFingerMove(3, {4, 1});
    engine.RunFrame(0.02f);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The finger went from (1, 1) to (4, 1) since the last frame, hence (3, 0).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(3, 0));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Input::FeedFingerCancel(3);
    engine.RunFrame(0.02f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    engine.RunFrame(0.02f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
}

TEST(OverWidget, AnsweredByWhoeverRegisters) {
    EXPECT_FALSE(Input::IsPointerOverWidget({1, 1}));
    Input::SetOverWidgetQuery([](Vec2 p) { return p.x < 10; });
    EXPECT_TRUE(Input::IsPointerOverWidget({1, 1}));
    EXPECT_FALSE(Input::IsPointerOverWidget({20, 1}));
    // Passing null removes the query, which would otherwise go on answering after this test.
    Input::SetOverWidgetQuery(nullptr);
}

}  // namespace
