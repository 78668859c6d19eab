#include "state/LevelPlan.h"

#include <algorithm>

int LevelPlan::FirstRepeated(int layouts, const EndlessConfig& c) { return std::clamp(c.firstLayout, 1, std::max(layouts, 1)); }

int LevelPlan::Layout(int level, int layouts, const EndlessConfig& c) {
    if (layouts <= 0) return level;
    if (level <= layouts) return std::max(level, 1);
    const int first = FirstRepeated(layouts, c);
    const int span = layouts - first + 1;
    // In 64 bits: a level near the top of int must not wrap.
    return first + static_cast<int>((static_cast<long long>(level) - layouts - 1) % span);
}

int LevelPlan::Round(int level, int layouts, const EndlessConfig& c) {
    if (layouts <= 0 || level <= layouts) return 0;
    const int span = layouts - FirstRepeated(layouts, c) + 1;
    return 1 + static_cast<int>((static_cast<long long>(level) - layouts - 1) / span);
}

int LevelPlan::Need(int level, int layoutNeed, int layouts, const EndlessConfig& c) {
    if (Round(level, layouts, c) == 0) return layoutNeed;
    // One more piece a level past the last layout, from minNeed: never below the last layout's need
    // (minNeed is that), rising without a dip whatever layout comes round. Capped so that a level
    // far out still asks a need a stack and a ship can hold.
    const long long past = static_cast<long long>(level) - layouts;
    return static_cast<int>(std::min<long long>(std::max(layoutNeed, c.minNeed) + past, 4 * std::max(c.minNeed, 1)));
}

float LevelPlan::BeastPace(int level, int layouts, const EndlessConfig& c) {
    const int round = Round(level, layouts, c);
    return std::clamp(1.0f + c.beastPaceRise * static_cast<float>(round), 1.0f, std::max(1.0f, c.maxBeastPace));
}
