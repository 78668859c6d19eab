/*
 * Deals out trap points by removing them from trapBirthPoint and takes a trap's old point back
 * when it asks for another.
 */
#include "beasts/TrapSpawner.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(TrapSpawner);

SceneObject* TrapSpawner::GetPoint(SceneObject* lastPoint) {
    if (lastPoint && trapBirthPoint.empty()) {
        trapBirthPoint.emplace_back(lastPoint);
        return lastPoint;
    }
    if (trapBirthPoint.empty()) {
        // More traps than points: the trap keeps the place the level gave it.
        log::Warn("trap spawner '", object().name(), "' has no free trap point left; a trap stays where the level put it");
        return nullptr;
    }
    const int count = static_cast<int>(trapBirthPoint.size());
    // A trap's first request takes the front entry, so first requests follow list order; later
    // ones are random.
    const int index = lastPoint ? Random::Global().Range(0, count) : 0;
    SceneObject* point = trapBirthPoint[static_cast<size_t>(index)].get();
    trapBirthPoint.erase(trapBirthPoint.begin() + index);
    // Returned after the draw, so the entry added here cannot be the one just drawn.
    if (lastPoint) trapBirthPoint.emplace_back(lastPoint);
    return point;
}
