// The browser keeps the preference file in IndexedDB: the page's file system is in memory, with
// an IndexedDB-backed folder (see StoreSyncWeb.js) holding a copy of prefs.json. After every
// durable save the store's hook copies the new file into that folder (written aside, then renamed
// over the old copy) and writes the folder through to IndexedDB in one transaction. Writes are
// queued: while one is on its way, the next waits, and only the newest file is sent after it.
#include <emscripten/emscripten.h>

#include "platform/engine/Program.h"
#include "platform/prefs/PrefStore.h"

namespace platform {
namespace {

EM_JS(void, axe_store_saved, (const char* path), {
    if (typeof Module.axeStoreSaved === 'function') Module.axeStoreSaved(UTF8ToString(path));
});

class StoreSyncModule : public AppModule {
public:
    bool Start(Engine&, const AppOptions&) override {
        Prefs::SetDurableHook([](const std::filesystem::path& file) { axe_store_saved(file.c_str()); });
        return true;
    }
};

}  // namespace
}  // namespace platform

// Right after the store opens (-100), before anything can save.
AXE_APP_MODULE(storesync, -99, ::platform::StoreSyncModule);
