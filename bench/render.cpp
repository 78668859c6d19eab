// What one frame of play costs the renderer: each level is played headless by the autopilot up to a
// moment of play, and that frame is drawn offscreen (the software rasteriser here, as in the
// screenshots) again and again. Shown: the draw calls, triangles and program changes of the frame,
// the shadow casters and interface batches among them, the wall time of a drawn frame (the GPU's
// work waited for) and the processor time it took over all threads (the rasteriser's threads
// included, so that a busy machine moves it less than the wall time). The first drawing, which
// compiles the shaders' variants, is not counted.
//
// usage: bench_render [LEVEL...] [--at S] [--size WxH] [--frames N]
//   LEVEL     levels to draw, each in its own run from its start (default 1 5 12)
//   --at      game seconds into the level when the frame is drawn (default 4)
//   --size    the picture in pixels (default 1080x1920, the headless screen)
//   --frames  how often the frame is drawn; the median time is shown (default 9)
//
// Prints one line a level:
//   render level N WxH draw_calls=D triangles=T program_switches=P shadow_casters=S ui_batches=U
//          drawn=R culled=C frame_ms=M cpu_ms=C
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/engine/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/GlDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of the whole process in milliseconds: every thread's, the rasteriser's included.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Figures {
    platform::RenderStats stats;
    double frameMs = 0, cpuMs = 0;
    bool drawn = false;
};

Figures Draw(platform::GlDisplay& display, int level, float at, int width, int height, int frames) {
    using namespace platform;
    auto dir = std::filesystem::temp_directory_path() / ("axeoar-bench-render-" + std::to_string(level));
    std::filesystem::remove_all(dir);
    Figures f;
    SetFrameObserver([&](Engine&) {
        if (f.drawn || Time::realTime() + 1e-6 < at) return;
        f.drawn = true;
        // The first drawing compiles the shaders' variants: not counted.
        display.Present();
        glFinish();
        std::vector<double> ms, cpu;
        for (int k = 0; k < frames; ++k) {
            const auto t0 = Clock::now();
            const double c0 = CpuMs();
            display.Present();
            glFinish();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            cpu.push_back(CpuMs() - c0);
        }
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        f.frameMs = ms[ms.size() / 2];
        f.cpuMs = cpu[cpu.size() / 2];
        f.stats = display.renderer().stats();
    });
    RunApp({"--headless", "--autoplay", "--seconds", std::to_string(at + 0.1f), "--level", std::to_string(level),
            "--size", std::to_string(width) + "x" + std::to_string(height), "--data-dir", dir.string()});
    SetFrameObserver(nullptr);
    std::filesystem::remove_all(dir);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> levels;
    float at = 4;
    int width = 1080, height = 1920, frames = 9;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--at" && i + 1 < argc) {
            at = std::max(0.0f, std::strtof(argv[++i], nullptr));
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 &&
                   width > 0 && height > 0) {
            ++i;
        } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            levels.push_back(std::atoi(a.c_str()));
        } else {
            std::fprintf(stderr, "usage: bench_render [LEVEL...] [--at S] [--size WxH] [--frames N]\n");
            return 2;
        }
    }
    if (levels.empty()) levels = {1, 5, 12};

    platform::AppOptions o;
    o.width = width;
    o.height = height;
    platform::GlDisplay display;
    std::string error;
    if (!display.Open(o, true, error)) {
        std::fprintf(stderr, "bench_render: cannot draw offscreen: %s\n", error.c_str());
        return 1;
    }
    for (int level : levels) {
        Figures f = Draw(display, level, at, width, height, frames);
        if (!f.drawn) {
            std::fprintf(stderr, "bench_render: level %d ended before %.1f s\n", level, at);
            return 1;
        }
        const platform::RenderStats& s = f.stats;
        std::printf(
            "render level %d %dx%d draw_calls=%d triangles=%d program_switches=%d shadow_casters=%d ui_batches=%d "
            "drawn=%d culled=%d frame_ms=%.1f cpu_ms=%.1f\n",
            level, width, height, s.drawCalls, s.triangles, s.programSwitches, s.shadowCasters, s.uiBatches,
            s.opaque + s.transparent, s.culled, f.frameMs, f.cpuMs);
        std::fflush(stdout);
    }
    return 0;
}
