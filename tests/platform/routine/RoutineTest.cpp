/*
 * Runs coroutine routines through whole engine frames and checks in which frame each kind of wait
 * resumes. A routine runs inside StartRoutine up to its first wait; after that the engine resumes
 * it as frames are run. The routines on the host write Time::frameCount() into a log, so comparing
 * the log checks both the order and the frame. Frames count from zero in a new Engine, which is
 * why tests with several cases build one per case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/routine/Routine.h"

using namespace platform;

namespace {

class Host : public Behaviour {
public:
    std::vector<std::string> log;

    // The frame is noted before each wait and once more at the end. Started before any frame with
    // n = 2, it logs f0, f1 and done2.
    Routine WaitFrames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("f" + std::to_string(Time::frameCount()));
            co_await NextFrame();
        }
        log.push_back("done" + std::to_string(Time::frameCount()));
    }
    Routine WaitSecondsThenMark(float s) {
        co_await Seconds(s);
        log.push_back("at" + std::to_string(Time::frameCount()));
    }
    Routine Child() {
        log.push_back("child-start");
        co_await Seconds(0.1f);
        log.push_back("child-end");
    }
    Routine Parent() {
        log.push_back("parent-start");
        co_await Child();
        log.push_back("parent-after-child");
    }
    // The mark follows the wait, so a start before frame 1 gives eof1 and eof2, with nothing for
    // the frame it began in.
    Routine EndOfFrameMarks() {
        for (int i = 0; i < 2; ++i) {
            co_await EndOfFrame();
            log.push_back("eof" + std::to_string(Time::frameCount()));
        }
    }
    // Needs to run as the owner's own routine: the deactivation ends it at its second wait, so
    // "never" in the log would mean that it was resumed after that.
    Routine DeactivateSelf() {
        co_await NextFrame();
        object().SetActive(false);
        log.push_back("after-deactivate");  // code up to the next wait still runs
        co_await NextFrame();
        log.push_back("never");
    }
    // The co_return is what makes this a coroutine, as there is no wait in the body.
    Routine Instant() {
        log.push_back("instant");
        co_return;
    }
    int calls = 0;
    void Ping() { ++calls; }
};

struct RoutineFixture : ::testing::Test {
    // Must stay above host: members are initialised in order, and NewObject needs the engine's
    // world to put the object in.
    Engine engine;
    Host* host = NewObject("host")->AddComponent<Host>();
};

TEST_F(RoutineFixture, WaitOneFrameResumesInEachFollowingFrame) {
    host->StartRoutine(host->WaitFrames(2));
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0"}));  // runs at once up to its first wait
    // One frame more than the routine needs, to show that nothing is logged after its end.
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0", "f1", "done2"}));
}

// Starts one routine from inside a step of a frame (the physics step or the frame step, both
// before the routines' turn in that frame) and notes the frames it starts and resumes in.
class StepStarter : public Behaviour {
public:
    enum class Step { Physics, Frame };
    Step step = Step::Frame;
    bool seconds = false;  // waits Seconds(0) instead of the next frame
    std::vector<int64_t> frames;

    void PhysicsStep() override {
        if (step == Step::Physics) StartOnce();
    }
    void FrameStep() override {
        if (step == Step::Frame) StartOnce();
    }

private:
    void StartOnce() {
        if (started_) return;
        // Set before the start because the steps come again in later frames; without the guard
        // each of them would start another routine and add to frames.
        started_ = true;
        StartRoutine(Wait());
    }
    // Leaves two entries, the frame it started in and the frame it resumed in.
    Routine Wait() {
        frames.push_back(Time::frameCount());
        if (seconds)
            co_await Seconds(0);
        else
            co_await NextFrame();
        frames.push_back(Time::frameCount());
    }
    bool started_ = false;
};

// Camera moves and coin flights begin with such a wait: resumed in the frame that started it, they
// would run a frame early.
TEST(RoutineInAStep, ResumesOnlyInTheNextFrame) {
    struct Case {
        const char* what;
        StepStarter::Step step;
        bool seconds;
    } cases[] = {{"the frame step, the next frame", StepStarter::Step::Frame, false},
                 {"the frame step, no seconds", StepStarter::Step::Frame, true},
                 {"a physics step, the next frame", StepStarter::Step::Physics, false},
                 {"a physics step, no seconds", StepStarter::Step::Physics, true}};
    for (const Case& c : cases) {
        Engine e;
        // The starter is made after two frames, so it starts in frame 3 and has to resume in frame
        // 4. At 0.02 s a frame holds one physics step, so this is true of the physics cases too.
        e.RunFrames(2, 0.02f);
        auto* s = NewObject("starter")->AddComponent<StepStarter>();
        s->step = c.step;
        s->seconds = c.seconds;
        e.RunFrame(0.02f);
        ASSERT_FALSE(s->frames.empty()) << c.what << ": it starts in its first frame";
        EXPECT_EQ(s->frames.size(), 1u) << c.what << ": it resumed in the frame that started it";
        // Two frames, not one, so that a second resume would show as a third entry.
        e.RunFrames(2, 0.02f);
        ASSERT_EQ(s->frames.size(), 2u) << c.what;
        EXPECT_EQ(s->frames[1], s->frames[0] + 1) << c.what;
    }
}

TEST_F(RoutineFixture, WaitSecondsCountsFramesAtAFixedFrameTime) {
    struct Case {
        float wait, dt;
        int frame;
    } cases[] = {{0.3f, 0.02f, 15}, {0.3f, 0.1f, 3}, {1.0f, 1.0f / 60, 60}, {0.25f, 0.1f, 3}, {0.0f, 0.02f, 1}};
    for (auto& c : cases) {
        Engine e;
        Host* h = NewObject("h")->AddComponent<Host>();
        h->StartRoutine(h->WaitSecondsThenMark(c.wait));
        // Well past the longest case, 60 frames, so a late resume fails on its frame number and
        // not on an empty log.
        e.RunFrames(100, c.dt);
        ASSERT_EQ(h->log.size(), 1u);
        EXPECT_EQ(h->log[0], "at" + std::to_string(c.frame)) << c.wait << " s at " << c.dt;
    }
}

TEST_F(RoutineFixture, AwaitingAnotherRoutineResumesWhenItEnds) {
    host->StartRoutine(host->Parent());
    // The child starts within the same StartRoutine call, since awaiting it runs it up to its own
    // first wait.
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent-start", "child-start"}));
    engine.RunFrames(10, 0.02f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-after-child"}));
    // With no wait in it the routine is over before StartRoutine returns, so the handle already
    // reads as not running.
    RoutineHandle h = host->StartRoutine(host->Instant());
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineFixture, EndOfFrameWaitsResumeOncePerFrame) {
    host->StartRoutine(host->EndOfFrameMarks());
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"eof1", "eof2"}));
}

TEST_F(RoutineFixture, StopOneAndStopAll) {
    RoutineHandle a = host->StartRoutine(host->WaitFrames(5));
    host->StartRoutine(host->WaitSecondsThenMark(0.05f));
    EXPECT_TRUE(a.running());
    host->StopRoutine(a);
    EXPECT_FALSE(a.running());
    // Without this the 0.05 s wait would end in frame 3 and add a mark to the log.
    host->StopAllRoutines();
    engine.RunFrames(10, 0.02f);
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0"}));
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineFixture, DeactivationInsideARoutineEndsIt) {
    host->StartRoutine(host->DeactivateSelf());
    // Started second, so DeactivateSelf has the earlier turn in frame 1 and f1 is never logged.
    host->StartRoutine(host->WaitFrames(10));
    engine.RunFrames(5, 0.02f);
    // The deactivation in frame 1 ends the other routine before its turn in that frame.
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0", "after-deactivate"}));
    EXPECT_EQ(engine.routines().Count(host), 0u);
    // An inactive owner cannot start new routines.
    EXPECT_FALSE(host->StartRoutine(host->WaitFrames(1)));
}

TEST_F(RoutineFixture, DestroyEndsRoutinesAndDropsDelayedCalls) {
    host->StartRoutine(host->WaitFrames(10));
    host->Invoke("Ping", &Host::Ping, 0.1f);
    Destroy(&host->object());
    // The host dies at the end of the first of these frames, so what follows may ask the engine
    // only and must not read host. The 0.4 s also pass the 0.1 s at which Ping was due.
    engine.RunFrames(20, 0.02f);
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineFixture, DelayedCallRunsOnceAfterItsTimeAndCanBeCancelled) {
    host->Invoke("Ping", &Host::Ping, 0.1f);
    // Both names call the same method, so if the cancelled one still ran, calls would be 2.
    host->Invoke("Ping2", &Host::Ping, 0.1f);
    host->CancelInvoke("Ping2");
    // Four frames make 0.08 s, short of the 0.1 s delay; the fifth reaches it.
    engine.RunFrames(4, 0.02f);
    EXPECT_EQ(host->calls, 0);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    engine.RunFrame(0.02f);
    EXPECT_EQ(host->calls, 1);
    engine.RunFrames(10, 0.02f);
    EXPECT_EQ(host->calls, 1);
    EXPECT_FALSE(host->IsInvoking("Ping"));
}

}  // namespace
