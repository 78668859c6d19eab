// Shared pieces of the fuzz targets (one fuzz_<name>.cpp per target, its seeds in corpus/<name>/).
//
// A target feeds one input to a loader or parser and checks what the loader promises: no crash, no
// hang, no sanitizer report, and the target's own FUZZ_CHECKs (a round trip that gives the same text,
// an error that says what is wrong). A failed check aborts, which libFuzzer and the replay driver
// both report as a failing input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

#define FUZZ_CHECK(cond, ...)                                                                 \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ::fuzz::Explain(__VA_ARGS__);                                                     \
            std::abort();                                                                     \
        }                                                                                     \
    } while (false)

namespace fuzz {

inline void Explain() {}
inline void Explain(std::string_view what) { std::fprintf(stderr, "  %.*s\n", static_cast<int>(what.size()), what.data()); }
inline void Explain(std::string_view a, std::string_view b) {
    Explain(a);
    Explain(b);
}

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The log would print every rejected input; the targets check the messages they care about.
// AXE_FUZZ_LOG=1 keeps it (to see what the game makes of one input).
inline void QuietLog() {
    const char* keep = std::getenv("AXE_FUZZ_LOG");
    if (!keep || std::string_view(keep) != "1") platform::log::SetEcho(false);
}

// One headless engine for the whole run, with an empty scene to go back to after each input.
inline platform::Engine& World() {
    static platform::Engine* engine = [] {
        auto* e = new platform::Engine();
        e->world().RegisterSceneBuilder("FuzzEmpty", [](platform::World&) {});
        e->world().LoadSceneNow("FuzzEmpty");
        return e;
    }();
    return *engine;
}

// Removes what an input made (no frame runs, so nothing has been kept across scene loads).
inline void ClearWorld() { World().world().LoadSceneNow("FuzzEmpty"); }

}  // namespace fuzz

// libFuzzer's (and the replay driver's) start-up hook, for every target: each target is one source
// file that includes this header once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}
