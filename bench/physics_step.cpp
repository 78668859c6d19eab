// One physics step of a busy level: 300 dynamic bodies (crates in stacks and loose on the ground,
// all awake) and 20 trigger volumes, half of them on kinematic movers that sweep through the
// crates, with trigger events handed to a listening behaviour on every zone.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

namespace {

struct Counter : Behaviour {
    long* events = nullptr;
    void OnTriggerEnter(Collider&) override { ++*events; }
    void OnTriggerStay(Collider&) override { ++*events; }
    void OnTriggerExit(Collider&) override { ++*events; }
};

struct Level {
    Engine engine;
    std::vector<SceneObject*> crates;
    std::vector<Vec3> starts;
    std::vector<SceneObject*> movers;
    long events = 0;

    Level() {
        SceneObject* ground = NewObject("ground");
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
        for (int i = 0; i < 300; ++i) {
            // 20 stacks of 8 and 140 loose crates dropped from a little height.
            Vec3 at = i < 160 ? Vec3(-20.0f + (i / 8) * 2.0f, 0.5f + (i % 8) * 1.0f, -10)
                              : Vec3(-20.0f + ((i - 160) % 20) * 2.0f, 1.0f + (i % 3), ((i - 160) / 20) * 2.0f);
            SceneObject* c = NewObject("crate");
            c->SetPosition(at);
            c->AddComponent<Rigidbody>();
            c->AddComponent<BoxCollider>()->SetSize(Vec3(0.9f));
            crates.push_back(c);
            starts.push_back(at);
        }
        for (int i = 0; i < 20; ++i) {
            SceneObject* z = NewObject("zone");
            z->SetPosition({-19.0f + i * 2.0f, 1, i % 2 ? 4.0f : -10.0f});
            auto* s = z->AddComponent<SphereCollider>();
            s->SetRadius(1.5f);
            s->SetIsTrigger(true);
            if (i % 2) {
                z->AddComponent<Rigidbody>()->SetIsKinematic(true);
                movers.push_back(z);
            }
            z->AddComponent<Counter>()->events = &events;
        }
    }
    void Reset() {
        for (size_t i = 0; i < crates.size(); ++i) {
            crates[i]->SetPosition(starts[i]);
            crates[i]->SetRotation(Quat(1, 0, 0, 0));
            crates[i]->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
        }
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    PhysicsSystem* physics = level.engine.GetSystem<PhysicsSystem>();
    int step = 0;
    for (auto _ : state) {
        if (step % 100 == 0) {
            // Every two seconds of game time the crates start over, so they never settle to sleep.
            state.PauseTiming();
            level.Reset();
            state.ResumeTiming();
        }
        for (size_t m = 0; m < level.movers.size(); ++m) {
            Vec3 p = level.movers[m]->position();
            level.movers[m]->SetPosition({p.x, p.y, 4.0f + 6.0f * std::sin(0.05f * static_cast<float>(step) + m)});
        }
        physics->PhysicsStep(0.02f);
        ++step;
    }
    state.counters["trigger_events_per_step"] = benchmark::Counter(static_cast<double>(level.events) / step);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
