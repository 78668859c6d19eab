#include "platform/engine/Engine.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace platform {
namespace {
Engine* g_engine = nullptr;
}

std::vector<EngineSystemFactory>& EngineSystemFactories() {
    static std::vector<EngineSystemFactory> f;
    return f;
}

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : options_(options) {
    previous_ = g_engine;
    g_engine = this;
    Time::state() = Time::State{};
    Time::state().fixedDelta = options_.fixedDelta;
    Random::Global().Seed(options_.seed);
    world_ = std::make_unique<World>();
    routines_ = std::make_unique<RoutineRunner>(*world_);
    tweens_ = std::make_unique<TweenRunner>();
    auto factories = EngineSystemFactories();
    std::stable_sort(factories.begin(), factories.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& f : factories) systems_.push_back(f.make(*this));
}

Engine::~Engine() {
    // The world goes first, without lifecycle calls, while the systems still exist; then the rest.
    routines_.reset();
    tweens_.reset();
    world_.reset();
    while (!systems_.empty()) {
        // Taken out before it goes, so that what its destructor looks up is only what remains.
        std::unique_ptr<EngineSystem> last = std::move(systems_.back());
        systems_.pop_back();
        systemFound_.clear();
        systemOf_.clear();
        last.reset();
    }
    if (g_engine == this) g_engine = previous_;
}

Engine& Engine::Current() {
    assert(g_engine && "no Engine exists");
    return *g_engine;
}

bool Engine::HasCurrent() { return g_engine != nullptr; }

EngineSystem* Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    systems_.push_back(std::move(system));
    systemFound_.clear();  // a type asked for before may be this one
    systemOf_.clear();
    return systems_.back().get();
}

void Engine::RunFrame(float dt) {
    dt = std::clamp(dt, 0.0f, options_.maxFrameDelta);
    Time::State& ts = Time::state();
    ts.frame += 1;
    ts.realTime += dt;
    ts.unscaledDelta = dt;
    ts.fixedDelta = options_.fixedDelta;

    for (auto& s : systems_) s->BeginFrame(dt);

    // Game time runs at the time scale, read after input so that a press that holds the game (a
    // settings button) holds this very frame; input and real-time widgets keep the real delta.
    const float gameDt = dt * ts.timeScale;
    ts.time += gameDt;
    ts.frameDelta = gameDt;
    ts.delta = gameDt;

    // 1. first frames
    world_->RunFirstFrames();

    // 2. fixed physics steps
    physicsAccum_ += gameDt;
    const double fixed = options_.fixedDelta;
    while (physicsAccum_ + 1e-7 >= fixed) {
        physicsAccum_ -= fixed;
        ts.inPhysics = true;
        ts.delta = ts.unscaledDelta = options_.fixedDelta;
        world_->RunPhysicsSteps();
        for (auto& s : systems_) s->PhysicsStep(options_.fixedDelta);
        // Objects made during a physics step start before the next one.
        world_->RunFirstFrames();
    }
    ts.inPhysics = false;
    ts.delta = gameDt;
    ts.unscaledDelta = dt;

    // 3. frame steps
    world_->RunFrameSteps();
    // 4. routines and delayed calls
    routines_->ResumeFrame();
    // 5. tweens, animation
    tweens_->Advance(gameDt);
    for (auto& s : systems_) s->Animate(gameDt);
    // 6. late steps
    world_->RunLateSteps();
    // 7. render
    for (auto& s : systems_) s->Render();
    // 8. end of frame
    routines_->ResumeEndOfFrame();
    world_->EndOfFrame();
    for (auto& s : systems_) s->EndFrame();
}

void Engine::RunSeconds(float seconds, float dt) {
    if (dt <= 0) return;
    int frames = static_cast<int>(seconds / dt + 0.5f);
    RunFrames(frames, dt);
}

}  // namespace platform
