// A beast: walks its patrol path, is alerted when its view area reports the lumberjack (it roars
// and stands for a second while its alert marker fills), then chases him with its path agent and
// bites. One bite kills; the beast waits until the body lies still, walks up to it and eats. A net
// trap can hold it for ten seconds, after which it patrols again.
#pragma once

#include <vector>

#include "beasts/BeastStatus.h"
#include "platform/anim/Animator.h"
#include "platform/json/Json.h"
#include "platform/nav/PathAgent.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

class Patrol;
class PlayerControl;
class ExclamationMark;
class BeastAtkArea;
class BeastAnimationEvent;
class TrapNet;

class BeastBase : public platform::Behaviour {
public:
    platform::Ref<Patrol> patrolArea;      // the view area (template link)
    float moveSpeed = 2;                   // agent speed while patrolling or chasing, m/s
    float rotationSpeed = 300;             // agent turning speed, degrees per second
    bool isFind = false;                   // chasing the lumberjack (the alert is over)
    bool isSense = false;                  // the alert is running
    float findTimer = 0;                   // seconds the running alert has lasted
    float findDuration = 1;                // length of the alert, seconds
    platform::Ref<PlayerControl> player;   // the lumberjack noticed last; never cleared
    platform::Ref<ExclamationMark> exclamationMark;
    int currentPathIndex = 0;              // waypoint being walked to
    std::vector<platform::Ref<platform::SceneObject>> pathList;  // the patrol path
    bool IsChangeTarget = false;           // a waypoint switch is under way
    platform::Ref<platform::Animator> animator;
    platform::Ref<BeastAtkArea> atkArea;
    platform::Ref<BeastAnimationEvent> animationEvent;
    bool isOver = false;                   // has started to eat: acts no more
    bool isInTrap = false;                 // a trap holds it
    float intrapDuration = 10;             // seconds a trap holds it
    BeastStatus currentStatus = BeastStatus::Idle;

    // The path agent on the beast's own object and the setter of its target.
    platform::Ref<platform::PathAgent> agent;
    platform::Ref<platform::AgentTarget> agentTarget;

    static void Declare(platform::Fields<BeastBase>& f);

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameStep() override;
    void LateStep() override;

    // The patrol path from the spawner, before the beast's first frame; sends the agent to the
    // waypoint currentPathIndex. The list holds at least one waypoint.
    void SetTargetList(std::vector<platform::Ref<platform::SceneObject>> List);
    // From the view area: starts the alert, unless the beast is stopped, alerted or chasing.
    void FindPlayer(PlayerControl* player);
    // From an armed trap the beast's body entered: held for intrapDuration seconds, then
    // trap.BeastEscape(). Ignored while already held.
    void InTrap(TrapNet* trap);

    // Phase Prepare, the level's result decided, eating, or held by a trap: the frame step does
    // nothing (a beast stopped by a decided result stands still).
    bool IsStopUpdate() const;

    // The beast's part of the game report: {"status": "Walk", "position": [x, y, z], "isFind": b,
    // "isInTrap": b}.
    platform::JsonValue ReportPart() const;

private:
    void UpdatePath();
    void ChangeTarget();
    void UpdateTarget(platform::SceneObject* target);
    void Attack();
    void HarmPlayer();
    void Eat();
    void StandDown();
    void FacePlayer();
    platform::Routine EscapadeTrap(platform::Ref<TrapNet> trap);

    // Each sends its animation trigger once per change of status.
    void Animation_Idle();
    void Animation_Walk();
    void Animation_Attack();
    void Animation_Eat();
    void Animation_Die();
    void Animation_Roar();
    void Animation_InTrap();
    void SetStatus(BeastStatus status, const std::string& trigger);

    float AgentSpeed() const;
    void SetAgentSpeed(float speed);
};
