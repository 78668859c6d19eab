// Which layout a level number plays and what it asks. The levels up to the number of layouts play
// them in order, as the layouts have them. Past the last one the game goes on for good through the
// layouts from EndlessConfig::firstLayout to the last, in turn (never the first, gentle ones again):
// each of those levels asks at least EndlessConfig::minNeed pieces for the ship and one piece more
// than the level before it, and its beasts are quicker each time round.
#pragma once

#include "state/GameData.h"

class LevelPlan {
public:
    // The layout (1 .. layouts) that level `level` (1 or more) plays.
    static int Layout(int level, int layouts, const EndlessConfig& c);
    // 0 for the levels of the layouts' own pass; 1 for the first pass past the last layout, and so on.
    static int Round(int level, int layouts, const EndlessConfig& c);
    // The wood the ship of level `level` asks, from its layout's own need.
    static int Need(int level, int layoutNeed, int layouts, const EndlessConfig& c);
    // How much quicker the level's beasts walk and run than the layout has them (1: as they are).
    static float BeastPace(int level, int layouts, const EndlessConfig& c);

private:
    // The layouts a pass past the last one plays, and the first of them.
    static int FirstRepeated(int layouts, const EndlessConfig& c);
};
