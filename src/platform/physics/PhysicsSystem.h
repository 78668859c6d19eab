// The physics of an Engine: one PhysicsWorld per scene (dropped when the scene unloads), the binding
// of colliders and rigid bodies to it, and the fixed step of the frame loop.
//
// Each physics step, after the behaviours' own physics steps:
//   1. static and kinematic bodies and the colliders take their objects' world transforms (objects
//      whose transformVersion did not change are skipped); a dynamic body whose object was moved by
//      code is teleported; scale changes reach the shapes;
//   2. every world steps (gravity -9.81 m/s² along y);
//   3. dynamic bodies write their pose back to their objects;
//   4. the trigger events buffered in the step are handed to the behaviours, in the order of the
//      colliders' ages. Handlers may disable colliders, deactivate, destroy or create objects: a
//      pair whose collider has left the world by the time its turn comes is skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/World.h"

namespace platform {

class Collider;
class Rigidbody;
class Scene;

class PhysicsSystem : public EngineSystem, public World::Listener {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    // The physics of the current Engine, or nullptr when there is none.
    static PhysicsSystem* Current();

    void PhysicsStep(float fixedDt) override;

    // Brings the worlds up to date with the scene (done before every step and before queries).
    void Sync();
    // Sync, unless nothing changed since the last one.
    void SyncIfNeeded();
    // The world of a scene (made on first use), and every world that exists.
    PhysicsWorld& WorldOf(Scene* scene);
    const std::vector<PhysicsWorld*>& worlds() const;
    // The collider behind a shape of one of the worlds, or nullptr.
    Collider* ColliderOf(const PhysicsWorld& world, ShapeId shape) const;

    // --- binding (called by Collider and Rigidbody) ---
    void Bind(Collider& c);
    void Unbind(Collider& c);
    void ShapeChanged(Collider& c);
    void Bind(Rigidbody& rb);
    void Unbind(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb);
    PhysicsWorld* BodyWorld(const Rigidbody& rb, BodyId& id) const;
    void MoveBody(Rigidbody& rb, Vec3 target);

    // Gravity of every world, m/s² (default (0, -9.81, 0)).
    Vec3 gravity() const;
    void SetGravity(Vec3 g);

    // World::Listener
    void OnSceneUnloading(Scene& scene) override;
    void OnSceneLoaded(Scene& scene) override;

    struct State;

private:
    std::unique_ptr<State> s_;
};

}  // namespace platform
