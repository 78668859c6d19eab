// One beast's view cone among a wood of trees as the game's beast template sets it up: drawing the
// visible cone (its late step: one ray per step and the halving rays at every edge) and one search
// for the lumberjack (which runs once every 0.2 s).
#include <benchmark/benchmark.h>

#include "beasts/FieldOfView.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Layers.h"

using namespace platform;

namespace {

struct Wood {
    Engine engine;
    FieldOfView* fov = nullptr;

    Wood() {
        SceneObject* o = NewObject("ViewArea");
        o->SetPosition({0, 0.06f, 0});
        auto* filter = o->AddComponent<MeshFilter>();
        fov = o->AddComponent<FieldOfView>();
        fov->viewRadius = 5.5f;
        fov->viewAngle = 70;
        fov->meshResolution = 0.6f;
        fov->edgeResolveIterations = 4;
        fov->edgeDstThreshold = 0.5f;
        fov->targetMask = LayerSet{Layers::GetMask({"Player"})};
        fov->obstacleMask = LayerSet{Layers::GetMask({"Tree", "Obstacle"})};
        fov->viewMeshFilter = filter;
        // Twenty trunks in front of the beast: many edges.
        for (int i = 0; i < 20; ++i) {
            SceneObject* t = NewObject("Tree");
            t->SetLayer(Layers::NameToLayer("Tree"));
            t->SetPosition({-3.5f + (i % 5) * 1.7f, 0, 1.5f + (i / 5) * 1.1f});
            auto* c = t->AddComponent<CapsuleCollider>();
            c->SetRadius(0.3f);
            c->SetHeight(2.4f);
            c->SetCenter({0, 1.2f, 0});
        }
        SceneObject* body = NewObject("PlayerBody");
        body->SetLayer(Layers::NameToLayer("Player"));
        body->SetPosition({0.4f, 0, 3.9f});
        body->AddComponent<CapsuleCollider>();
        engine.RunFrame(0.02f);
    }
};

void BM_BeastViewConeDraw(benchmark::State& state) {
    Wood wood;
    for (auto _ : state) {
        wood.fov->DrawFieldOfView();
        benchmark::DoNotOptimize(wood.fov->viewMesh->vertexCount());
    }
}
BENCHMARK(BM_BeastViewConeDraw);

void BM_BeastViewSearch(benchmark::State& state) {
    Wood wood;
    for (auto _ : state) {
        wood.fov->FindVisibleTargets();
        benchmark::DoNotOptimize(wood.fov->visibleTargets.size());
    }
}
BENCHMARK(BM_BeastViewSearch);

}  // namespace

BENCHMARK_MAIN();
