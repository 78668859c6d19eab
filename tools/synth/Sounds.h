// The game's sound effects, each made from scratch by a recipe of the synthesiser.
#pragma once

#include <string>
#include <vector>

#include "Dsp.h"

namespace synth {

struct Sound {
    const char* name;         // file name without ".wav", as the game's resources name it
    const char* description;
    Buffer (*make)();
};

// Every sound of the game, in a fixed order.
const std::vector<Sound>& GameSounds();

// Peak level every sound is brought to, in dB below full scale.
inline constexpr double kPeakDbfs = -3.0;

}  // namespace synth
