// The command line (platform/app): one argument a line. Every argument list is either taken, with
// options in their documented ranges, or refused with exit code 2 and a message; --help exits 0.
#include <string>
#include <vector>

#include "Fuzz.h"
#include "platform/app/App.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string text = fuzz::Text(data, size);
    size_t start = 0;
    while (start <= text.size() && args.size() < 64) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    AppOptions o;
    std::string error, help;
    auto code = ParseAppOptions(args, o, error, help);
    FUZZ_CHECK(!help.empty(), "no help text");
    if (code) {
        FUZZ_CHECK(*code == 0 || *code == 2, "an exit code other than 0 or 2");
        FUZZ_CHECK(*code == 0 || !error.empty(), "refused without a message");
        return 0;
    }
    FUZZ_CHECK(o.fps >= 1 && o.fps <= 1000, "frames per second out of range");
    FUZZ_CHECK(!o.level || *o.level >= 1, "a level below 1");
    FUZZ_CHECK(o.width >= 64 && o.width <= 8192 && o.height >= 64 && o.height <= 8192, "a window size out of range");
    FUZZ_CHECK(!o.headless || o.seconds >= 0, "a headless run without a length");
    FUZZ_CHECK(o.screenshot.empty() || o.at >= 0, "a screenshot without a time");
    return 0;
}
