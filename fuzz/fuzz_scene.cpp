// Scenes (platform/scene/data): a text that loads must build, and one that does not must say why,
// naming the file.
#include "Fuzz.h"
#include "platform/scene/data/SceneFile.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World();
    std::string error;
    auto scene = SceneFile::Parse(fuzz::Text(data, size), "fuzz-input.json", error);
    if (!scene) {
        FUZZ_CHECK(error.find("fuzz-input.json") != std::string::npos, error);
        return 0;
    }
    scene->Build(fuzz::World().world());
    fuzz::ClearWorld();
    return 0;
}
