// A beast's eyes: a flat view cone that searches for the lumberjack every 0.2 s, and the mesh of the
// part of the cone that no obstacle hides. The mesh is made in the late step, only when it will be
// drawn (a run with a display, its renderer on) and something it depends on has changed since it
// was last made: the sensor's place and turn, the cone's numbers, or the obstacles within its
// reach. A run without a display casts none of its rays.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

// One ray of the drawn cone.
struct ViewCastInfo {
    bool hit = false;         // the ray met an obstacle
    platform::Vec3 point{0};  // world position where the ray ended
    float dst = 0;            // length of the ray, metres
    float angle = 0;          // the ray's world yaw, degrees
};

// The last ray end on each side of an edge of the drawn cone; the zero vector stands for none found.
struct EdgeInfo {
    platform::Vec3 pointA{0};
    platform::Vec3 pointB{0};
};

class FieldOfView : public platform::Behaviour {
public:
    // The longest reach the data may give a cone (a level is a few dozen metres across); one
    // outside 0 .. kMaxViewRadius falls back to the default 5 m.
    static constexpr float kMaxViewRadius = 50;

    float viewRadius = 5;                // reach of the cone, metres, 0 .. kMaxViewRadius
    float viewAngle = 90;                // full opening, degrees
    platform::LayerSet targetMask;       // layers searched for targets: the lumberjack's body only
    platform::LayerSet obstacleMask;     // layers that block sight
    std::vector<platform::Ref<platform::SceneObject>> visibleTargets;  // seen by the latest search
    float meshResolution = 1;            // rays per degree of the drawn cone
    int edgeResolveIterations = 4;       // halving steps when refining an edge of the drawn cone
    float edgeDstThreshold = 0.5f;       // hit-distance difference (metres) of neighbouring rays that is an edge
    platform::Ref<platform::MeshFilter> viewMeshFilter;  // receives the cone mesh
    std::shared_ptr<platform::Mesh> viewMesh;            // "View Mesh", made on the first frame

    // Seconds between two searches.
    static constexpr float kSearchPeriod = 0.2f;
    // Most rays of one drawn cone (viewAngle x meshResolution beyond it is cut to this).
    static constexpr int kMaxSteps = 2048;

    static void Declare(platform::Fields<FieldOfView>& f);

    void OnFirstFrame() override;
    void LateStep() override;

    // Stops a running search routine, then starts a new one with the period of 0.2 s.
    void StartDetection();
    void StopDetection();
    // True while the search routine runs.
    bool detecting() const { return search_.running(); }

    // One search: every collider on targetMask within viewRadius, strictly inside half the view
    // angle of the sensor's forward direction (height included) and with no obstacle in between.
    void FindVisibleTargets();
    // Rebuilds viewMesh: a fan around the sensor's origin over the rays of the cone.
    void DrawFieldOfView();
    // Rebuilds viewMesh unless it was made this frame or nothing it depends on has changed since.
    // True when it rebuilt.
    bool RefreshMesh();
    // Whether the late step makes the mesh: the run has a display and the filter's renderer is on.
    bool drawn() const;
    ViewCastInfo ViewCast(float globalAngle) const;
    EdgeInfo FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const;
    // Horizontal direction of a yaw in degrees (0 along +z, 90 along +x); a local angle is taken
    // from the sensor's own world yaw.
    platform::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

private:
    platform::Routine FindTargetsWithDelay(float delay);
    float WorldYaw() const;

    // What the drawn mesh was made from (see RefreshMesh).
    struct Made {
        platform::Vec3 origin{0};
        float yaw = 0, radius = 0, angle = 0, resolution = 0, threshold = 0;
        int iterations = 0;
        platform::LayerMask obstacles = 0;
        bool operator==(const Made&) const = default;
    };
    struct Obstacle {
        const platform::Collider* collider;
        platform::ColliderGeometry shape;
        bool operator==(const Obstacle& o) const;
    };

    platform::RoutineHandle search_;
    bool warnedSteps_ = false;
    bool made_ = false;
    int64_t checkedFrame_ = -1;
    Made madeFrom_;
    std::vector<Obstacle> obstacles_, obstaclesNow_;
    std::vector<platform::Collider*> nearObstacles_;
    // Kept for their storage: the cone is drawn anew every frame.
    std::vector<platform::Vec3> points_, vertices_;
    std::vector<platform::Vec2> uvs_;
    std::vector<uint32_t> triangles_;
    std::vector<platform::Collider*> near_;
};
