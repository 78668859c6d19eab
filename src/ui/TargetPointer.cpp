#include "ui/TargetPointer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "state/GameControl.h"
#include "targets/Ladder.h"
#include "targets/TargetShip.h"

using namespace platform;

AXE_COMPONENT(TargetPointer);

void TargetPointer::Declare(Fields<TargetPointer>& f) {
    f.Field("badge", &TargetPointer::badge)
        .Field("tip", &TargetPointer::tip)
        .Field("group", &TargetPointer::group)
        .Field("margin", &TargetPointer::margin)
        .Field("topMargin", &TargetPointer::topMargin)
        .Field("fadeTime", &TargetPointer::fadeTime);
}

void TargetPointer::OnFirstFrame() {
    shown_ = 0;
    if (group) group->alpha = 0;
}

SceneObject* TargetPointer::Target() const {
    LevelControl* level = GameScene::instance ? GameScene::instance->level.get() : nullptr;
    PlayerControl* player = level ? level->player.get() : nullptr;
    if (!player) return nullptr;
    // The ladder first while it wants wood and he is down by its foot; then the ship.
    if (Ladder* ladder = level->ladder.get(); ladder && !ladder->isOver && ladder->climbPos && ladder->canvas &&
                                               std::abs(ladder->climbPos->position().y - player->object().position().y) < 1)
        return ladder->canvas.get();
    if (TargetShip* ship = level->target.get(); ship && !ship->isOver && ship->canvas) return ship->canvas.get();
    return nullptr;
}

bool TargetPointer::Place(Vec3 target, Vec2 size, float margin, float topMargin, Vec2& at, float& angle) {
    const float unit = size.y / 1920.0f;
    const Vec2 lo(margin * unit, margin * unit), hi(size.x - margin * unit, size.y - topMargin * unit);
    const Vec2 mid = size * 0.5f;
    Vec2 p(target);
    if (target.z > 0 && p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) return false;
    Vec2 d = p - mid;
    // Behind the camera the projection comes out mirrored: the way is the other way round.
    if (target.z <= 0) d = -d;
    if (glm::length(d) < 1e-3f) d = Vec2(0, -1);
    // Out along the ray from the middle until the first side of the rectangle.
    float t = std::numeric_limits<float>::infinity();
    if (d.x > 0) t = std::min(t, (hi.x - mid.x) / d.x);
    if (d.x < 0) t = std::min(t, (lo.x - mid.x) / d.x);
    if (d.y > 0) t = std::min(t, (hi.y - mid.y) / d.y);
    if (d.y < 0) t = std::min(t, (lo.y - mid.y) / d.y);
    at = mid + d * t;
    angle = std::atan2(d.x, d.y) * math::kRad2Deg;
    return true;
}

void TargetPointer::LateStep() {
    GameControl* gm = GameControl::Current();
    LevelControl* level = GameScene::instance ? GameScene::instance->level.get() : nullptr;
    PlayerControl* player = level ? level->player.get() : nullptr;
    Camera* cam = Camera::main();
    bool wanted = gm && player && cam && !gm->IsResultShown() && !player->isOver && !player->isStopOperate &&
                  (gm->gp == GamePhase::Start || gm->gp == GamePhase::Play);
    SceneObject* target = wanted ? Target() : nullptr;
    Vec2 at;
    float angle = 0;
    wanted = false;
    // While the interface draws the target's own badge (in front of the camera it is kept on the
    // screen) the pointer is gone at once: faded out, it would lie over the badge for a moment.
    bool badgeDrawn = false;
    if (target) {
        // (the badge's canvas lies in the target's object)
        if (auto* ui = ui::UiSystem::Current(); ui && target->activeInHierarchy()) badgeDrawn = ui->WorldLabelShownIn(*target);
        const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        Vec3 seen = cam->WorldToScreenPoint(target->position());
        if (!badgeDrawn) wanted = Place(seen, screen, margin, topMargin, at, angle);
    }
    if (badgeDrawn) shown_ = 0;
    const float dt = Time::unscaledDelta();
    shown_ = wanted ? std::min(1.0f, shown_ + (fadeTime > 0 ? dt / fadeTime : 1.0f))
                    : std::max(0.0f, shown_ - (fadeTime > 0 ? dt / fadeTime : 1.0f));
    if (group) group->alpha = shown_;
    if (!wanted) return;
    if (badge) badge->SetPosition(Vec3(at, 0));
    // A turn about the screen's depth axis: positive turns counter-clockwise, the tip points up at 0.
    if (tip) tip->SetLocalEulerAngles(Vec3(0, 0, -angle));
}
