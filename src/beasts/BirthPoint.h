// A beast's birth point in a level: itself and its children, in child order, are the patrol path of
// the beast born there (it walks back to the birth point after the last child).
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class BirthPoint : public platform::Behaviour {
public:
    std::vector<platform::Ref<platform::SceneObject>> pathList;  // built on create
    platform::Vec3 startPos{0};                                  // world position, recorded on create

    static void Declare(platform::Fields<BirthPoint>&) {}

    void OnCreate() override;
};
