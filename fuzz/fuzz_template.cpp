// Templates (platform/scene/data): a text that loads must instantiate, and one that does not must say
// why, naming the file. Nested templates, materials and other resources it names come from the game's
// data folder.
#include "Fuzz.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/data/DataTemplate.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World();
    std::string error;
    auto t = DataTemplate::Parse(fuzz::Text(data, size), "Fuzz/Input", "fuzz-input.json", error);
    if (!t) {
        FUZZ_CHECK(error.find("fuzz-input.json") != std::string::npos, error);
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);
    SceneObject* o = t->Instantiate(nullptr);
    FUZZ_CHECK(o != nullptr, "a loaded template did not instantiate");
    fuzz::ClearWorld();
    return 0;
}
