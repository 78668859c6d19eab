// The saved values the game reads, checked each time the preference file is loaded (at start-up, and
// when a load that could not read the file goes through later): a value outside its range falls back
// to its default, with one log line naming the key; the rest of the file is kept.
//
//   "Level"              1 .. G::MAX_LEVEL   (default 1)
//   "Audio", "Haptics"   0 or 1              (default 1)
//   "data_center"        amounts 0 .. 2^31 - 1 (DataCenter::LoadItems; default: none held)
#pragma once

namespace platform {
class PrefStore;
}

class SavedState {
public:
    static void Check(platform::PrefStore& store);
};
