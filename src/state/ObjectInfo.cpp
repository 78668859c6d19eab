/*
 * Hands a pooled object back to its pool when its lifetime runs out.
 */
#include "state/ObjectInfo.h"

#include "platform/scene/ComponentRegistry.h"
#include "state/ObjectPoolManager.h"

AXE_COMPONENT(ObjectInfo);

void ObjectInfo::OnEnable() {
    // Zero or less means no timed return.
    if (lifetime > 0) StartRoutine(CountDown(lifetime));
}

platform::Routine ObjectInfo::CountDown(float seconds) {
    co_await platform::Seconds(seconds);
    ObjectPoolManager::instance().RemoveGameObject(poolName, &object());
}
