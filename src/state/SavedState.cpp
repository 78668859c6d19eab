#include "state/SavedState.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "state/DataCenter.h"
#include "state/G.h"

using namespace platform;

namespace {

void CheckInt(PrefStore& store, const std::string& key, int lo, int hi, int defaultValue) {
    if (!store.HasKey(key)) return;
    std::optional<int> v = store.FindInt(key);
    if (v && *v >= lo && *v <= hi) return;
    if (v)
        log::Warn("saved '", key, "' is ", *v, ", outside ", lo, " to ", hi, "; using the default ", defaultValue);
    else
        log::Warn("saved '", key, "' is not a whole number; using the default ", defaultValue);
    store.DeleteKey(key);
}

// Checks what the game's store has just read and brings the items in memory in line with it.
const bool kChecked = [] {
    Prefs::SetLoadedHook([](PrefStore& store) {
        SavedState::Check(store);
        if (&store == &Prefs::Store()) G::dc().LoadItems();
    });
    return true;
}();

}  // namespace

void SavedState::Check(PrefStore& store) {
    CheckInt(store, G::LEVEL, 1, G::MAX_LEVEL, 1);
    CheckInt(store, G::AUDIO, 0, 1, 1);
    CheckInt(store, G::HAPTICS, 0, 1, 1);
}
