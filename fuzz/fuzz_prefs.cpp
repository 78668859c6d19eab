// The preference file (platform/prefs): whatever prefs.json holds, the store loads it (or keeps it
// aside), and what it then writes loads back to the same store: load -> flush -> reload gives the
// same text.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>

#include "Fuzz.h"
#include "platform/prefs/PrefStore.h"

using namespace platform;

namespace {

// The real files, without waiting for the disk: what reaches the disk when is not the question here,
// and syncing would make each input take milliseconds.
class UnsyncedFiles : public PosixFileLayer {
public:
    int Sync(Handle) override { return 0; }
    int SyncFolder(const std::filesystem::path&) override { return 0; }
};

PrefStore::Options Unsynced() {
    static const auto files = std::make_shared<UnsyncedFiles>();
    PrefStore::Options o;
    o.files = files;
    return o;
}

// A folder of its own, in memory where the system has such a place.
const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                  : std::filesystem::temp_directory_path();
        return base / ("axeoar-fuzz-prefs-" + std::to_string(::getpid()));
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = Folder();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    {
        std::ofstream f(dir / PrefStore::kFileName, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(f.good(), "cannot write the test file");
    }

    std::string loaded;
    {
        PrefStore store(dir, Unsynced());
        loaded = store.ToText();
        // A change that is taken back makes the store write itself without changing a value.
        std::string probe = "probe";
        while (store.HasKey(probe)) probe += "+";
        store.SetInt(probe, 1);
        store.DeleteKey(probe);
        FUZZ_CHECK(store.Flush(), "the store could not write its file");
    }
    PrefStore reloaded(dir, Unsynced());
    FUZZ_CHECK(reloaded.ToText() == loaded, loaded, reloaded.ToText());
    std::filesystem::remove_all(dir, ec);
    return 0;
}
