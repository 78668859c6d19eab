// The navigation of an Engine: the navigation mesh of the loaded level, built from the colliders
// of the enabled NavWalkable and NavObstacle markers when an agent first needs it after the set of
// markers changed, and again on NavScanner.Scan().
#pragma once

#include "platform/engine/Engine.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavPrebuild.h"
#include "platform/scene/World.h"

#include <vector>

namespace platform {

class NavMarker;
struct ColliderGeometry;

// The space a collider's shape keeps agents out of, as the NavObstacle markers' shapes do: its
// outline in the ground plane and its heights, the ground up to `agentHeight` metres below it
// included; into `v`, whose outline's storage is reused.
void ObstacleVolume(const ColliderGeometry& shape, float agentHeight, NavVolume& v);

class NavSystem : public EngineSystem, public World::Listener {
public:
    explicit NavSystem(Engine& engine);
    ~NavSystem() override;

    static NavSystem* Current();

    // The mesh, built first if the markers changed since the last build.
    NavMesh& Mesh();
    // Builds now with these settings (the scanner's, or the defaults).
    Result Rebuild(const NavBuildSettings& settings);
    Result Rebuild();
    void MarkDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // The settings a rebuild takes: the scanner's, or the defaults.
    NavBuildSettings settings() const;
    int buildCount() const { return builds_; }
    // What the markers give now (for tests and tools).
    NavGeometry Gather() const;
    // The same into `g`, reusing its storage (its obstacles' outlines too).
    void GatherInto(NavGeometry& g) const;

    void OnSceneUnloading(Scene&) override { dirty_ = true; }
    // Starts building the mesh of the markers' geometry as it is now on another thread, while agents
    // use the mesh: for one who sees the ground change before the markers do (the autopilot's map
    // sees a felled tree's collider go), so that the rebuild the markers' change then asks for
    // finds it made.
    void Prepare();

    // Called by the markers.
    void AddMarker(NavMarker* m);
    void RemoveMarker(NavMarker* m);

private:
    Engine& engine_;
    NavSystem* previous_ = nullptr;
    NavMesh mesh_;
    std::vector<NavMarker*> markers_;
    bool dirty_ = true;
    int builds_ = 0;
    bool warnedEmpty_ = false;
    bool wanted_ = false;         // an agent has asked for the mesh
    NavGeometry gathered_;  // kept for its storage between builds
    NavPrebuild prebuild_;
};

}  // namespace platform
