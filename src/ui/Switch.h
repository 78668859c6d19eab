// An on/off widget: an image showing one of two pictures, flipped on each press.
#pragma once

#include <memory>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

class Switch : public platform::Behaviour {
public:
    std::shared_ptr<platform::ui::Sprite> spOn;
    std::shared_ptr<platform::ui::Sprite> spOff;
    bool IsOn = true;
    platform::Ref<platform::ui::Image> img;

    static void Declare(platform::Fields<Switch>& f) {
        f.Field("spOn", &Switch::spOn).Field("spOff", &Switch::spOff).Field("IsOn", &Switch::IsOn).Method("Toggle", &Switch::Toggle);
    }

    void OnCreate() override;
    void Toggle();
};
