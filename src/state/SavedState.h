// The saved values the game reads, checked each time the preference file is loaded (at start-up, and
// when a load that could not read the file goes through later): a value outside its range falls back
// to its default, with one log line naming the key; the rest of the file is kept.
//
//   "Level"              1 .. G::MAX_LEVEL   (default 1)
//   "Audio", "Haptics"   0 or 1              (default 1)
//   "data_center"        amounts 0 .. 2^31 - 1 (DataCenter::LoadItems; default: none held)
//
// Copies of the game that share the file agree on each key when they save (PrefStore's merge):
// "Level" the highest; "data_center" the money the file holds plus what this copy earned minus
// what it spent since its last read or write (never below 0), an item owned by either side owned;
// "Hints" every hint either saw; "first_login_time" the earliest, "login_time" the latest; the
// switches and what he wears: the copy that changed one last.
#pragma once

#include "platform/prefs/PrefStore.h"

class SavedState {
public:
    static void Check(platform::PrefStore& store);
    // The rules above, by key (the game's store has them from the start).
    static platform::PrefStore::MergeRules MergeRules();
};
