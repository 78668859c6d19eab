// The physics service: one simulated world of bodies and their shapes, on Bullet. It knows nothing
// of scene objects: callers hold small ids (with a generation, so a stale id is detected and
// ignored) and pass plain values. The scene side (Collider, Rigidbody, PhysicsSystem) turns
// behaviours into these calls.
//
// A body is static (never moves unless placed), kinematic (placed by its owner, pushes dynamic
// bodies, is never pushed) or dynamic (moved by gravity, velocity and contacts). A body has solid
// shapes (which collide as one compound) and trigger shapes (which follow the body and report
// overlaps instead of colliding). Units: metres, seconds, kilograms; gravity -9.81 m/s² along y.
//
// Trigger overlaps are found after each step, buffered and handed out as events:
//   Enter  in the first step in which the two shapes overlap,
//   Stay   in every further step of the overlap,
//   Exit   in the first step in which they no longer overlap.
// A pair is reported when one shape is a trigger, their layers collide, they belong to different
// bodies and at least one of the two bodies is not static. Removing a shape (or its body) drops its
// pairs without an Exit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Layers.h"

namespace platform {

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no body
    explicit operator bool() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};

struct ShapeId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no shape
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ShapeId&) const = default;
};

enum class BodyType : uint8_t { Static, Kinematic, Dynamic };

// Axes held still (true = locked).
struct AxisLock {
    bool x = false, y = false, z = false;
    bool operator==(const AxisLock&) const = default;
    bool any() const { return x || y || z; }
};

struct BodyDef {
    BodyType type = BodyType::Static;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float mass = 1;  // kg, dynamic bodies only; values below 0.0001 are raised to it
    bool useGravity = true;
    float drag = 0;  // per second: each step the velocity is divided by (1 + drag * dt)
    AxisLock freezePosition;
    AxisLock freezeRotation;
    uint64_t user = 0;  // the owner's own number, handed back by userOf
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

struct ShapeDef {
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1};         // box: full edge lengths along local x, y, z (m)
    float radius = 0.5f;  // sphere and capsule (m)
    float height = 2;     // capsule: total height along local y, both caps included (m)
    // World scale of the shape's dimensions. Dimensions are clamped to at least 0.5 mm, so a scale of
    // zero (an object growing from nothing) gives a tiny shape, never a degenerate one.
    Vec3 scale{1};
    // Pose relative to the body (metres, not scaled by anything).
    Vec3 localPosition{0};
    Quat localRotation{1, 0, 0, 0};
    bool isTrigger = false;
    int layer = 0;  // 0..31
    uint64_t user = 0;
};

struct TriggerEvent {
    enum class Kind : uint8_t { Enter, Stay, Exit };
    Kind kind = Kind::Enter;
    // The two shapes, `a` the older one (created first). At least one of them is a trigger.
    ShapeId a, b;
};

struct RayHit {
    ShapeId shape;
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;  // metres from the ray's origin
};

enum class QueryTriggers : uint8_t { Ignore, Collide };

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetGravity(Vec3 g);
    Vec3 gravity() const;

    // --- bodies ---
    BodyId CreateBody(const BodyDef& def);
    // Removes the body with all its shapes (their trigger pairs end without an Exit).
    void DestroyBody(BodyId id);
    bool IsValid(BodyId id) const;
    void SetBodyType(BodyId id, BodyType type);
    BodyType bodyType(BodyId id) const;
    void SetMass(BodyId id, float kg);
    void SetUseGravity(BodyId id, bool on);
    void SetDrag(BodyId id, float perSecond);
    void SetFreeze(BodyId id, AxisLock position, AxisLock rotation);
    uint64_t userOf(BodyId id) const;

    // Static and kinematic bodies are placed there at once; a dynamic body is teleported there (its
    // velocity is kept).
    void SetTransform(BodyId id, Vec3 position, Quat rotation);
    Vec3 position(BodyId id) const;
    Quat rotation(BodyId id) const;
    // Linear velocity in m/s (dynamic bodies; kinematic bodies report the speed of their last move).
    Vec3 velocity(BodyId id) const;
    void SetVelocity(BodyId id, Vec3 v);
    // Moves the body to `target` during the next step. A kinematic body gets there exactly and pushes
    // what is in the way; a dynamic body is driven there through its velocity for that one step (so
    // walls and other bodies stop it), and afterwards keeps the velocity it had, plus what gravity and
    // contacts added in that step.
    void MovePosition(BodyId id, Vec3 target);
    bool IsSleeping(BodyId id) const;

    // --- shapes ---
    ShapeId AddShape(BodyId body, const ShapeDef& def);
    void RemoveShape(ShapeId id);
    // Changes a shape in place (geometry, scale, local pose, layer); its trigger pairs go on while it
    // still overlaps. Turning a solid shape into a trigger or back replaces it: the new id is
    // returned (pairs of the old one end without an Exit). Returns the id, or none for a stale one.
    ShapeId UpdateShape(ShapeId id, const ShapeDef& def);
    bool IsValid(ShapeId id) const;
    const ShapeDef* shapeDef(ShapeId id) const;
    BodyId bodyOf(ShapeId id) const;
    uint64_t userOf(ShapeId id) const;

    // --- simulation ---
    // One fixed step of `dt` seconds (0.02 in the game), then the trigger pairs are found.
    void Step(float dt);
    // The trigger events of the latest step, ordered by the two shapes' ages.
    const std::vector<TriggerEvent>& triggerEvents() const;

    // --- queries (both see the world as it is now) ---
    // Shapes on `layerMask` layers that overlap the sphere, oldest first.
    std::vector<ShapeId> OverlapSphere(Vec3 center, float radius, LayerMask layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore) const;
    // The same into `out` (cleared first), which keeps its storage from call to call.
    void OverlapSphere(Vec3 center, float radius, std::vector<ShapeId>& out, LayerMask layerMask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::Ignore) const;
    // The nearest shape on `layerMask` layers that the ray meets within `maxDistance` metres. A ray that
    // starts inside a shape does not meet that shape. A zero direction meets nothing.
    std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask = kAllLayers,
                                  QueryTriggers triggers = QueryTriggers::Ignore) const;

    size_t bodyCount() const;
    size_t shapeCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
