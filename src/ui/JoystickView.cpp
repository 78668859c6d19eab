#include "ui/JoystickView.h"

#include <algorithm>

#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"
#include "player/PlayerControl.h"
#include "state/GameControl.h"

using namespace platform;

AXE_COMPONENT(JoystickView);

void JoystickView::Declare(Fields<JoystickView>& f) {
    f.Field("ring", &JoystickView::ring)
        .Field("knob", &JoystickView::knob)
        .Field("group", &JoystickView::group)
        .Field("fadeInTime", &JoystickView::fadeInTime)
        .Field("fadeOutTime", &JoystickView::fadeOutTime)
        .Field("knobRadius", &JoystickView::knobRadius)
        .Field("knobTravel", &JoystickView::knobTravel);
}

void JoystickView::OnFirstFrame() {
    shown_ = 0;
    if (group) group->alpha = 0;
}

void JoystickView::LateStep() {
    GameControl* gm = GameControl::Current();
    bool steering = gm && gm->IsSteering();
    // A dead or rowing lumberjack no longer answers the stick: nothing to show.
    if (steering && GameScene::instance && GameScene::instance->level && GameScene::instance->level->player)
        steering = !GameScene::instance->level->player->isOver;

    // Unscaled time: the stick fades the same whatever the game's clock does.
    const float dt = Time::unscaledDelta();
    if (steering) {
        if (!steering_) shown_ = 0;  // a new press: the stick appears afresh at its centre
        shown_ = fadeInTime > 0 ? std::min(1.0f, shown_ + dt / fadeInTime) : 1.0f;
    } else {
        shown_ = fadeOutTime > 0 ? std::max(0.0f, shown_ - dt / fadeOutTime) : 0.0f;
    }
    steering_ = steering;
    // Eased: quick to appear, soft to leave.
    const float a = shown_ * shown_ * (3 - 2 * shown_);
    if (group) group->alpha = a;
    if (!gm || shown_ <= 0) return;

    // While it fades out, the stick stays where the finger left it.
    if (steering) {
        ui::Canvas* canvas = object().GetComponentInParent<ui::Canvas>();
        const float unit = canvas ? std::max(canvas->scaleFactor(), 1e-4f) : 1.0f;  // pixels per canvas unit
        const float leash = std::max(gm->joystick.m_fMaxRaduis, 1.0f);
        const Vec2 centre = gm->joystick.m_vStartPoint;
        Vec2 offset = gm->joystick.m_vCurrentPonit - centre;
        const float travel = leash * knobTravel;
        if (float len = glm::length(offset); len > travel) offset *= travel / len;
        if (ring) {
            ring->SetSizeDelta(Vec2(2 * leash / unit));
            ring->object().SetPosition(Vec3(centre, 0));
        }
        if (knob) {
            knob->SetSizeDelta(Vec2(2 * knobRadius / unit));
            knob->object().SetPosition(Vec3(centre + offset, 0));
        }
    }
    // A small pop as it appears.
    if (ring) ring->object().SetLocalScale(Vec3(0.85f + 0.15f * a));
}
