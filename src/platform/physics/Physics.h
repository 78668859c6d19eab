// Physics queries on the current Engine's worlds: colliders within a sphere and ray casts, each on
// a set of layers. Triggers are not met unless asked for. Queries see the scene as it is at the
// moment of the call (moved objects are brought up to date first).
#pragma once

#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Layers.h"

namespace platform {

class Collider;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;  // metres from the ray's origin
    Collider* collider = nullptr;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Colliders on `layerMask` layers that overlap the sphere (centre in world space, radius in
    // metres), oldest first.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    // The same into `out` (cleared first), which keeps its storage from call to call.
    static void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layerMask = kAllLayers,
                              QueryTriggers triggers = QueryTriggers::Ignore);
    // The nearest collider on `layerMask` layers along the ray within `maxDistance` metres; fills
    // `hit` and returns true, or returns false. `direction` need not be of unit length.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, RaycastHit& hit,
                        QueryTriggers triggers = QueryTriggers::Ignore);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, LayerMask layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);

    // Brings what moved since the last step into the physics world now, as every query does
    // first. Where the world is brought up to date changes the order in which it meets contacts
    // later, so code that once queried at a moment and no longer always does calls this there
    // instead, and plays the same either way.
    static void BringUpToDate();

    static Vec3 gravity();
    static void SetGravity(Vec3 g);
};

}  // namespace platform
