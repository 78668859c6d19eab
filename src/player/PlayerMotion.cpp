#include "player/PlayerMotion.h"

#include <algorithm>
#include <string_view>

#include "platform/core/Time.h"
#include "platform/tween/TweenRunner.h"
#include "player/PlayerControl.h"
#include "trees/Tree.h"

using namespace platform;

void PlayerMotion::Steer(float v, Vec2 d) {
    if (v > 0) {
        Move(v);
        if (d != Vec2(0)) Turn(d);
        KeepClipWithStatus();
        return;
    }
    Idle();
    KeepClipWithStatus();
    // He stands still on the ground; gravity keeps its say, or standing off the ground (the end of a
    // ladder climb above the hill top) he would sink slowly through the air.
    if (p_.rb) p_.rb->SetVelocity(Vec3(0, std::min(p_.rb->velocity().y, 0.0f), 0));
    if (Tree* tree = p_.currentTree.get()) {
        Vec3 t = tree->GetPosition();
        tween::LookAt(&p_.object(), Vec3(t.x, p_.object().position().y, t.z), 0.1f);
    }
}

void PlayerMotion::Move(float v) {
    v = std::min(v, 1.0f);
    if (v < 0.5f)
        Walk();
    else
        Run();
    SceneObject& o = p_.object();
    Vec3 step = o.forward() * p_.m_fMoveSpeed * v * Time::unscaledDelta();
    if (p_.rb)
        p_.rb->MovePosition(p_.rb->position() + step);
    else
        o.SetPosition(o.position() + step);
}

void PlayerMotion::Turn(Vec2 d) {
    if (p_.isOver) return;
    Quat target = math::LookRotation(math::Normalized(Vec3(d.x, 0, d.y)), Vec3(0, 1, 0));
    tween::LocalRotate(&p_.object(), math::ToEuler(target), 0.3f, true);
}

void PlayerMotion::SetTrigger(const char* trigger) {
    Animator* a = p_.m_animator.get();
    if (!a) return;
    // A walking or idling request still waiting behind a swing is stale once another one comes:
    // only the newest of them may play when the swing ends.
    for (const char* t : {"Idle", "Walk", "Run", "Climb"})
        if (std::string_view(t) != trigger) a->ResetTrigger(t);
    a->SetTrigger(trigger);
}

bool PlayerMotion::Swinging() const {
    Animator* a = p_.m_animator.get();
    return a && (a->IsInState("Atk") || a->IsInState("AtkWalk") || a->IsInState("AtkRun"));
}

void PlayerMotion::KeepClipWithStatus() {
    Animator* a = p_.m_animator.get();
    if (!a) return;
    // A swing (a blow or a hand-over) leads back to idle whatever he does meanwhile, and his status
    // has not changed, so nothing would ask for his walk or run again: he would glide in the
    // standing pose. So the clip of his status is asked for in every step until it plays: during a
    // swing it changes the swing's legs to his pace, after it it plays (the controller lets a pace go
    // before a next swing, so that one takes his legs too).
    const PlayerStatus status = p_.status;
    const char* want = status == PlayerStatus::Walk ? "Walk" : status == PlayerStatus::Run ? "Run" : "Idle";
    if (a->IsInState(want) || a->IsTriggerSet(want)) return;
    if (status == PlayerStatus::Idle && a->IsInState("Atk")) return;  // a standing swing stands
    SetTrigger(want);
}

void PlayerMotion::Idle() {
    if (p_.status == PlayerStatus::Idle) return;
    SetTrigger("Idle");
    p_.status = PlayerStatus::Idle;
}

void PlayerMotion::Walk() {
    if (p_.status == PlayerStatus::Walk || p_.isStopOperate) return;
    SetTrigger("Walk");
    p_.status = PlayerStatus::Walk;
}

void PlayerMotion::Run() {
    if (p_.status == PlayerStatus::Run || p_.isStopOperate) return;
    SetTrigger("Run");
    p_.status = PlayerStatus::Run;
}

void PlayerMotion::Climb() {
    if (p_.status == PlayerStatus::Climb) return;
    SetTrigger("Climb");
    p_.status = PlayerStatus::Climb;
}
