// The cost of a scene reload end to end, headless: a level is played for a while, then reloaded as the
// result screen's buttons do it, a retry (the same level again) or the next level, and the wall time
// from the request to the end of the third frame of the new scene is taken (the frames after a load
// start its objects, build its navigation mesh and take its first physics steps). Retries and next levels
// alternate; the first of each kind (nothing of its layout seen before) is shown on its own.
//
// usage: bench_reload [LEVEL] [--reloads N] [--between S]
//   LEVEL      the level to start on (default 5)
//   --reloads  reloads of each kind (default 5)
//   --between  game seconds played between reloads (default 1)
//
// Prints one line a kind:
//   reload retry mean_ms=M max_ms=X first_ms=F count=N
//   reload next mean_ms=M max_ms=X first_ms=F count=N
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/GameManager.h"
#include "platform/app/App.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/scene/World.h"

namespace {

using WallClock = std::chrono::steady_clock;

struct Kind {
    const char* name;
    std::vector<double> ms;
};

void Print(const Kind& k) {
    if (k.ms.empty()) {
        std::printf("reload %s count=0\n", k.name);
        return;
    }
    double sum = 0, max = 0;
    for (double m : k.ms) {
        sum += m;
        max = std::max(max, m);
    }
    std::printf("reload %s mean_ms=%.2f max_ms=%.2f first_ms=%.2f count=%zu\n", k.name, sum / static_cast<double>(k.ms.size()),
                max, k.ms.front(), k.ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    int level = 5, reloads = 5;
    float between = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--reloads" && i + 1 < argc) {
            reloads = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--between" && i + 1 < argc) {
            between = std::max(0.1f, std::strtof(argv[++i], nullptr));
        } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            level = std::max(1, std::atoi(a.c_str()));
        } else {
            std::fprintf(stderr, "usage: bench_reload [LEVEL] [--reloads N] [--between S]\n");
            return 2;
        }
    }
    auto dir = std::filesystem::temp_directory_path() / "axeoar-bench-reload";
    std::filesystem::remove_all(dir);

    Kind retry{"retry", {}}, next{"next", {}};
    const Scene* scene = nullptr;
    double playedFrom = -1;  // game time the current scene was first seen in play
    Kind* pending = nullptr;
    int framesSince = -1;  // frames of the new scene done since the reload asked for gave it
    WallClock::time_point asked{};
    const float warmup = 2;  // the first scene's start (and the boot scene) settle first
    SetFrameObserver([&](Engine& engine) {
        const Scene* s = &engine.world().activeScene();
        const bool changed = s != scene;
        scene = s;
        if (pending && changed) framesSince = 0;
        if (pending && framesSince >= 0 && ++framesSince == 3) {
            pending->ms.push_back(std::chrono::duration<double, std::milli>(WallClock::now() - asked).count());
            pending = nullptr;
            framesSince = -1;
        }
        if (changed) playedFrom = Time::realTime();
        if (pending || !GameManager::instance || engine.world().activeSceneName() != "PlayScene") return;
        if (Time::realTime() < warmup || Time::realTime() - playedFrom < between) return;
        if (retry.ms.size() >= static_cast<size_t>(reloads) && next.ms.size() >= static_cast<size_t>(reloads)) {
            engine.RequestQuit();
            return;
        }
        const bool doRetry = retry.ms.size() <= next.ms.size();
        pending = doRetry ? &retry : &next;
        asked = WallClock::now();
        if (doRetry)
            GameManager::instance->ReloadLevel();
        else
            GameManager::instance->NextLevel();
    });
    const float seconds = warmup + static_cast<float>(2 * reloads + 2) * (between + 1) + 5;
    RunApp({"--headless", "--seconds", std::to_string(seconds), "--level", std::to_string(level), "--data-dir",
            dir.string()});
    SetFrameObserver(nullptr);
    std::filesystem::remove_all(dir);
    Print(retry);
    Print(next);
    return 0;
}
