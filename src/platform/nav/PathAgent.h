// A path agent: moves and turns its scene object along the navigation mesh towards the target set
// by the AgentTarget on the same object (or a destination given in code).
//
// Every frame step it re-plans when the target has moved more than 0.1 m since the last plan (or
// the mesh was rebuilt, or something else moved the object), walks at most maxSpeed * dt along the
// path on the mesh surface and turns about the world's up axis towards where it is heading, at most
// rotationSpeed * dt degrees. With maxSpeed 0 or without a target it stands still and does not turn.
// Both speeds may be changed at any time and take effect at once.
#pragma once

#include <optional>

#include "platform/core/Math.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class AgentTarget;

class PathAgent : public Behaviour {
public:
    float maxSpeed = 2;          // m/s
    float rotationSpeed = 300;   // degrees per second
    // Re-plan when the target has moved farther than this since the last plan (m).
    static constexpr float kReplanDistance = 0.1f;

    // A fixed destination for agents without an AgentTarget (cleared by ClearDestination).
    void SetDestination(Vec3 worldPoint);
    void ClearDestination();

    // A target or destination to go to.
    bool hasTarget() const { return hasTarget_; }
    // Metres left along the path (0 without a target or path).
    float remainingDistance() const { return remaining_; }
    // The path reaches the target (false while it is unreachable and the agent heads for the
    // nearest point it can reach).
    bool pathComplete() const { return planned_ && !route_.partial(); }
    bool reachedEnd() const { return planned_ && route_.arrived(); }
    // The agent's movement in the last frame step, m/s.
    Vec3 velocity() const { return velocity_; }
    // Plans made so far (for tests and benchmarks).
    int planCount() const { return plans_; }

    void FrameStep() override;
    void OnDisable() override;

    static void Declare(Fields<PathAgent>& f) {
        f.Field("maxSpeed", &PathAgent::maxSpeed).Field("rotationSpeed", &PathAgent::rotationSpeed);
    }

private:
    std::optional<Vec3> Goal();
    void Stand();

    NavRoute route_;
    bool planned_ = false;
    bool hasTarget_ = false;
    float remaining_ = 0;
    Vec3 plannedGoal_{0};
    Vec3 placedAt_{0};  // where this agent last put its object
    Vec3 velocity_{0};
    std::optional<Vec3> destination_;
    int plans_ = 0;
    bool warnedOffMesh_ = false;
};

// Sets the scene object a PathAgent on the same object follows; none: the agent stands.
class AgentTarget : public Behaviour {
public:
    Ref<SceneObject> target;

    static void Declare(Fields<AgentTarget>& f) { f.Field("target", &AgentTarget::target); }
};

}  // namespace platform
