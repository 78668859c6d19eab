/*
 * Keeps the two switches in the preference store and holds play paused between OnEnable and
 * OnDisable. The store is read once, on the first frame; after that each toggle flips its flag and
 * writes it back.
 */
#include "ui/SettingsUI.h"

#include "platform/prefs/PrefStore.h"
#include "platform/scene/ComponentRegistry.h"
#include "state/G.h"
#include "state/GameControl.h"

using namespace platform;

AXE_COMPONENT(SettingsUI);

void SettingsUI::OnFirstFrame() {
    int a = Prefs::GetInt(G::AUDIO, 1);
    audioOn = a == 1;
    // Toggling only for a stored value other than 1 relies on the switch starting out on.
    if (a != 1 && audioSwitch) audioSwitch->Toggle();
    int h = Prefs::GetInt(G::HAPTICS, 1);
    hapticsOn = h == 1;
    if (h != 1 && hapticsSwitch) hapticsSwitch->Toggle();
}

void SettingsUI::OnEnable() {
    if (GameControl* gm = GameControl::Current()) gm->SetPaused(true);
}

void SettingsUI::OnDisable() {
    if (GameControl* gm = GameControl::Current()) gm->SetPaused(false);
}

void SettingsUI::Show() { object().SetActive(true); }
void SettingsUI::Hide() { object().SetActive(false); }

void SettingsUI::ToggleAudio() {
    audioOn = !audioOn;
    Prefs::SetInt(G::AUDIO, audioOn ? 1 : 0);
}

void SettingsUI::ToggleHaptics() {
    hapticsOn = !hapticsOn;
    Prefs::SetInt(G::HAPTICS, hapticsOn ? 1 : 0);
}
