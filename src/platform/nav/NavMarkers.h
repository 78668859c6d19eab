// Markers that put an object's colliders into the navigation mesh: NavWalkable for the ground the
// agents walk on (its upward faces), NavObstacle for what they walk around (its whole footprint,
// plus the agents' radius). Adding, enabling, disabling or removing a marker makes the mesh build
// again when an agent next needs it; moving marked objects takes effect at the next rescan
// (NavScanner.Scan).
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class NavSystem;

class NavMarker : public Behaviour {
public:
    ~NavMarker() override;
    void Forget() { system_ = nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    NavSystem* system_ = nullptr;
};

class NavWalkable : public NavMarker {
public:
    static void Declare(Fields<NavWalkable>&) {}
};

class NavObstacle : public NavMarker {
public:
    static void Declare(Fields<NavObstacle>&) {}
};

}  // namespace platform
