// The settings screen: the sound and haptics switches, stored in the preference store. Play is
// paused while it is open.
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "ui/Switch.h"

class SettingsUI : public platform::Behaviour {
public:
    // May be empty: the setting still loads and saves, with no picture to flip.
    platform::Ref<Switch> audioSwitch;
    platform::Ref<Switch> hapticsSwitch;
    // Copy of the stored preference, true only for a stored 1 or no stored value.
    bool audioOn = true;
    bool hapticsOn = true;

    static void Declare(platform::Fields<SettingsUI>& f) {
        f.Field("audioSwitch", &SettingsUI::audioSwitch)
            .Field("hapticsSwitch", &SettingsUI::hapticsSwitch)
            .Method("Show", &SettingsUI::Show)
            .Method("Hide", &SettingsUI::Hide)
            .Method("ToggleAudio", &SettingsUI::ToggleAudio)
            .Method("ToggleHaptics", &SettingsUI::ToggleHaptics);
    }

    void OnFirstFrame() override;
    // Play is paused while the screen is open.
    void OnEnable() override;
    void OnDisable() override;
    void Show();
    void Hide();
    void ToggleAudio();
    void ToggleHaptics();
};
