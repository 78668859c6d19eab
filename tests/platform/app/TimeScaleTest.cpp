/*
 * Checks that a time scale of 0 holds whatever runs on game time while real time goes on, and that
 * a new engine does not inherit an old scale. A small scene is built with pairs that differ only
 * in their clock: two waits, two delayed calls and two animations, next to a tween and a falling
 * body. The frames are stepped by hand with a fixed length, so the elapsed time is known in
 * advance. The scale and both clocks belong to Time rather than to an engine object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Behaviour.h"
#include "platform/tween/TweenRunner.h"

using namespace platform;

namespace {

// Counts its steps and runs the routines and delayed calls a test gives it.
class Ticker : public Behaviour {
public:
    int physicsSteps = 0;
    float frameDeltas = 0;
    std::vector<std::string> log;
    void PhysicsStep() override { ++physicsSteps; }
    void FrameStep() override { frameDeltas += Time::delta(); }
    // The name is taken by value because the coroutine outlives the call: a reference to the
    // caller's temporary string would dangle once the wait resumes.
    Routine Wait(float seconds, Clock clock, std::string name) {
        co_await (clock == Clock::Real ? RealSeconds(seconds) : Seconds(seconds));
        log.push_back(name);
    }
};

const char* kSpin = R"({"entry": "Spin", "clips": {"Spin": {"length": 1, "loop": true,
    "tracks": [{"part": "", "rotation": [[0, [0, 0, 0]], [1, [0, 360, 0]]]}]}},
    "states": {"Spin": "Spin"}})";

// The flag picks the clock the animation follows: false for game time, true for real time.
Animator* Spinner(const char* name, bool unscaled) {
    auto* a = NewObject(name)->AddComponent<Animator>();
    std::string error;
    a->controller = AnimatorController::Parse(kSpin, "spin", error);
    EXPECT_TRUE(a->controller) << error;
    a->unscaledTime = unscaled;
    return a;
}

// At time scale 0 the game's clock stands: no physics step, no frame delta, no tween, no game-time
// wait or delayed call, no game-time animation. Real-time waits, calls and animations run on, and so
// does the run's real clock. Scale 1 takes everything up where it stopped.
TEST(TimeScale, ZeroHoldsTheGameAndRealTimeRunsOn) {
    Engine engine;
    SceneObject* o = NewObject("Ticker");
    auto* t = o->AddComponent<Ticker>();
    SceneObject* body = NewObject("Body");
    body->SetPosition({0, 10, 0});
    body->AddComponent<SphereCollider>();
    body->AddComponent<Rigidbody>();
    SceneObject* mover = NewObject("Mover");
    Animator* gameSpin = Spinner("GameSpin", false);
    Animator* realSpin = Spinner("RealSpin", true);
    // One frame at normal speed first, so the baselines below come from a scene that is already
    // running.
    engine.RunFrame(0.02f);

    tween::Move(mover, {1, 0, 0}, 1);
    t->StartRoutine(t->Wait(0.5f, Clock::Game, "game wait"));
    t->StartRoutine(t->Wait(0.5f, Clock::Real, "real wait"));
    bool gameCall = false, realCall = false;
    t->Invoke("game call", [&] { gameCall = true; }, 0.5f);
    t->Invoke("real call", [&] { realCall = true; }, 0.5f, Clock::Real);

    // Set before another frame runs, so the tween, the waits and the calls have made no progress
    // when the hold begins.
    Time::SetTimeScale(0);
    const int steps = t->physicsSteps;
    const double gameTime = Time::time(), realTime = Time::realTime();
    const Vec3 bodyAt = body->position();
    const Quat gameAngle = gameSpin->object().localRotation(), realAngle = realSpin->object().localRotation();
    // The frame above already added its 0.02 s, so the sum starts again from zero.
    t->frameDeltas = 0;
    engine.RunFrames(50, 0.02f);  // a real second
    EXPECT_EQ(t->physicsSteps, steps);
    EXPECT_EQ(t->frameDeltas, 0);
    EXPECT_EQ(Time::time(), gameTime);
    // The tolerance covers 0.02f not being exactly a fiftieth of a second, an error that adds up
    // over 50 frames.
    EXPECT_NEAR(Time::realTime() - realTime, 1.0, 1e-6);
    EXPECT_EQ(body->position(), bodyAt) << "the body fell while the game was held";
    EXPECT_EQ(mover->position(), Vec3(0));
    EXPECT_EQ(gameSpin->object().localRotation(), gameAngle);
    EXPECT_NE(realSpin->object().localRotation(), realAngle);
    EXPECT_EQ(t->log, std::vector<std::string>{"real wait"});
    EXPECT_FALSE(gameCall);
    EXPECT_TRUE(realCall);

    Time::SetTimeScale(1);
    // 25 frames of 0.02 s make the 0.5 s that the game-time wait and call still have to run in
    // full.
    engine.RunFrames(25, 0.02f);
    EXPECT_EQ(t->log, (std::vector<std::string>{"real wait", "game wait"}));
    EXPECT_TRUE(gameCall);
    EXPECT_GT(t->physicsSteps, steps);
    EXPECT_LT(body->position().y, bodyAt.y);
    // A quadratic ease-out has 1 - 0.5 * 0.5 = 0.75 of the way behind it at half time; a linear
    // move would be at 0.5, well outside the tolerance.
    EXPECT_NEAR(mover->position().x, 1 - 0.5f * 0.5f, 0.05f);  // half way on the default ease-out
}

TEST(TimeScale, ANewEngineStartsAtFullSpeed) {
    {
        Engine engine;
        Time::SetTimeScale(0);
    }
    Engine engine;
    EXPECT_EQ(Time::timeScale(), 1);
    engine.RunFrame(0.02f);
    // Shows that the scale is applied to the frame and not merely reported as 1.
    EXPECT_FLOAT_EQ(Time::delta(), 0.02f);
}

}  // namespace
