#include "platform/prefs/StoreSync.h"

namespace platform {

// The file was synced to the disk by the flush itself.
void StoreFileSaved(const std::filesystem::path&) {}

}  // namespace platform
