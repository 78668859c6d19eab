// One coin of the coin flight: where its flight starts and how far start points scatter.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class FlyCoin : public platform::Behaviour {
public:
    platform::Vec3 startPos{0};
    // Half-width of the random scatter of start points, canvas units.
    float range = 100;

    static void Declare(platform::Fields<FlyCoin>& f) { f.Field("startPos", &FlyCoin::startPos).Field("range", &FlyCoin::range); }
};
