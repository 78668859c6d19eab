// The engine: one world with its routines and tweens, the engine systems (physics, animation,
// audio, rendering, input, ...) and the frame loop that drives them in the documented order.
//
// Tests make an Engine on the stack and call RunFrame with a fixed frame time:
//   platform::Engine engine;
//   auto* o = platform::NewObject("thing");
//   engine.RunFrames(10, 0.02f);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/scene/RoutineRunner.h"
#include "platform/scene/TypeIds.h"
#include "platform/scene/World.h"
#include "platform/tween/TweenRunner.h"

namespace platform {

class Engine;

// A service that takes part in the frame loop. Every hook is optional.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Before anything else in the frame (input is read here).
    virtual void BeginFrame(float /*dt*/) {}
    // In each fixed physics step, after the behaviours' physics steps.
    virtual void PhysicsStep(float /*fixedDt*/) {}
    // Step 5, after the tweens have advanced.
    virtual void Animate(float /*dt*/) {}
    // Step 7.
    virtual void Render() {}
    // After the end of the frame (destroyed objects are gone, a scene load has happened).
    virtual void EndFrame() {}
};

// Systems created with every engine, in ascending `order`. Register with AXE_ENGINE_SYSTEM.
struct EngineSystemFactory {
    std::string name;
    int order = 0;
    std::function<std::unique_ptr<EngineSystem>(Engine&)> make;
};
std::vector<EngineSystemFactory>& EngineSystemFactories();

class Engine {
public:
    struct Options {
        float fixedDelta = 0.02f;     // seconds per physics step
        float maxFrameDelta = 0.333f;  // longer frames are cut to this
        uint64_t seed = 1;            // seeds Random::Global
        bool headless = true;         // no window, no GPU
        bool silent = false;          // no sound device (headless runs and screenshots are silent)
    };

    Engine();
    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    const Options& options() const { return options_; }
    World& world() { return *world_; }
    RoutineRunner& routines() { return *routines_; }
    TweenRunner& tweens() { return *tweens_; }

    // The system of type T, or nullptr (found once, then remembered).
    template <class T>
    T* GetSystem() const {
        const uint32_t id = TypeId<T>();
        if (id >= systemFound_.size()) {
            systemFound_.resize(id + 1, 0);
            systemOf_.resize(id + 1, nullptr);
        }
        if (!systemFound_[id]) {
            for (auto& s : systems_)
                if (auto* t = dynamic_cast<T*>(s.get())) {
                    systemOf_[id] = t;
                    break;
                }
            systemFound_[id] = 1;
        }
        return static_cast<T*>(systemOf_[id]);
    }
    // Adds a system that was not created from the factories (runs after those of lower order).
    EngineSystem* AddSystem(std::unique_ptr<EngineSystem> system);

    // One whole frame of `dt` seconds.
    void RunFrame(float dt);
    void RunFrames(int count, float dt) {
        for (int i = 0; i < count; ++i) RunFrame(dt);
    }
    // Frames until `seconds` of game time have passed.
    void RunSeconds(float seconds, float dt);

    // Ends the run after this frame; a code other than 0 is the program's exit code (a run that
    // cannot go on).
    void RequestQuit(int exitCode = 0) {
        quit_ = true;
        if (exitCode != 0) exitCode_ = exitCode;
    }
    bool quitRequested() const { return quit_; }
    int exitCode() const { return exitCode_; }

private:
    Options options_;
    Engine* previous_ = nullptr;
    int exitCode_ = 0;
    std::unique_ptr<World> world_;
    std::unique_ptr<RoutineRunner> routines_;
    std::unique_ptr<TweenRunner> tweens_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // GetSystem's answers by TypeId (the looked-up type's pointer, kept as that type's).
    mutable std::vector<uint8_t> systemFound_;
    mutable std::vector<void*> systemOf_;
    double physicsAccum_ = 0;
    bool quit_ = false;
};

}  // namespace platform

#define AXE_ENGINE_SYSTEM(ID, ORDER, TYPE)                                                                 \
    static const bool axe_engine_system_##ID = [] {                                                        \
        ::platform::EngineSystemFactories().push_back(::platform::EngineSystemFactory{                     \
            #ID, ORDER, [](::platform::Engine& e) -> std::unique_ptr<::platform::EngineSystem> { return std::make_unique<TYPE>(e); }}); \
        return true;                                                                                       \
    }()
