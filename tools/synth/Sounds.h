// The game's sounds, each made from scratch by a recipe of the synthesiser: the effects and the
// music.
#pragma once

#include <string>
#include <vector>

#include "Dsp.h"

namespace synth {

// Peak level a recipe brings its sound to, in dB below full scale.
inline constexpr double kPeakDbfs = -3.0;

struct Sound {
    const char* name;         // file name without ".wav", as the game's resources name it
    const char* description;
    Buffer (*make)();
    bool loop = false;  // music: its end runs into its start, with no fade at either
    // The sound's place in the game's mix: the level of its largest sample, dB below full scale.
    // The effects the player must hear over the music (the chop above all) sit at the top; the pick,
    // heard with every piece, and the music sit under them.
    double peakDbfs = kPeakDbfs;
};

// Every sound of the game, in a fixed order.
const std::vector<Sound>& GameSounds();

}  // namespace synth
