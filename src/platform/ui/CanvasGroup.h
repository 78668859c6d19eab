// An opacity group: its alpha multiplies every widget on its object and below (nested groups
// multiply). Widgets under a group with alpha 0 or with blocksRaycasts off are not hit by
// pointers; buttons under a group that is not interactable do not click.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform::ui {

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;  // 0..1 (clamped where it is used)
    bool blocksRaycasts = true;
    bool interactable = true;

    static void Declare(Fields<CanvasGroup>& f);
};

}  // namespace platform::ui
