/*
 * Runs one beast through patrol, alert, chase, bite, meal and capture, with a few flags as its
 * state. FindPlayer sets isSense, FrameStep turns that into isFind once the alert has run, and
 * InTrap clears both. Movement goes through two agent settings, the target and the top speed, so
 * stopping means speed 0 and each way back to walking must restore moveSpeed. FrameStep decides
 * patrol, alert and attack; LateStep takes over once the lumberjack is dead. Each animation
 * request passes through SetStatus, which ignores repeats, so states can ask for their clip every
 * frame.
 */
#include "beasts/BeastBase.h"

#include "beasts/BeastAnimationEvent.h"
#include "beasts/BeastAtkArea.h"
#include "beasts/ExclamationMark.h"
#include "beasts/Patrol.h"
#include "beasts/TrapNet.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "platform/tween/TweenRunner.h"
#include "player/PlayerControl.h"
#include "state/GameControl.h"
#include "state/GameReport.h"
#include "state/LevelEvents.h"

using namespace platform;

AXE_COMPONENT(BeastBase);

namespace {

// The report lists the beasts of the running level.
const bool kReportPart = [] {
    // Registered during static initialisation, before any world need exist; the lambda looks up
    // the beasts afresh on each call and gives an empty list without a world.
    GameReport::AddPart("beasts", []() -> JsonValue {
        JsonValue list = JsonValue::array();
        if (!World::HasCurrent()) return list;
        for (SceneObject* root : World::Current().activeScene().roots())
            for (BeastBase* b : root->GetComponentsInChildren<BeastBase>()) list.push_back(b->ReportPart());
        return list;
    });
    return true;
}();

// Every trigger a status change or a struggle sends.
constexpr const char* kStatusTriggers[] = {"Idle",    "Walk",    "Attack1", "Attack2", "Eat",     "Die",
                                           "Roar",    "InTrap1", "InTrap2", "InTrap3", "InTrap4"};

}  // namespace

void BeastBase::Declare(Fields<BeastBase>& f) {
    f.Field("patrolArea", &BeastBase::patrolArea);
}

void BeastBase::OnCreate() {
    SceneObject& o = object();
    exclamationMark = o.GetComponentInChildren<ExclamationMark>(true);
    atkArea = o.GetComponentInChildren<BeastAtkArea>(true);
    animator = o.GetComponentInChildren<Animator>(true);
    animationEvent = o.GetComponentInChildren<BeastAnimationEvent>(true);
    agent = o.GetComponent<PathAgent>();
    agentTarget = o.GetComponent<AgentTarget>();
}

// Sets the starting values in code, overwriting whatever the fields held before. With a beastPace
// of 1.5 the beast walks at 3 m/s; without a GameControl it walks at 2.
void BeastBase::OnFirstFrame() {
    findTimer = 0;
    findDuration = 1;
    // Levels past the last layout set quicker beasts.
    moveSpeed = 2 * (GameControl::Current() ? GameControl::Current()->beastPace : 1.0f);
    rotationSpeed = 300;
    intrapDuration = 10;
    if (exclamationMark) exclamationMark->Hide();
    SetAgentSpeed(moveSpeed);
    if (agent) agent->rotationSpeed = rotationSpeed;
    currentPathIndex = 0;
    currentStatus = BeastStatus::Idle;  // the controller starts in its idle state: no trigger
}

// Without a GameControl, only eating or a trap stops the beast.
bool BeastBase::IsStopUpdate() const {
    GameControl* gm = GameControl::Current();
    const bool prepare = gm && gm->gp == GamePhase::Prepare;
    // Once the level's result is decided it stands: no beast notices, chases or bites him any more.
    const bool decided = gm && gm->IsResultDecided();
    return prepare || decided || isOver || isInTrap;
}

void BeastBase::FrameStep() {
    if (IsStopUpdate()) {
        StandDown();
        return;
    }
    const bool inReach = atkArea && atkArea->isAttack;

    if (isSense) {
        // A timer of exactly 0 marks the alert's first frame, so the roar is requested before the
        // time is added.
        if (findTimer == 0) Animation_Roar();
        findTimer += Time::delta();
        FacePlayer();
        if (exclamationMark) exclamationMark->UpdateProgress(findTimer / findDuration);
        // The chase starts here: the speed that FindPlayer set to 0 comes back and the target
        // moves from the waypoint to the lumberjack. From then on isFind keeps UpdatePath from
        // switching the target back.
        if (findTimer > findDuration) {
            findTimer = 0;
            if (exclamationMark) exclamationMark->Hide();
            isFind = true;
            isSense = false;
            SetAgentSpeed(moveSpeed);
            UpdateTarget(player ? &player->object() : nullptr);
            Animation_Walk();
        }
    } else if (!inReach) {
        UpdatePath();
    }

    // Tested after the alert block, so an alert that ends with him in reach can lead to an attack
    // in the same frame.
    if (isFind && atkArea && atkArea->isAttack && animationEvent) {
        if (animationEvent->isCanAtk) Attack();
        if (animationEvent->isHarmAtk) HarmPlayer();
    }

    // Reads the reach again instead of using inReach, because HarmPlayer clears it on a kill. The
    // attack then ends in this same frame, and LateStep holds the beast until the body is a
    // corpse.
    if (currentStatus == BeastStatus::Attack && !(atkArea && atkArea->isAttack)) {
        Animation_Walk();
        if (animationEvent) animationEvent->Init();
        SetAgentSpeed(moveSpeed);
    }
}

// Not gated by IsStopUpdate, so a beast that killed him still walks to the body after the result
// is decided. A trapped beast drops out here because InTrap clears isFind.
void BeastBase::LateStep() {
    if (!isFind || !player || !player->isDie) return;
    if (!player->isCorpse) {
        SetAgentSpeed(0);
        Animation_Idle();
    } else if (glm::length(object().position() - player->object().position()) < 1.0f) {
        Eat();
    } else {
        Animation_Walk();
        SetAgentSpeed(moveSpeed);
    }
}

void BeastBase::StandDown() {
    GameControl* gm = GameControl::Current();
    // FrameStep calls this for every kind of stop, but only a decided result changes anything;
    // eating and trapped beasts keep their own clips.
    if (!gm || !gm->IsResultDecided() || isOver || isInTrap) return;
    // The beast that has his body goes on to it (the late step); every other one stops where it is.
    if (isFind && player && player->isDie) return;
    SetAgentSpeed(0);
    Animation_Idle();
}

void BeastBase::Attack() {
    SetAgentSpeed(0);
    // Drops a bite left over from an earlier attack, so that only the new clip's bite can do harm.
    if (animationEvent) animationEvent->isHarmAtk = false;
    Animation_Attack();
    FacePlayer();
}

void BeastBase::HarmPlayer() {
    if (!player) return;
    tween::LookAt(&object(), player->object().position(), 0.3f);
    player->HitFrom(0, object().position());
    if (animationEvent) animationEvent->isHarmAtk = false;
    if (player->isDie) {
        if (atkArea) atkArea->isAttack = false;
        if (patrolArea) patrolArea->Hide();
    }
}

void BeastBase::Eat() {
    // LateStep keeps calling this while the beast stands at the body; the zero speed set below
    // turns those repeats away.
    if (AgentSpeed() <= 0) return;
    isOver = true;
    SetAgentSpeed(0);
    Animation_Eat();
}

void BeastBase::FacePlayer() {
    if (player) object().LookAt(player->object().position(), {0, 1, 0});
}

void BeastBase::UpdatePath() {
    if (pathList.empty() || !agentTarget || !agentTarget->target || isFind || IsChangeTarget) return;
    // Height is ignored, so a waypoint above or below the ground still counts as reached within
    // 0.2 m.
    if (math::DistanceXZ(object().position(), agentTarget->target->position()) >= 0.2f) return;
    IsChangeTarget = true;
    currentPathIndex += 1;
    // Wraps the path into a loop: with three waypoints, index 2 becomes 3 and then 0. A single
    // waypoint is simply chosen again.
    if (currentPathIndex == static_cast<int>(pathList.size())) currentPathIndex = 0;
    ChangeTarget();
}

// Also used on release from a trap, where the index has not moved, so the patrol resumes at the
// waypoint it was heading for.
void BeastBase::ChangeTarget() {
    Animation_Walk();
    if (currentPathIndex >= 0 && currentPathIndex < static_cast<int>(pathList.size()))
        UpdateTarget(pathList[static_cast<size_t>(currentPathIndex)].get());
    IsChangeTarget = false;
}

void BeastBase::UpdateTarget(SceneObject* target) {
    if (agentTarget) agentTarget->target = target;
}

void BeastBase::SetTargetList(std::vector<Ref<SceneObject>> List) {
    pathList = std::move(List);
    if (currentPathIndex >= 0 && currentPathIndex < static_cast<int>(pathList.size()))
        UpdateTarget(pathList[static_cast<size_t>(currentPathIndex)].get());
}

void BeastBase::FindPlayer(PlayerControl* p) {
    // Turning away repeats means one BeLock per alert, matched by the single RelaseLock in InTrap.
    if (IsStopUpdate() || isFind || isSense || !p) return;
    LevelEvents::Get().BeastSpotted();
    player = p;
    isSense = true;
    p->BeLock();
    SetAgentSpeed(0);
    if (exclamationMark) exclamationMark->Show();
}

void BeastBase::InTrap(TrapNet* trap) {
    if (isInTrap) return;
    isInTrap = true;
    LevelEvents::Get().BeastTrapped();
    // This test and the lock release below need the flags as they were before the catch, so both
    // are cleared only at the end.
    if (isSense || isFind) LevelEvents::Get().BeastLured();
    Animation_InTrap();
    UpdateTarget(nullptr);
    SetAgentSpeed(0);
    if (patrolArea) patrolArea->Hide();
    StartRoutine(EscapadeTrap(Ref<TrapNet>(trap)));
    if ((isSense || isFind) && player) player->RelaseLock();
    // A catch breaks off whatever was under way: an attack (its clip will not send AttackEnd now,
    // so the next chase could never bite) and an alert (its marker would stay over the beast).
    if (animationEvent) animationEvent->Init();
    if (isSense) {
        if (exclamationMark) exclamationMark->Hide();
        // The next alert roars only if it starts from 0.
        findTimer = 0;
    }
    isFind = false;
    isSense = false;
}

// InTrap removed the target and the speed, so both are restored here. If the result was decided
// meanwhile, StandDown stops the beast again on its next frame step. The trap may be gone after
// the wait, hence the test before telling it.
Routine BeastBase::EscapadeTrap(Ref<TrapNet> trap) {
    co_await Seconds(intrapDuration);
    isInTrap = false;
    SetAgentSpeed(moveSpeed);
    ChangeTarget();
    if (patrolArea) patrolArea->Show();
    if (trap) trap->BeastEscape();
}

void BeastBase::SetStatus(BeastStatus status, const std::string& trigger) {
    if (currentStatus == status) return;
    if (animator) {
        // The controller takes one trigger a step, so a request still waiting (the walk of an alert
        // that ends with the lumberjack in reach, a struggle asked for just before the release)
        // would play after this newer one: the status last set is the one the beast shows.
        for (const char* t : kStatusTriggers)
            if (trigger != t) animator->ResetTrigger(t);
        animator->SetTrigger(trigger);
    }
    currentStatus = status;
}

void BeastBase::Animation_Idle() { SetStatus(BeastStatus::Idle, "Idle"); }
void BeastBase::Animation_Walk() { SetStatus(BeastStatus::Walk, "Walk"); }
void BeastBase::Animation_Eat() { SetStatus(BeastStatus::Eat, "Eat"); }
void BeastBase::Animation_Die() { SetStatus(BeastStatus::Die, "Die"); }
void BeastBase::Animation_Roar() { SetStatus(BeastStatus::Roar, "Roar"); }

// Range leaves out its upper bound, so this picks Attack1 or Attack2. The early return avoids a
// random draw that SetStatus would discard.
void BeastBase::Animation_Attack() {
    if (currentStatus == BeastStatus::Attack) return;
    SetStatus(BeastStatus::Attack, "Attack" + std::to_string(Random::Global().Range(1, 3)));
}

void BeastBase::Animation_InTrap() {
    if (currentStatus == BeastStatus::InTrap) return;
    SetStatus(BeastStatus::InTrap, "InTrap" + std::to_string(Random::Global().Range(1, 3)));
}

// A beast without an agent reads as standing still, so Eat does nothing for it.
float BeastBase::AgentSpeed() const { return agent ? agent->maxSpeed : 0.0f; }

void BeastBase::SetAgentSpeed(float speed) {
    if (agent) agent->maxSpeed = speed;
}

JsonValue BeastBase::ReportPart() const {
    JsonValue b = JsonValue::object();
    b["status"] = EnumName(currentStatus);
    Vec3 pos = object().position();
    b["position"] = JsonValue::array({pos.x, pos.y, pos.z});
    b["isFind"] = isFind;
    b["isInTrap"] = isInTrap;
    return b;
}
