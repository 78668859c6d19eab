// A beast's bite reach: a trigger volume that knows whether the lumberjack's body ("PlayerBody")
// is inside it.
#pragma once

#include "platform/physics/Collider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class BeastAtkArea : public platform::Behaviour {
public:
    bool isAttack = false;  // the lumberjack's body is in reach

    static void Declare(platform::Fields<BeastAtkArea>&) {}

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};
