// How much faster than real time the game plays itself headless: the autopilot plays each level from
// its start for a span of game time, and the wall time of the whole run is set against it (start-up
// and the first scene load included; both also shown on their own).
//
// usage: bench_headless [LEVEL...] [--seconds S] [--runs N]
//   LEVEL      levels to play, each in its own run (default 1 5)
//   --seconds  game seconds each run plays (default 60)
//   --runs     runs per level; the median is shown (default 3)
//
// Prints one line a level:
//   headless level N speed=X game_s=G wall_ms=W start_ms=S frame_us=F first_speed=Y
// first_speed is the level's first run in the process, before any of its navigation meshes is kept
// (later runs, like a retry in the game, find the meshes of layouts seen before).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double wallMs = 0, startMs = 0, frameUs = 0, gameSeconds = 0;
};

Run Play(int level, float seconds) {
    using namespace platform;
    auto dir = std::filesystem::temp_directory_path() / ("axeoar-bench-headless-" + std::to_string(level));
    std::filesystem::remove_all(dir);
    Run r;
    long frames = 0;
    Clock::time_point first{};
    const auto t0 = Clock::now();
    SetFrameObserver([&](Engine&) {
        if (frames++ == 0) first = Clock::now();
    });
    RunApp({"--headless", "--autoplay", "--seconds", std::to_string(seconds), "--level", std::to_string(level),
            "--data-dir", dir.string()});
    const auto t1 = Clock::now();
    SetFrameObserver(nullptr);
    r.gameSeconds = Time::realTime();
    r.wallMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    r.startMs = std::chrono::duration<double, std::milli>(first - t0).count();
    r.frameUs = frames > 1 ? std::chrono::duration<double, std::micro>(t1 - first).count() / static_cast<double>(frames - 1) : 0;
    std::filesystem::remove_all(dir);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> levels;
    float seconds = 60;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::strtof(argv[++i], nullptr);
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            levels.push_back(std::atoi(a.c_str()));
        } else {
            std::fprintf(stderr, "usage: bench_headless [LEVEL...] [--seconds S] [--runs N]\n");
            return 2;
        }
    }
    if (levels.empty()) levels = {1, 5};
    for (int level : levels) {
        std::vector<Run> all;
        for (int k = 0; k < runs; ++k) all.push_back(Play(level, seconds));
        const Run first = all.front();
        std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.wallMs < b.wallMs; });
        const Run& r = all[all.size() / 2];
        std::printf("headless level %d speed=%.0f game_s=%.1f wall_ms=%.1f start_ms=%.1f frame_us=%.1f first_speed=%.0f\n",
                    level, r.gameSeconds / (r.wallMs / 1000), r.gameSeconds, r.wallMs, r.startMs, r.frameUs,
                    first.gameSeconds / (first.wallMs / 1000));
        std::fflush(stdout);
    }
    return 0;
}
