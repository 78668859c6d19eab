// Frame timing as the game reads it. The frame loop writes these values; inside a physics step
// delta() is the fixed physics interval.
#pragma once

#include <cstdint>

namespace platform {

// Written by the frame loop (and by tests that drive it by hand).
struct TimeState {
    float delta = 0;
    float unscaledDelta = 0;
    float fixedDelta = 0.02f;
    float frameDelta = 0;  // delta of the frame, kept while a physics step overrides delta
    double time = 0;
    int64_t frame = 0;
    bool inPhysics = false;
};

class Time {
public:
    // Seconds since the previous frame, or the fixed interval inside a physics step.
    static float delta() { return s_.delta; }
    // Same as delta() with the time scale not applied (the game never changes the scale).
    static float unscaledDelta() { return s_.unscaledDelta; }
    // The fixed physics interval: 0.02 s.
    static float fixedDelta() { return s_.fixedDelta; }
    // Seconds of game time at the start of the current frame.
    static double time() { return s_.time; }
    // Frames started since the program began (the first frame is 1).
    static int64_t frameCount() { return s_.frame; }
    static bool inPhysicsStep() { return s_.inPhysics; }

    using State = TimeState;
    static State& state() { return s_; }

private:
    static inline TimeState s_{};
};

}  // namespace platform
