#include "beasts/FieldOfView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(FieldOfView);

void FieldOfView::Declare(Fields<FieldOfView>& f) {
    f.Field("viewRadius", &FieldOfView::viewRadius)
        .Within(0.0f, kMaxViewRadius, 5.0f)
        .Field("viewAngle", &FieldOfView::viewAngle)
        .Field("targetMask", &FieldOfView::targetMask)
        .Field("obstacleMask", &FieldOfView::obstacleMask)
        .Field("meshResolution", &FieldOfView::meshResolution)
        .Field("edgeResolveIterations", &FieldOfView::edgeResolveIterations)
        .Field("edgeDstThreshold", &FieldOfView::edgeDstThreshold)
        .Field("viewMeshFilter", &FieldOfView::viewMeshFilter);
}

void FieldOfView::OnFirstFrame() {
    viewMesh = std::make_shared<Mesh>("View Mesh");
    if (viewMeshFilter) viewMeshFilter->SetMesh(viewMesh);
    StartDetection();
}

void FieldOfView::LateStep() {
    if (!viewMesh) return;
    // The mesh's rays, which were cast here every frame, brought the physics world up to date at
    // this moment; it still is, drawn or not, so that a run plays the same with a display and
    // without (a session recorded in a window and played again headless).
    Physics::BringUpToDate();
    if (drawn()) RefreshMesh();
}

bool FieldOfView::drawn() const {
    if (!Engine::HasCurrent() || Engine::Current().options().headless || !viewMeshFilter) return false;
    const MeshRenderer* r = viewMeshFilter->object().GetComponent<MeshRenderer>();
    return r && r->isActiveAndEnabled();
}

bool FieldOfView::Obstacle::operator==(const Obstacle& o) const {
    const ColliderGeometry &a = shape, &b = o.shape;
    return collider == o.collider && a.kind == b.kind && a.center == b.center && a.rotation == b.rotation &&
           a.halfExtents == b.halfExtents && a.radius == b.radius && a.height == b.height;
}

bool FieldOfView::RefreshMesh() {
    if (!viewMesh) return false;  // before the first frame
    const int64_t frame = Time::frameCount();
    if (frame == checkedFrame_) return false;
    checkedFrame_ = frame;
    // Every ray of the cone stays within its reach, so it can meet only what overlaps the sphere of
    // that radius: with the sensor and those shapes where they were, the rays come out the same.
    const Made now{object().position(), WorldYaw(),          viewRadius,           viewAngle,
                   meshResolution,      edgeDstThreshold,    edgeResolveIterations, obstacleMask.mask};
    Physics::OverlapSphere(now.origin, std::max(viewRadius, 0.0f), nearObstacles_, obstacleMask.mask);
    obstaclesNow_.clear();
    for (const Collider* c : nearObstacles_) obstaclesNow_.push_back({c, c->worldGeometry()});
    if (made_ && now == madeFrom_ && obstaclesNow_ == obstacles_) return false;
    std::swap(obstacles_, obstaclesNow_);
    madeFrom_ = now;
    made_ = true;
    DrawFieldOfView();
    return true;
}

void FieldOfView::StartDetection() {
    StopDetection();
    search_ = StartRoutine(FindTargetsWithDelay(kSearchPeriod));
}

// Dropping the handle after the stop lets this be called again without harm, and StartDetection
// relies on it to keep a single search running. Targets already found stay in visibleTargets.
void FieldOfView::StopDetection() {
    if (search_) StopRoutine(search_);
    search_ = {};
}

Routine FieldOfView::FindTargetsWithDelay(float delay) {
    // The wait comes before the search, so a restart yields its first result only after one full
    // delay. The loop has no exit of its own and runs until the routine is stopped.
    while (true) {
        co_await Seconds(delay);
        FindVisibleTargets();
    }
}

float FieldOfView::WorldYaw() const { return object().eulerAngles().y; }

void FieldOfView::FindVisibleTargets() {
    visibleTargets.clear();
    const Vec3 origin = object().position();
    const Vec3 forward = object().forward();
    Physics::OverlapSphere(origin, viewRadius, near_, targetMask.mask);
    for (Collider* c : near_) {
        SceneObject& target = c->object();
        const Vec3 to = target.position() - origin;
        const Vec3 dir = math::Normalized(to);
        if (math::Angle(forward, dir) < viewAngle / 2) {
            const float dist = glm::length(to);
            if (!Physics::Raycast(origin, dir, dist, obstacleMask.mask)) visibleTargets.emplace_back(&target);
        }
    }
}

Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += WorldYaw();
    const float a = angleInDegrees * math::kDeg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}

ViewCastInfo FieldOfView::ViewCast(float globalAngle) const {
    const Vec3 dir = DirFromAngle(globalAngle, true);
    const Vec3 origin = object().position();
    RaycastHit hit;
    if (Physics::Raycast(origin, dir, viewRadius, obstacleMask.mask, hit)) return {true, hit.point, hit.distance, globalAngle};
    // A miss counts as a ray of full length, so two neighbouring misses have equal dst and never
    // look like an edge.
    return {false, origin + dir * viewRadius, viewRadius, globalAngle};
}

// Halves the angle between two neighbouring rays to close in on the edge between them. Rays at 10
// and 11 degrees with 4 iterations leave a gap of 1/16 degree. A side that no refined ray fell on
// keeps the zero vector, which DrawFieldOfView skips.
EdgeInfo FieldOfView::FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const {
    float minAngle = minViewCast.angle;
    float maxAngle = maxViewCast.angle;
    Vec3 minPoint(0), maxPoint(0);
    for (int i = 0; i < edgeResolveIterations; ++i) {
        const float angle = (minAngle + maxAngle) / 2;
        const ViewCastInfo cast = ViewCast(angle);
        // Always against the first ray: the refined ray belongs to its side when it agrees with it.
        const bool dstExceeded = std::abs(minViewCast.dst - cast.dst) > edgeDstThreshold;
        if (cast.hit == minViewCast.hit && !dstExceeded) {
            minAngle = angle;
            minPoint = cast.point;
        } else {
            maxAngle = angle;
            maxPoint = cast.point;
        }
    }
    return {minPoint, maxPoint};
}

void FieldOfView::DrawFieldOfView() {
    if (!viewMesh) return;  // before the first frame
    const float wanted = viewAngle * meshResolution;
    int stepCount = std::isfinite(wanted) ? math::RoundToEven(std::clamp(wanted, -1.0f, float(kMaxSteps + 1))) : 0;
    if (stepCount > kMaxSteps) {
        if (!warnedSteps_)
            log::Warn("view cone '", object().name(), "': ", viewAngle, " degrees at ", meshResolution,
                      " rays per degree is more than ", kMaxSteps, " rays; drawing ", kMaxSteps);
        warnedSteps_ = true;
        stepCount = kMaxSteps;
    }
    // With no step at all the cone is the single ray at its left edge (and draws nothing), instead
    // of a division by zero that would turn every angle into NaN.
    const float stepAngle = stepCount > 0 ? viewAngle / static_cast<float>(stepCount) : 0.0f;
    const float yaw = WorldYaw();

    std::vector<Vec3>& points = points_;
    points.clear();
    ViewCastInfo previous;
    for (int i = 0; i <= stepCount; ++i) {
        const float angle = yaw - viewAngle / 2 + stepAngle * static_cast<float>(i);
        const ViewCastInfo cast = ViewCast(angle);
        if (i > 0) {
            const bool dstExceeded = std::abs(previous.dst - cast.dst) > edgeDstThreshold;
            if (previous.hit != cast.hit || (previous.hit && cast.hit && dstExceeded)) {
                const EdgeInfo edge = FindEdge(previous, cast);
                if (edge.pointA != Vec3(0)) points.push_back(edge.pointA);
                if (edge.pointB != Vec3(0)) points.push_back(edge.pointB);
            }
        }
        points.push_back(cast.point);
        previous = cast;
    }

    std::vector<Vec3>& vertices = vertices_;
    std::vector<Vec2>& uvs = uvs_;  // v: the share of the reach from the origin, for a fill that fades outwards
    vertices.clear();
    uvs.clear();
    vertices.emplace_back(0);
    uvs.emplace_back(0.5f, 0.0f);
    const Vec3 origin = object().position();
    for (const Vec3& p : points) {
        vertices.push_back(object().InverseTransformPoint(p));
        uvs.emplace_back(0.5f, viewRadius > 0 ? std::min(glm::length(p - origin) / viewRadius, 1.0f) : 1.0f);
    }
    std::vector<uint32_t>& triangles = triangles_;
    triangles.clear();
    for (uint32_t k = 1; k + 1 < vertices.size(); ++k) {
        triangles.push_back(0);
        triangles.push_back(k);
        triangles.push_back(k + 1);
    }

    viewMesh->Assign(vertices, uvs, triangles);
    viewMesh->RecalculateNormals();
}
