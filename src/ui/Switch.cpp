/*
 * Flips a flag and its picture together, with a tap sound.
 */
#include "ui/Switch.h"

#include "platform/scene/ComponentRegistry.h"
#include "ui/AudioManager.h"

AXE_COMPONENT(Switch);

void Switch::OnCreate() { img = object().GetComponent<platform::ui::Image>(); }

void Switch::Toggle() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    bool old = IsOn;
    IsOn = !old;
    // Chosen by the old state: a switch that was on now gets spOff.
    if (img) img->SetSprite(old ? spOff : spOn);
}
