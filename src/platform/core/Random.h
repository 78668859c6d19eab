// Seedable random numbers in the three forms the game uses. One generator (Global) serves the
// running game so that a headless run with the same seed and input plays out the same way.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace platform {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    // Whole number uniform in [min, max); min when max <= min.
    int Range(int min, int max);
    // Fraction uniform in [min, max], both ends included.
    float Range(float min, float max);
    // Fraction uniform in [0, 1], both ends included.
    float Value();
    // Point uniform inside the unit disc.
    Vec2 InsideUnitCircle();

    uint32_t NextU32();

    // The game's generator; the app seeds it from --seed.
    static Random& Global();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace platform
