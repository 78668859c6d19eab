// The browser keeps the preference file in the page's IndexedDB (StoreSyncWeb.js). Before the
// game starts the kept text is put in the data folder as prefs.json, which the store reads as on
// the desktop; from then on every flush is a sync with IndexedDB instead of a write of the file:
// one read-write transaction reads the kept text, the store merges it in (the same merge as two
// copies on a desktop), and the merged text is written back in that transaction. Other tabs of
// the page hear of each save and merge it in too. Storage that is missing or refuses shows the
// player one line; the game plays on from memory and tries again at every flush.
#include <emscripten/emscripten.h>

#include <string>

#include "platform/engine/Program.h"
#include "platform/prefs/PrefStore.h"

namespace platform {
namespace {

// Starts a sync (or asks for one more after the one on its way); 0 when the page's storage is
// known not to work now.
EM_JS(int, axe_store_sync, (), {
    return typeof Module.axeStoreSync === 'function' ? Module.axeStoreSync() : 0;
});

class StoreSyncModule : public AppModule {
public:
    bool Start(Engine&, const AppOptions&) override {
        Prefs::SetSyncHook([](PrefStore&) { return axe_store_sync() != 0; });
        return true;
    }
};

}  // namespace
}  // namespace platform

// The kept text (empty: nothing kept yet) is merged into the store: 1, or 0 when it is not a
// preference file (nothing merged; the page keeps it aside and merges an empty one).
extern "C" EMSCRIPTEN_KEEPALIVE int axe_store_merge(const char* text) {
    const std::string t = text ? text : "";
    return platform::Prefs::Store().MergeText(t.empty() ? std::string("{}") : t) ? 1 : 0;
}

// What the kept copy must be given now: the store's text when it holds anything the kept copy
// lacks, else "".
extern "C" EMSCRIPTEN_KEEPALIVE const char* axe_store_pending() {
    static std::string text;
    platform::PrefStore& s = platform::Prefs::Store();
    text = s.dirty() ? s.ToText() + "\n" : std::string();
    return text.c_str();
}

// `text` is kept: the base of the next merge.
extern "C" EMSCRIPTEN_KEEPALIVE void axe_store_committed(const char* text) {
    platform::Prefs::Store().Committed(text ? text : "");
}

// The page's storage does not keep the game's progress now.
extern "C" EMSCRIPTEN_KEEPALIVE void axe_store_trouble() {
    platform::Prefs::TellTrouble("Progress can't be saved in this browser");
}

// Right after the store opens (-100), before anything can save.
AXE_APP_MODULE(storesync, -99, ::platform::StoreSyncModule);
