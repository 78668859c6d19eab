// Ten path agents whose targets move every frame by more than the re-plan distance, so every agent
// plans a new path in every frame, on a 40 m level with 30 obstacles; and one rebuild of that
// level's navigation mesh (what a rescan costs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/nav/NavMarkers.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"
#include "platform/nav/PathAgent.h"
#include "platform/physics/Collider.h"

using namespace platform;

namespace {

struct Level {
    Engine engine;
    std::vector<SceneObject*> targets;
    std::vector<PathAgent*> agents;

    Level() {
        SceneObject* ground = NewObject("ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        ground->AddComponent<NavWalkable>();
        for (int i = 0; i < 30; ++i) {
            SceneObject* rock = NewObject("rock");
            rock->SetPosition({-15.0f + (i % 6) * 6.0f, 1, -15.0f + (i / 6) * 7.0f});
            rock->SetEulerAngles({0, i * 17.0f, 0});
            rock->AddComponent<BoxCollider>()->SetSize({2.5f, 2, 1.2f});
            rock->AddComponent<NavObstacle>();
        }
        for (int i = 0; i < 10; ++i) {
            SceneObject* t = NewObject("target");
            t->SetPosition({15, 0, -15.0f + i * 3.3f});
            targets.push_back(t);
            SceneObject* a = NewObject("beast");
            a->SetPosition({-18, 0, -15.0f + i * 3.3f});
            auto* agent = a->AddComponent<PathAgent>();
            agent->maxSpeed = 2;
            a->AddComponent<AgentTarget>()->target = t;
            agents.push_back(agent);
        }
        engine.RunFrame(0.02f);  // the first frame builds the mesh
    }
};

void BM_NavReplanTenAgents(benchmark::State& state) {
    Level level;
    int frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < level.targets.size(); ++i) {
            // 0.15 m a frame: always past the 0.1 m re-plan distance.
            float a = 0.15f * static_cast<float>(frame) / 3.0f + static_cast<float>(i);
            level.targets[i]->SetPosition({15 + 3 * std::cos(a), 0, -15.0f + i * 3.3f + 3 * std::sin(a)});
        }
        level.engine.RunFrame(0.02f);
        ++frame;
    }
    int plans = 0;
    for (PathAgent* a : level.agents) plans += a->planCount();
    state.counters["plans_per_frame"] = benchmark::Counter(static_cast<double>(plans) / (frame + 1));
}
BENCHMARK(BM_NavReplanTenAgents)->Unit(benchmark::kMicrosecond);

void BM_NavRebuild(benchmark::State& state) {
    Level level;
    NavSystem* nav = level.engine.GetSystem<NavSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(nav->Rebuild().ok);
}
BENCHMARK(BM_NavRebuild)->Unit(benchmark::kMillisecond);

// The service alone on open ground of the given width (m): how the build grows with the level; past
// 77 m the cells grow so the grid stays at 512 x 512.
void BM_NavBuildOpenGround(benchmark::State& state) {
    float half = static_cast<float>(state.range(0)) / 2;
    NavGeometry g;
    g.vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    g.triangles = {0, 2, 1, 0, 3, 2};
    NavMesh mesh;
    for (auto _ : state) benchmark::DoNotOptimize(mesh.Build(g).ok && mesh.polygonCount() > 0);
}
BENCHMARK(BM_NavBuildOpenGround)->Arg(40)->Arg(77)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
