/*
 * Rebuilds the path from scratch and records the position once on create, so later moves of the
 * object leave startPos unchanged.
 */
#include "beasts/BirthPoint.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(BirthPoint);

void BirthPoint::OnCreate() {
    pathList.clear();
    pathList.emplace_back(&object());
    startPos = object().position();
    for (SceneObject* c : object().children()) pathList.emplace_back(c);
}
