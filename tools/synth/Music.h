// The game's music: a light tune that loops without a seam.
#pragma once

#include "Dsp.h"

namespace synth {

// Eight bars at 120 beats a minute (16 s): a whistled melody over plucked chords, a round bass, a
// soft kick and a shaker. The last sample leads into the first: notes still ringing at the end of
// the loop ring on at its start.
Buffer Music();

}  // namespace synth
