// The world: every loaded scene, every behaviour in creation order, deferred destruction and
// scene loading. The frame loop (platform/app) calls its phases in this order each frame:
//
//   1. RunFirstFrames   OnFirstFrame for behaviours that are active and enabled and have not had it
//   2. physics steps    RunPhysicsSteps for behaviours, then the physics world steps and reports triggers
//   3. RunFrameSteps
//   4. routines and delayed calls resume          (platform/routine)
//   5. tweens and animation controllers advance   (platform/tween, platform/anim)
//   6. RunLateSteps
//   7. render
//   8. end-of-frame routines; EndOfFrame removes destroyed objects and performs a requested scene load
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"

namespace platform {

class Scene {
public:
    const std::string& name() const { return name_; }
    // Top-level objects in order.
    std::vector<SceneObject*> roots() const;
    bool persistent() const { return persistent_; }

private:
    friend class World;
    friend class SceneObject;
    std::string name_;
    bool persistent_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

class World {
public:
    // Told about lifecycle events by the world (routines, tweens, physics, rendering listen).
    class Listener {
    public:
        virtual ~Listener() = default;
        // The behaviour's object stopped being active in the hierarchy (routines end here).
        virtual void OnBehaviourDeactivated(Behaviour&) {}
        // The behaviour is about to be removed (with its object, or alone).
        virtual void OnBehaviourRemoved(Behaviour&) {}
        // The object is about to be removed (after its behaviours were told).
        virtual void OnObjectRemoved(SceneObject&) {}
        // A scene was made active after a load (its objects exist and are awake).
        virtual void OnSceneLoaded(Scene&) {}
        // A scene is about to be unloaded.
        virtual void OnSceneUnloading(Scene&) {}
    };

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // --- objects ---
    // A new active object under `parent` (nullptr: the top level of the active scene). With
    // awake = false its behaviours get no lifecycle moments until Awaken is called on the tree;
    // template instantiation builds that way so that the whole tree exists first.
    SceneObject* NewObject(std::string name, SceneObject* parent = nullptr, bool awake = true);
    // Starts the lifecycle of a tree built with awake = false: OnCreate and OnEnable of its active
    // behaviours, depth first, before it returns.
    void Awaken(SceneObject* root);
    // Deferred to the end of the frame. Destroying an object destroys its children and behaviours.
    void Destroy(Object* object);

    // --- finding (active objects only, active scene first, then the objects kept across loads) ---
    SceneObject* Find(std::string_view name) const;
    // Tagged objects are listed by tag, so these cost what the tag's objects count, whatever else
    // the scene holds; within a scene they come in the order they were given the tag.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // The same into `out` (cleared first), which keeps its storage from call to call.
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    // Behaviours are listed by their own type, so these cost what the behaviours of type T count,
    // whatever else the world holds. The first (oldest) such behaviour on an active object:
    template <class T>
    T* FindComponent() const {
        Behaviour* best = nullptr;
        for (const auto& list : byType_) {
            if (!ListIsA<T>(list)) continue;
            for (Behaviour* b : list)
                if (Found(b)) {
                    if (!best || b->registryIndex_ < best->registryIndex_) best = b;
                    break;
                }
        }
        return static_cast<T*>(best);
    }

    // Every such behaviour on an active object, in creation order.
    template <class T>
    std::vector<T*> FindAllComponents() const {
        std::vector<T*> out;
        FindAllComponents<T>(out);
        return out;
    }
    // The same into `out` (cleared first), which keeps its storage from call to call.
    template <class T>
    void FindAllComponents(std::vector<T*>& out) const {
        out.clear();
        int lists = 0;
        for (const auto& list : byType_) {
            if (!ListIsA<T>(list)) continue;
            ++lists;
            for (Behaviour* b : list)
                if (Found(b)) out.push_back(static_cast<T*>(b));
        }
        if (lists > 1)
            std::sort(out.begin(), out.end(), [](const T* a, const T* b) {
                return static_cast<const Behaviour*>(a)->registryIndex_ < static_cast<const Behaviour*>(b)->registryIndex_;
            });
    }

    // --- scenes ---
    Scene& activeScene() { return *active_; }
    const std::string& activeSceneName() const { return active_->name_; }
    // Loads `name` at the end of this frame: every object of the active scene is destroyed except
    // those kept with DontDestroyOnLoad.
    void LoadScene(std::string name);
    bool sceneLoadPending() const { return !pendingLoad_.empty(); }
    // Finds and reads a scene by name and returns what builds it into the new, empty active scene,
    // or nothing (after logging why) when there is no such scene or it cannot be read. The current
    // scene is unloaded only once the next one is ready, so a failed load leaves the game as it was.
    using SceneBuild = std::function<void(World&)>;
    using SceneLoader = std::function<SceneBuild(const std::string& name)>;
    void SetSceneLoader(SceneLoader loader) { loader_ = std::move(loader); }
    // Scenes made by code (tests, tools); looked up before the loader.
    void RegisterSceneBuilder(std::string name, std::function<void(World&)> build);
    // Keeps a top-level object (and its tree) alive across scene loads.
    void DontDestroyOnLoad(SceneObject* object);
    // Makes `name` the active scene now, destroying the current one at once. For tests and start-up
    // only: never call it from inside a frame. False (the current scene stays) when it cannot load.
    bool LoadSceneNow(const std::string& name);
    // While the read-ahead queue is on (platform/scene/ReadAhead.h: the browser), a scene asked for
    // with LoadScene is read in a step of its own between frames and built at the end of the first
    // frame after that step; elsewhere it is read and built at the end of the frame that asked.

    // --- frame phases ---
    void RunFirstFrames();
    void RunPhysicsSteps();
    void RunFrameSteps();
    void RunLateSteps();
    void EndOfFrame();

    void AddListener(Listener* l);
    void RemoveListener(Listener* l);

    // Number of live behaviours (for tests and the report).
    size_t behaviourCount() const;

    // Internal: keeps a behaviour's enabled state in step with its object.
    void UpdateBehaviourState(Behaviour* b);
    void RegisterBehaviour(Behaviour* b);
    void OnDeactivated(Behaviour* b);
    // Internal: keeps the lists by tag (SceneObject::SetTag calls it).
    void Retagged(SceneObject* o, const std::string& oldTag);

private:
    // Each listener in turn (one that goes while being told is not told again; none is copied).
    template <class F>
    void TellListeners(F&& f) {
        for (size_t i = 0; i < listeners_.size(); ++i) f(*listeners_[i]);
    }
    static bool Found(const Behaviour* b) { return b && b->object().activeInHierarchy() && !b->destroyRequested(); }
    // Whether the behaviours of one own type's list are T's (asked of any one of them).
    template <class T>
    static bool ListIsA(const std::vector<Behaviour*>& list) {
        for (Behaviour* b : list)
            if (b) return IsA<T>(*b);
        return false;
    }
    void RemoveNow(SceneObject* o);
    void RemoveBehaviourNow(Behaviour* b);
    // OnDisable, OnDestroy and the listeners for a behaviour that goes; takes it out of the frame loop.
    void EndBehaviour(Behaviour* b);
    void TellRemoved(SceneObject* o);
    void ProcessDestroyQueue();
    void UnloadScene(Scene* scene);
    // What builds scene `name` (reading its file), or nothing after logging why.
    SceneBuild FindBuild(const std::string& name);
    // Replaces the active scene with what `build` makes; false (the scene stays) without a build.
    bool BuildScene(const std::string& name, const SceneBuild& build);
    void Compact();
    SceneObject* FindIn(const Scene& s, std::string_view name) const;
    void Untag(SceneObject* o);
    const std::vector<SceneObject*>* Tagged(std::string_view tag) const;

    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> activeOwned_;
    Scene* active_ = nullptr;
    std::vector<Behaviour*> behaviours_;  // creation order; nullptr where one was removed
    // Beside each of behaviours_: the steps it is known to do nothing in (Behaviour::k*Step bits),
    // read without touching the behaviour; and the same known of each own type (by TypeId).
    std::vector<uint8_t> quiet_;
    std::vector<uint8_t> quietTypes_;
    template <class Step>
    void RunSteps(uint8_t kind, Step&& step);
    bool firstFramesDue_ = true;          // a behaviour was enabled since RunFirstFrames last looked
    std::vector<std::vector<Behaviour*>> byType_;  // the same by own TypeId, each in creation order
    std::vector<Object*> destroyQueue_;
    std::vector<Listener*> listeners_;
    std::string pendingLoad_;
    // A scene read ahead of its build (see LoadScene): its name and what builds it, and whether its
    // read is queued. The queued read holds `alive_` weakly, so a world that is gone is not read for.
    std::string preparedFor_;
    SceneBuild preparedBuild_;
    bool readQueued_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    SceneLoader loader_;
    std::map<std::string, std::function<void(World&)>> builders_;
    // Objects by tag ("Untagged" ones are not listed).
    std::map<std::string, std::vector<SceneObject*>, std::less<>> tagged_;
    World* previous_ = nullptr;
    bool tombstones_ = false;
};

// Shorthands for the current world.
SceneObject* NewObject(std::string name, SceneObject* parent = nullptr);
void Destroy(Object* object);
SceneObject* FindObject(std::string_view name);
SceneObject* FindWithTag(std::string_view tag);

}  // namespace platform
