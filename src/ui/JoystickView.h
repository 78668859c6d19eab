// Shows the floating joystick while a finger steers: a ring where the press began and a knob under
// the finger, fading in at the press and out after the release. It only draws: it reads the stick
// from the game controller and never takes a touch (its pictures are not hit by pointers).
#pragma once

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIRect.h"

class JoystickView : public platform::Behaviour {
public:
    platform::Ref<platform::ui::UIRect> ring;
    platform::Ref<platform::ui::UIRect> knob;
    platform::Ref<platform::ui::CanvasGroup> group;
    float fadeInTime = 0.08f;   // seconds
    float fadeOutTime = 0.22f;  // seconds
    // Sizes in screen pixels, like the stick's own radii: the ring's rim sits at the leash.
    float knobRadius = 72;
    // How far the knob may leave the centre, as a share of the leash.
    float knobTravel = 0.8f;

    static void Declare(platform::Fields<JoystickView>& f);

    void OnFirstFrame() override;
    void LateStep() override;

    // 0 (hidden) to 1 (fully shown).
    float shown() const { return shown_; }

private:
    float shown_ = 0;
    bool steering_ = false;
};
