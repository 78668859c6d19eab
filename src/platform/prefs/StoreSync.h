// Where the preference file goes once it is safely on the disk. The desktop's disk is the end of
// the road (StoreSyncNative.cpp); the browser's files live in memory, so there the file is copied
// into the page's IndexedDB at once (StoreSyncWeb.cpp), and read back from it before the game
// starts (StoreSyncWeb.js), so that a reload or a closed tab keeps what the player has earned.
#pragma once

#include <filesystem>

namespace platform {

// Called after every flush that replaced `file` (the store's prefs.json) with its new contents.
void StoreFileSaved(const std::filesystem::path& file);

}  // namespace platform
