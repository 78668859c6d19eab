/*
 * Binds the group's three settings to field names and registers the component; no drawing or hit
 * testing happens here.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/ComponentRegistry.h"

namespace platform::ui {

void CanvasGroup::Declare(Fields<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("interactable", &CanvasGroup::interactable);
}

}  // namespace platform::ui

AXE_COMPONENT_NAMED(platform::ui::CanvasGroup, CanvasGroup);
