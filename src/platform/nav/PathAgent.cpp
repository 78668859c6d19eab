/*
 * Walks a scene object along the navigation mesh, one frame step at a time. Each step finds the
 * goal, gets the mesh (which may build it), plans again if the old route no longer fits, then
 * moves, turns and notes the distance left. A step that stops early leaves the object where it is,
 * with zero velocity.
 */
#include "platform/nav/PathAgent.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/nav/NavSystem.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {

// Yaw in degrees of a horizontal direction: 0 along +z, 90 along +x.
float YawOf(Vec3 d) { return std::atan2(d.x, d.z) * math::kRad2Deg; }

}  // namespace

void PathAgent::SetDestination(Vec3 worldPoint) { destination_ = worldPoint; }
void PathAgent::ClearDestination() { destination_.reset(); }

std::optional<Vec3> PathAgent::Goal() {
    // A live target wins over the destination; without one, the destination counts again.
    if (auto* setter = object().GetComponent<AgentTarget>()) {
        if (SceneObject* t = setter->target.get()) return t->position();
        if (!destination_) return std::nullopt;
    }
    return destination_;
}

void PathAgent::Stand() {
    velocity_ = Vec3(0);
    remaining_ = 0;
    planned_ = false;
    route_.Clear();
}

void PathAgent::OnDisable() { Stand(); }

void PathAgent::FrameStep() {
    velocity_ = Vec3(0);
    std::optional<Vec3> goal = Goal();
    hasTarget_ = goal.has_value();
    if (!goal) {
        Stand();
        return;
    }
    NavSystem* nav = NavSystem::Current();
    if (!nav) return;
    NavMesh& mesh = nav->Mesh();
    if (!mesh.ready()) {
        remaining_ = 0;
        planned_ = false;
        return;
    }
    SceneObject& o = object();
    Vec3 here = o.position();
    // placedAt_ holds the object's position as read at the last plan or move, so a gap over 1 cm
    // means something else moved it.
    bool movedByOthers = planned_ && glm::length(here - placedAt_) > 0.01f;
    if (!planned_ || !route_.PlannedOn(mesh) || glm::length(*goal - plannedGoal_) > kReplanDistance || movedByOthers) {
        // A failed plan leaves planned_ false, so the next step that has a goal and a mesh tries
        // again.
        planned_ = route_.Plan(mesh, here, *goal);
        plannedGoal_ = *goal;
        placedAt_ = here;
        ++plans_;
        if (!planned_) {
            if (!warnedOffMesh_)
                log::Warn("path agent '", o.name(), "' at (", here.x, ", ", here.y, ", ", here.z,
                          ") is not near the navigation mesh; it stands until it is");
            warnedOffMesh_ = true;
            remaining_ = 0;
            return;
        }
        warnedOffMesh_ = false;
    }
    float dt = Time::delta();
    if (maxSpeed > 0 && dt > 0 && !route_.arrived()) {
        // Read before Advance(), which moves the route on and may pass this corner.
        Vec3 heading = route_.NextCorner(mesh) - here;
        Vec3 p = route_.Advance(mesh, maxSpeed * dt);
        o.SetPosition(p);
        placedAt_ = o.position();
        velocity_ = (p - here) / dt;
        heading.y = 0;
        if (glm::length(heading) > 1e-3f && rotationSpeed > 0) {
            Vec3 f = o.forward();
            float delta = math::DeltaAngle(YawOf(f), YawOf(heading));
            // At 300 degrees per second and a step of 0.02 s the turn is at most 6 degrees, so a
            // heading 90 degrees off takes 15 such steps.
            float maxTurn = rotationSpeed * dt;
            float turn = std::clamp(delta, -maxTurn, maxTurn);
            o.SetRotation(glm::normalize(math::AngleAxis(turn, {0, 1, 0}) * o.rotation()));
        }
    }
    remaining_ = route_.RemainingDistance(mesh);
}

}  // namespace platform

AXE_COMPONENT_NAMED(platform::PathAgent, PathAgent);
AXE_COMPONENT_NAMED(platform::AgentTarget, AgentTarget);
