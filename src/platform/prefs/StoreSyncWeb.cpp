// The browser keeps the preference file in IndexedDB: the page's file system is in memory, with
// an IndexedDB-backed folder (see StoreSyncWeb.js) holding a copy of prefs.json. Every durable save
// copies the new file into that folder (written aside, then renamed over the old copy) and writes
// the folder through to IndexedDB in one transaction. Writes are queued: while one is on its way,
// the next waits and only the newest file is sent after it.
#include <emscripten/emscripten.h>

#include "platform/prefs/StoreSync.h"

namespace platform {
namespace {

EM_JS(void, axe_store_saved, (const char* path), {
    if (typeof Module.axeStoreSaved === 'function') Module.axeStoreSaved(UTF8ToString(path));
});

}  // namespace

void StoreFileSaved(const std::filesystem::path& file) { axe_store_saved(file.c_str()); }

}  // namespace platform
