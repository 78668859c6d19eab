// Makes the solid collider on its object stand in the lumberjack's way only once he is clear of it,
// so that a net that comes up where he stands (he arms a trap by stepping on it) or drops over a beast
// next to him never shoves him aside, and from then on stops him as a rock does. The collider is off
// in the template and each time the object is shown again. Beasts are not stopped by it: they walk
// on the navigation mesh, where no net is an obstacle, and a net catches them.
#pragma once

#include <vector>

#include "platform/physics/Collider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class NetBlock : public platform::Behaviour {
public:
    platform::Ref<platform::Collider> solid;  // on this object: a sphere, or a capsule along any axis
    platform::LayerSet clearOf;               // the bodies it waits to be clear of ("Player")
    float clearance = 0.1f;                   // metres they stand off its surface before it blocks

    static void Declare(platform::Fields<NetBlock>& f) {
        f.Field("solid", &NetBlock::solid).Field("clearOf", &NetBlock::clearOf).Field("clearance", &NetBlock::clearance);
    }

    // It stops him now.
    bool blocking() const;

    void OnEnable() override;
    void OnDisable() override;
    void PhysicsStep() override;

private:
    bool Clear();
    std::vector<platform::Collider*> met_;  // kept for its storage
};
