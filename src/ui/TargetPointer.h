// Points the way to what the wood is for when it lies behind the camera: a badge with the wood icon at
// the screen's edge, in the direction of the ladder (while it waits for wood and the lumberjack is
// below it) or else the ship, with a tip on its rim turned towards it. While the target is in front of
// the camera its own count badge is kept on the screen (at the edge when the target is off it), so
// the pointer stays hidden; hidden too before play starts and once the lumberjack is dead, climbing
// or rowing away. It only draws.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

class TargetPointer : public platform::Behaviour {
public:
    platform::Ref<platform::SceneObject> badge;  // placed at the edge
    platform::Ref<platform::SceneObject> tip;    // turned about the badge's centre
    platform::Ref<platform::ui::CanvasGroup> group;
    // Screen pixels (of the 1080 x 1920 reference) kept between the badge's centre and the edges, and
    // at the top, where the HUD is.
    float margin = 110;
    float topMargin = 420;
    float fadeTime = 0.25f;  // seconds

    static void Declare(platform::Fields<TargetPointer>& f);

    void OnFirstFrame() override;
    void LateStep() override;

    // The count badge of the target pointed at now, if any (the ladder's or the ship's).
    platform::SceneObject* Target() const;
    // 0 (hidden) to 1 (fully shown).
    float shown() const { return shown_; }

    // Where on the screen (pixels) the badge goes for a target seen at `target` (screen pixels, z the
    // depth: negative behind the camera), and the direction of its tip (degrees, 0 up, 90 right): on
    // the edge of the screen less the margins, along the ray from the screen's middle. False when the
    // target lies inside that rectangle, in front of the camera.
    static bool Place(platform::Vec3 target, platform::Vec2 size, float margin, float topMargin, platform::Vec2& at,
                      float& angle);

private:
    float shown_ = 0;
};
