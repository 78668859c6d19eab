// The trap points of one or more net traps in a level: the points no trap of this spawner occupies.
#pragma once

#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class TrapSpawner : public platform::Behaviour {
public:
    // The free trap points; placing a trap takes its point out, moving it puts the old point back
    // at the end.
    std::vector<platform::Ref<platform::SceneObject>> trapBirthPoint;

    static void Declare(platform::Fields<TrapSpawner>& f) { f.Field("trapBirthPoint", &TrapSpawner::trapBirthPoint); }

    // The point a trap goes to. First placement (lastPoint none): the first free point. A move: a
    // random free point, and lastPoint becomes free; with no other point free the trap stays on
    // lastPoint. Returns none (with a warning) when a first placement finds no free point.
    platform::SceneObject* GetPoint(platform::SceneObject* lastPoint = nullptr);
    // At least one free point remains.
    bool IsRenew() const { return !trapBirthPoint.empty(); }
};
