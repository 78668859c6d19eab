// Frame timing as the game reads it. The frame loop writes these values; inside a physics step
// delta() is the fixed physics interval.
//
// The time scale slows or stops the game's clock: at 0 (a paused game) no physics step runs, delta()
// is 0, game time stands and every tween, routine, delayed call and animation waits, unless it asked
// for real time (the widgets of a screen shown over a held game). Input, the run's length and
// scripted touches go by real time.
#pragma once

#include <cstdint>

namespace platform {

// The clock a wait or a delayed call counts on: game time, which the time scale slows and stops,
// or real time, for what runs on over a held game.
enum class Clock { Game, Real };

// Written by the frame loop (and by tests that drive it by hand).
struct TimeState {
    float delta = 0;
    float unscaledDelta = 0;
    float fixedDelta = 0.02f;
    float frameDelta = 0;  // delta of the frame, kept while a physics step overrides delta
    double time = 0;      // game time: the sum of scaled frame deltas
    double realTime = 0;  // the sum of unscaled frame deltas
    float timeScale = 1;
    int64_t frame = 0;
    bool inPhysics = false;
};

class Time {
public:
    // Seconds since the previous frame, or the fixed interval inside a physics step.
    static float delta() { return s_.delta; }
    // Same as delta() with the time scale not applied.
    static float unscaledDelta() { return s_.unscaledDelta; }
    // The fixed physics interval: 0.02 s.
    static float fixedDelta() { return s_.fixedDelta; }
    // Seconds of game time at the start of the current frame.
    static double time() { return s_.time; }
    // Seconds of real time at the start of the current frame, whatever the time scale.
    static double realTime() { return s_.realTime; }
    static double Now(Clock clock) { return clock == Clock::Real ? s_.realTime : s_.time; }
    // How fast game time runs against real time: 1 normally, 0 while the game is held. Takes effect
    // from the next frame.
    static float timeScale() { return s_.timeScale; }
    static void SetTimeScale(float scale) { s_.timeScale = scale > 0 ? scale : 0; }
    // Frames started since the program began (the first frame is 1).
    static int64_t frameCount() { return s_.frame; }
    static bool inPhysicsStep() { return s_.inPhysics; }

    using State = TimeState;
    static State& state() { return s_; }

private:
    static inline TimeState s_{};
};

}  // namespace platform
