// The navigation service: a navigation mesh built with Recast from plain geometry (walkable
// triangles and obstacle volumes), paths found on it with Detour, and routes that an agent walks
// along the mesh surface. It knows nothing of scene objects; NavSystem feeds it from the colliders
// marked walkable or as obstacles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace platform {

struct NavBuildSettings {
    float cellSize = 0.15f;     // horizontal size of a voxel, m; raised on big levels (see maxCells)
    float cellHeight = 0.05f;   // vertical size of a voxel, m: agents stand within this of the ground
    float agentHeight = 1.6f;   // m: the clearance an agent needs
    float agentRadius = 0.4f;   // m: agents keep this far from edges and obstacles
    // m: agents keep this much farther from the outer edges of the ground (a shore, a drop) than
    // from obstacles, so that a long body (a beast's head) stays over the ground at an edge.
    float edgeMargin = 0;
    float agentMaxClimb = 0.4f;  // m: the highest step an agent walks up
    float agentMaxSlope = 45;   // degrees: steeper ground is not walkable
    // The voxel grid has at most this many cells along x and z (512 gives a 77 m level at 0.15 m);
    // beyond it the cells grow, so no level makes the build hang or run out of memory.
    int maxCells = 512;
};

// A space no agent may enter: a convex outline in the ground plane (x, z) and a height range.
struct NavVolume {
    std::vector<Vec2> outline;  // (x, z) corners of a convex polygon, either winding
    float yMin = 0;
    float yMax = 0;
};

struct NavGeometry {
    std::vector<Vec3> vertices;   // world positions
    std::vector<int> triangles;   // three vertex indices each; faces that look up are walkable
    std::vector<NavVolume> obstacles;
};


struct NavPath {
    enum class Status { None, Complete, Partial };
    Status status = Status::None;  // Partial: the goal is unreachable; the path ends as near as it gets
    std::vector<Vec3> corners;     // from the start (on the mesh) to the end, corners of the straight path
    float length = 0;              // metres along the corners
};

class NavRoute;

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh. On failure the mesh is empty and the result says why.
    Result Build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
    void Clear();
    bool ready() const;
    // Grows with every build or clear (routes planned on an older mesh plan again).
    uint32_t version() const;
    int polygonCount() const;
    // The horizontal cell size the mesh was built with, metres (the settings' one, raised on big levels).
    float cellSize() const;

    // The nearest point on the mesh within `searchHalfExtents` of p, if any.
    std::optional<Vec3> ClosestPoint(Vec3 p, Vec3 searchHalfExtents = {2, 4, 2}) const;
    NavPath FindPath(Vec3 from, Vec3 to) const;
    // The same into `out`, which keeps its storage from call to call; false when there is no path.
    bool FindPath(Vec3 from, Vec3 to, NavPath& out) const;

    struct Impl;

private:
    friend class NavRoute;
    // Sets the mesh up from built data (which it then owns); false with r.error set when it cannot.
    bool Start(unsigned char* data, int dataSize, int polygons, float cellSize, const NavBuildSettings& s, Result& r);
    std::unique_ptr<Impl> impl_;
};

// One agent's way to a goal: plans a path and walks it, keeping to the mesh surface.
class NavRoute {
public:
    NavRoute();
    ~NavRoute();
    NavRoute(const NavRoute&) = delete;
    NavRoute& operator=(const NavRoute&) = delete;

    // Plans from `from` to `goal`; false when either is not near the mesh. An unreachable goal gives
    // a route to the nearest reachable point (partial()).
    bool Plan(const NavMesh& mesh, Vec3 from, Vec3 goal);
    void Clear();
    bool planned() const { return planned_; }
    // Planned on this mesh as it is now.
    bool PlannedOn(const NavMesh& mesh) const;
    bool partial() const { return partial_; }

    // Walks up to `distance` metres along the route; returns the new position, on the mesh.
    Vec3 Advance(const NavMesh& mesh, float distance);
    Vec3 position() const;
    // Where the route ends (the goal, or the nearest reachable point).
    Vec3 end() const;
    // The point the route heads for next (a corner or the end).
    Vec3 NextCorner(const NavMesh& mesh);
    // Metres left along the route.
    float RemainingDistance(const NavMesh& mesh);
    bool arrived() const { return arrived_; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    bool planned_ = false;
    bool partial_ = false;
    bool arrived_ = false;
    uint32_t meshVersion_ = 0;
    const NavMesh* mesh_ = nullptr;
};

}  // namespace platform
