// The game's sounds, each made from scratch by a recipe of the synthesiser: the effects and the
// music.
#pragma once

#include <string>
#include <vector>

#include "Dsp.h"

namespace synth {

struct Sound {
    const char* name;         // file name without ".wav", as the game's resources name it
    const char* description;
    Buffer (*make)();
    bool loop = false;  // music: its end runs into its start, with no fade at either
};

// Every sound of the game, in a fixed order.
const std::vector<Sound>& GameSounds();

// Peak level every sound is brought to, in dB below full scale.
inline constexpr double kPeakDbfs = -3.0;

}  // namespace synth
