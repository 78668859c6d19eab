// On every instance a pool hands out: the pool it belongs to and an optional lifetime after which
// it goes back by itself.
#pragma once

#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class ObjectInfo : public platform::Behaviour {
public:
    // Seconds after each activation at which the instance returns to its pool; 0: never by itself.
    float lifetime = 0;
    std::string poolName;

    static void Declare(platform::Fields<ObjectInfo>& f) { f.Field("lifetime", &ObjectInfo::lifetime).Field("poolName", &ObjectInfo::poolName); }

    void OnEnable() override;

private:
    platform::Routine CountDown(float seconds);
};
