// The --input script parser (platform/input): a script either parses into steps in time order at
// finite points, or is refused with a message naming the script and the line.
#include <cmath>
#include <string>

#include "Fuzz.h"
#include "platform/input/InputScript.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputScript script;
    std::string error;
    if (!InputScript::Parse(fuzz::Text(data, size), "fuzz-input.txt", script, error)) {
        FUZZ_CHECK(error.rfind("fuzz-input.txt:", 0) == 0, error);
        return 0;
    }
    double last = 0;
    for (const InputStep& s : script.steps()) {
        FUZZ_CHECK(std::isfinite(s.time) && s.time >= last, "steps out of time order");
        FUZZ_CHECK(std::isfinite(s.pos.x) && std::isfinite(s.pos.y), "a step at a point that is not finite");
        FUZZ_CHECK(s.line >= 1, "a step without its line");
        last = s.time;
    }
    return 0;
}
