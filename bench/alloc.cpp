// Heap allocations per frame of play, headless: every operator new, and every allocation of Bullet
// and Recast/Detour, is counted (once the first navigation object is made, Recast and Detour take
// their memory from the navigation's pool, which takes its blocks through operator new). Each level is first played by the autopilot with its finger
// recorded, then played again from that recording with the autopilot off, and the second run is
// counted: the same game, without the autopilot's own work. Frames within the warm-up after the start
// and after each scene load (a new level) are not counted; the rest should allocate nothing.
//
// usage: bench_alloc [LEVEL...] [--seconds S] [--warmup S] [--autopilot] [--trace]
//   LEVEL        levels to play, each in its own run from its start (default 3 5)
//   --seconds    game seconds each level is played (default 40)
//   --warmup     seconds not counted after the start and after each scene load (default 3)
//   --autopilot  count the autopilot's run itself (its planning included)
//   --trace      also print where the counted allocations come from (addresses: addr2line -C -f -e)
//
// Prints one line a level:
//   alloc level N frames=F allocs=A allocs_per_frame=X max_in_a_frame=M frames_with_allocs=W scene_loads=L
#include <LinearMath/btAlignedAllocator.h>
#include <DetourAlloc.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <execinfo.h>
#define AXE_ALLOC_TRACE 1
#endif

#include "platform/app/App.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"

namespace {

std::atomic<long> g_count{0};
bool g_tracing = false;
thread_local bool t_inHook = false;

#ifdef AXE_ALLOC_TRACE
constexpr int kDepth = 16;
struct Site {
    void* frames[kDepth];
    int depth;
    bool operator<(const Site& o) const {
        if (depth != o.depth) return depth < o.depth;
        return std::memcmp(frames, o.frames, sizeof(void*) * static_cast<size_t>(depth)) < 0;
    }
};
std::map<Site, long>* g_sites = nullptr;  // of the counted frames
std::map<Site, long>* g_frame = nullptr;  // of the frame going on
std::mutex g_frameLock;                    // the navigation's worker thread allocates too
#endif

void Counted() {
    if (t_inHook) return;  // the tracer's own bookkeeping
    g_count.fetch_add(1, std::memory_order_relaxed);
#ifdef AXE_ALLOC_TRACE
    if (!g_tracing) return;
    t_inHook = true;
    Site s;
    s.depth = backtrace(s.frames, kDepth);
    {
        std::lock_guard<std::mutex> lock(g_frameLock);
        ++(*g_frame)[s];
    }
    t_inHook = false;
#endif
}

void* CountedMalloc(size_t n) {
    Counted();
    return std::malloc(n ? n : 1);
}

void* BulletAlloc(size_t n) { return CountedMalloc(n); }
void BulletFree(void* p) { std::free(p); }
void* RecastAlloc(size_t n, rcAllocHint) { return CountedMalloc(n); }
void* DetourAlloc(size_t n, dtAllocHint) { return CountedMalloc(n); }
void LibFree(void* p) { std::free(p); }

}  // namespace

// The program's own allocations. Aligned ones go through aligned_alloc, which wants a size that is
// a multiple of the alignment.
void* operator new(size_t n) {
    if (void* p = CountedMalloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return CountedMalloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return CountedMalloc(n); }
void* operator new(size_t n, std::align_val_t a) {
    Counted();
    size_t al = static_cast<size_t>(a);
    if (void* p = std::aligned_alloc(al, (std::max<size_t>(n, 1) + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

struct LevelRun {
    long frames = 0, allocs = 0, maxInFrame = 0, loads = 0, framesWithAllocs = 0;
};

LevelRun Play(int level, float seconds, float warmup, bool autopilot, bool trace) {
    using namespace platform;
    LevelRun r;
    auto dir = std::filesystem::temp_directory_path() / ("axeoar-bench-alloc-" + std::to_string(level));
    auto recording = std::filesystem::temp_directory_path() / ("axeoar-bench-alloc-" + std::to_string(level) + ".txt");
    const std::vector<std::string> common{"--headless", "--seconds", std::to_string(seconds), "--level",
                                          std::to_string(level), "--data-dir", dir.string()};
    auto args = [&](std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    if (!autopilot) {
        std::filesystem::remove_all(dir);
        RunApp(args({"--autoplay", "--record", recording.string()}));
    }
    std::filesystem::remove_all(dir);
    const Scene* scene = nullptr;
    double countFrom = 0;
    long last = 0;
    SetFrameObserver([&](Engine& engine) {
        long now = g_count.load(std::memory_order_relaxed);
        long n = now - last;
        last = now;
        const Scene* s = &engine.world().activeScene();
        if (s != scene) {
            scene = s;
            ++r.loads;
            countFrom = Time::realTime() + warmup;
        }
        bool counting = Time::realTime() >= countFrom;
#ifdef AXE_ALLOC_TRACE
        {
            std::lock_guard<std::mutex> lock(g_frameLock);
            t_inHook = true;  // the sites' own nodes are not counted
            if (counting)
                for (auto& [site, k] : *g_frame) (*g_sites)[site] += k;
            g_frame->clear();
            t_inHook = false;
        }
#endif
        if (!counting) return;
        ++r.frames;
        r.allocs += n;
        r.maxInFrame = std::max(r.maxInFrame, n);
        if (n > 0) ++r.framesWithAllocs;
    });
    g_tracing = trace;
    RunApp(autopilot ? args({"--autoplay"}) : args({"--input", recording.string()}));
    SetFrameObserver(nullptr);
    g_tracing = false;
    r.loads -= 1;  // the first scene is not a reload
    std::filesystem::remove_all(dir);
    std::filesystem::remove(recording);
    return r;
}

#ifdef AXE_ALLOC_TRACE
void PrintSites() {
    std::vector<std::pair<long, Site>> top;
    for (auto& [site, n] : *g_sites) top.emplace_back(n, site);
    std::sort(top.begin(), top.end(), [](auto& a, auto& b) { return a.first > b.first; });
    if (top.size() > 25) top.resize(25);
    for (auto& [n, site] : top) {
        std::printf("  %ld allocations at", n);
        for (int i = 2; i < site.depth; ++i) {  // past Counted and the hook
            Dl_info info;
            if (dladdr(site.frames[i], &info) && info.dli_fname) {
                const char* base = std::strrchr(info.dli_fname, '/');
                std::printf(" %s+%#lx", base ? base + 1 : info.dli_fname,
                            static_cast<unsigned long>(static_cast<char*>(site.frames[i]) - static_cast<char*>(info.dli_fbase)));
            } else {
                std::printf(" %p", site.frames[i]);
            }
        }
        std::printf("\n");
    }
    g_sites->clear();
}
#endif

}  // namespace

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    rcAllocSetCustom(RecastAlloc, LibFree);
    dtAllocSetCustom(DetourAlloc, LibFree);
#ifdef AXE_ALLOC_TRACE
    g_sites = new std::map<Site, long>();
    g_frame = new std::map<Site, long>();
#endif
    std::vector<int> levels;
    float seconds = 40, warmup = 3;
    bool trace = false, autopilot = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::strtof(argv[++i], nullptr);
        } else if (a == "--warmup" && i + 1 < argc) {
            warmup = std::strtof(argv[++i], nullptr);
        } else if (a == "--autopilot") {
            autopilot = true;
        } else if (a == "--trace") {
            trace = true;
        } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            levels.push_back(std::atoi(a.c_str()));
        } else {
            std::fprintf(stderr, "usage: bench_alloc [LEVEL...] [--seconds S] [--warmup S] [--autopilot] [--trace]\n");
            return 2;
        }
    }
    if (levels.empty()) levels = {3, 5};
    for (int level : levels) {
        LevelRun r = Play(level, seconds, warmup, autopilot, trace);
        std::printf("alloc level %d%s frames=%ld allocs=%ld allocs_per_frame=%.2f max_in_a_frame=%ld frames_with_allocs=%ld scene_loads=%ld\n", level,
                    autopilot ? " autopilot" : "",
                    r.frames, r.allocs, r.frames ? static_cast<double>(r.allocs) / static_cast<double>(r.frames) : 0.0,
                    r.maxInFrame, r.framesWithAllocs, r.loads);
#ifdef AXE_ALLOC_TRACE
        if (trace) PrintSites();
        g_frame->clear();
        g_sites->clear();
#endif
        std::fflush(stdout);
    }
    return 0;
}
