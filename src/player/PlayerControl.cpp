/*
 * Holds the lumberjack's state and passes the work on it to his helpers: steering in the physics
 * step, wood stack and counts in the frame step, camera in the late step. A level ends for him
 * through Hit or RowingEscape; both set isOver, and isDie tells them apart for the camera and for
 * the result that ShowReuslt passes on. isStopOperate is the passing form of the same block: it
 * holds back steering, wood and felling while a ladder climb carries him.
 */
#include "player/PlayerControl.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "platform/tween/TweenRunner.h"
#include "player/PlayerAnimationEvent.h"
#include "state/GameControl.h"
#include "state/GameReport.h"
#include "state/LevelEvents.h"
#include "trees/Tree.h"
#include "trees/Wood.h"

using namespace platform;

AXE_COMPONENT(PlayerControl);

namespace {

// The report asks for the lumberjack of the running level.
const bool kReportPart = [] {
    // He is looked up at each report, not kept, so the report follows a change of level; with no
    // world or no lumberjack the part is null.
    GameReport::AddPart("player", []() -> JsonValue {
        if (!World::HasCurrent()) return nullptr;
        PlayerControl* p = World::Current().FindComponent<PlayerControl>();
        return p ? p->ReportPart() : JsonValue(nullptr);
    });
    return true;
}();

void Show(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void PlayerControl::Declare(Fields<PlayerControl>& f) {
    f.Field("collectWood", &PlayerControl::collectWood)
        .Field("m_animator", &PlayerControl::m_animator)
        .Field("animationEvent", &PlayerControl::animationEvent)
        .Field("needWoodCanvas", &PlayerControl::needWoodCanvas)
        .Field("change", &PlayerControl::change)
        .Field("bgImg", &PlayerControl::bgImg)
        .Field("needWoodText", &PlayerControl::needWoodText)
        .Field("bloodFx", &PlayerControl::bloodFx)
        .Field("bodywood", &PlayerControl::bodywood)
        .Field("atkAxe", &PlayerControl::atkAxe)
        .Field("normalAxe", &PlayerControl::normalAxe)
        .Field("ship", &PlayerControl::ship)
        .Field("oar", &PlayerControl::oar)
        .Field("woodFlyPos", &PlayerControl::woodFlyPos)
        .Field("modle", &PlayerControl::modle)
        .Field("numbers", &PlayerControl::numbers)
        .Method("GameStart", &PlayerControl::GameStart)
        .Method("Felling", &PlayerControl::Felling)
        .Method("HideAtkAxe", &PlayerControl::HideAtkAxe)
        .Method("BeLock", &PlayerControl::BeLock)
        .Method("RelaseLock", &PlayerControl::RelaseLock)
        .Method("Hit", &PlayerControl::Hit);
}

// ---------------------------------------------------------------- the frame

void PlayerControl::OnFirstFrame() {
    // These values replace whatever the members held before the first frame. needWood is not among
    // them, so an amount given earlier through InitValue is not reset here.
    m_fMoveSpeed = 5;
    m_iATK = 1;
    woodCollect = 2;
    woodHeight = 6;
    woodCount = woodCol = woodRow = 0;
    woodList.clear();
    pickCount = 0;
    pickTimer = 0;
    pickDuration = 0.1f;
    status = PlayerStatus::Idle;
    lockEnemyCount = 0;
    showTimer = 0;
    showDuration = 1;
    rb = object().GetComponent<Rigidbody>();
    MakeSpares();
    counts.MakeLabels();
    RecordCameraOffset();
    Show(needWoodCanvas, false);
    Show(atkAxe, false);
    Show(ship, false);
    Show(oar, false);
    Show(bloodFx, false);
}

void PlayerControl::GameStart() {
    counts.ShowNeed();
    // Taken a second time because Follow puts the camera at the stored offset: if it has moved
    // since the first frame, an old offset would make it jump when play starts.
    RecordCameraOffset();
}

void PlayerControl::PhysicsStep() {
    GameControl* gm = GameControl::Current();
    if (!gm || gm->gp != GamePhase::Play || isOver || isStopOperate) return;
    motion.Steer(gm->GetRockerValue(), gm->GetRockerDirection());
}

void PlayerControl::FrameStep() {
    const float dt = Time::delta();
    // No phase check here, unlike the physics and late steps: the stack and the counts also get
    // their time before play and after the end.
    stack.FrameStep(dt);
    counts.FrameStep(dt);
}

void PlayerControl::LateStep() {
    // Rowing away: the camera goes with the boat (in game time, which the result screen holds).
    if (isOver && !isDie) {
        camera.FollowBoat(Time::delta());
        return;
    }
    GameControl* gm = GameControl::Current();
    // Once he is dead the follow must stop, or it would overwrite the close-up's camera move in
    // every late step. A climb does not stop it, so the camera goes up the ladder with him.
    if (isOver || !gm || gm->gp != GamePhase::Play) return;
    camera.Follow();
}

// Entering counts as a touch too and passes the same checks.
void PlayerControl::OnTriggerEnter(Collider& other) { OnTriggerStay(other); }

void PlayerControl::OnTriggerStay(Collider& other) {
    if (isOver || isStopOperate || !other.object().CompareTag("Wood")) return;
    if (Wood* w = other.object().GetComponent<Wood>()) stack.Touch(*w);
}

// ---------------------------------------------------------------- movement, states, camera follow

void PlayerControl::RecordCameraOffset() { camera.RecordOffset(); }

// Ground-plane position: the second component is the world z, not the height.
Vec2 PlayerControl::GetPositionXZ() const {
    Vec3 p = object().position();
    return {p.x, p.z};
}

void PlayerControl::Idle() { motion.Idle(); }
void PlayerControl::Walk() { motion.Walk(); }
void PlayerControl::Run() { motion.Run(); }
void PlayerControl::Climb() { motion.Climb(); }
bool PlayerControl::Swinging() const { return motion.Swinging(); }

// ---------------------------------------------------------------- wood stack

void PlayerControl::InitValue(int needwood) { needWood = needwood; }

// Adds to the need where InitValue replaces it, so InitValue has to come first: 10 and then 5 more
// gives 15, the other way round leaves 10.
void PlayerControl::AddNeedWood(int woods) { needWood += woods; }

void PlayerControl::MakeSpares() { stack.MakeSpares(); }

// The argument is ignored; the stack adds a piece without being told which object it came from.
void PlayerControl::AddWood(SceneObject* /*woodt*/) { stack.Add(); }

bool PlayerControl::ReduceWood(SceneObject* target) { return stack.Reduce(target); }

// ---------------------------------------------------------------- felling

void PlayerControl::FellingTree(Tree* tree) { axe.FellingTree(tree); }
void PlayerControl::SlashAtk() { axe.SlashAtk(); }
void PlayerControl::TreeExit(Tree* tree) { axe.TreeExit(tree); }
void PlayerControl::Felling() { axe.Felling(); }
void PlayerControl::HideAtkAxe() { axe.HideAtkAxe(); }

// ---------------------------------------------------------------- damage, lock and escapes

void PlayerControl::HitFrom(int atk, Vec3 from) {
    // Stored before the call because Hit hands it to the close-up, which picks the side away from
    // this point.
    bittenFrom_ = from;
    Hit(atk);
}

void PlayerControl::Hit(int /*atk*/) {
    // Reported ahead of the checks, so a bite that changes nothing is reported as well.
    LevelEvents::Get().Bitten();
    // A dead lumberjack dies once: a second bite would restart the camera move and the result call.
    // A lumberjack rowing away has won: a bite now would turn the won level into a loss.
    if (isDie || isOver) return;
    // Asked before any state changes: when the game refuses the loss he stays alive and playable.
    // Without a GameControl the bite kills.
    if (GameControl* gm = GameControl::Current(); gm && !gm->DecideResult(false)) return;
    Show(bloodFx, true);
    if (m_animator) m_animator->SetTrigger("Die");
    // Both flags are needed: isOver without isDie means rowing away to LateStep and a win to
    // ShowReuslt.
    isOver = true;
    isDie = true;
    if (!MainCameraObject()) {
        // The same 3.3 s as with a camera: 1 s wait, 0.8 s camera move, 1.5 s pause.
        Invoke("ShowReuslt", &PlayerControl::ShowReuslt, 1 + 0.8f + 1.5f);
        return;
    }
    // The close-up 1 s after the bite, then the result 1.5 s after the camera got there.
    Ref<PlayerControl> self(this);
    // The callbacks run seconds later, so they hold a Ref and check it, in case he is gone by
    // then.
    StartRoutine(camera.DeathCloseUp(
        [self] {
            if (self) self->Invoke("ShowReuslt", &PlayerControl::ShowReuslt, 1.5f);
        },
        [self] {
            // The camera went missing during the 1 s wait, so the remaining 2.3 s are waited out
            // here.
            if (self) self->Invoke("ShowReuslt", &PlayerControl::ShowReuslt, 0.8f + 1.5f);
        },
        bittenFrom_));
}

void PlayerControl::BeLock() {
    // Only the first beast moves the camera. With two holding him it backs away 3.5 m once, stays
    // when one lets go (count 2 to 1) and returns when the second does (1 to 0).
    if (lockEnemyCount == 0) StartRoutine(camera.Zoom(-PlayerCamera::kLockZoomDistance, PlayerCamera::kLockZoomSeconds));
    lockEnemyCount += 1;
}

void PlayerControl::RelaseLock() {
    // A release that no lock came before would leave the count below 0, and the next beast to spot
    // him would no longer pull the camera back.
    if (lockEnemyCount <= 0) return;
    lockEnemyCount -= 1;
    // Zoom adds its steps to where the camera stands and records the offset each time, so this
    // return also works while the backing away is still running.
    if (lockEnemyCount == 0) StartRoutine(camera.Zoom(PlayerCamera::kLockZoomDistance, PlayerCamera::kLockZoomSeconds));
}

void PlayerControl::ClimbLadder(Vec3 climbpos, Vec3 angle, Vec3 stopClimpos) {
    isStopOperate = true;
    Climb();
    axe.RenewRotate();
    // Ends a move still running on him, which would otherwise pull against the climb.
    tween::Complete(&object());
    // The tweens carry him: his body must not fall or be pushed meanwhile.
    if (rb) {
        rb->SetVelocity(Vec3(0));
        rb->SetIsKinematic(true);
    }
    object().SetEulerAngles(angle);
    Ref<PlayerControl> self(this);
    // Speed-based, so 5 is units per second, not a duration: a ladder of 10 units takes 2 s after
    // the 0.3 s delay. The step off the top then goes at 0.8 units per second.
    tween::Move(&object(), climbpos, 5).SetSpeedBased().SetDelay(0.3f).OnComplete([self, stopClimpos] {
        if (!self) return;
        tween::Move(&self->object(), stopClimpos, 0.8f).SetSpeedBased().SetEase(Ease::Linear).OnComplete([self] {
            if (!self) return;
            // Physics and control come back only here, after the second move; until then the
            // tweens alone place him.
            if (self->rb) self->rb->SetIsKinematic(false);
            self->isStopOperate = false;
            self->Idle();
        });
    });
}

void PlayerControl::RowingEscape(SceneObject* escapeStartPos, SceneObject* escapeEndPos) {
    LevelEvents::Get().Escaped();
    // From here on Hit returns early, so a late bite cannot undo the escape.
    isOver = true;
    Show(ship, true);
    Show(oar, true);
    Show(collectWood, false);
    // Without a start marker he leaves from where he stands; without an end marker the end is the
    // start and the boat stays put.
    Vec3 start = escapeStartPos ? escapeStartPos->position() : object().position();
    Vec3 end = escapeEndPos ? escapeEndPos->position() : start;
    // FollowBoat does nothing until this call has recorded where the camera's swing begins.
    camera.Escape(start);
    if (m_animator) m_animator->SetTrigger("Row");
    LevelEvents::Get().RowingAway();
    // The boat is carried by tweens over the water: the body must not fall or be stopped by the shore.
    if (rb) {
        rb->SetVelocity(Vec3(0));
        rb->SetIsKinematic(true);
    }
    object().LookAt(end);
    object().SetLocalPosition(start);
    tween::LookAt(&object(), end, 1);
    // Also a speed: 16 units of water take 20 s, so on such a crossing the boat is still under way
    // when the result is called for after 3 s.
    tween::LocalMove(&object(), end, 0.8f).SetSpeedBased();
    if (GameControl* gm = GameControl::Current()) gm->GameOver();
    Invoke("ShowReuslt", &PlayerControl::ShowReuslt, 3);
}

void PlayerControl::ShowReuslt() {
    // Both endings arrive here; a lumberjack who did not die has won.
    if (GameControl* gm = GameControl::Current()) gm->ShowResult(!isDie);
}

JsonValue PlayerControl::ReportPart() const {
    JsonValue p = JsonValue::object();
    Vec3 pos = object().position();
    p["position"] = JsonValue::array({pos.x, pos.y, pos.z});
    p["woodCount"] = woodCount;
    p["needWood"] = needWood;
    // Counts the references that still point to an object, so empty places in the list are left
    // out: three entries with one empty give 2.
    p["carried"] = std::count_if(woodList.begin(), woodList.end(), [](const Ref<SceneObject>& r) { return bool(r); });
    p["isDie"] = isDie;
    p["isOver"] = isOver;
    // What the badge over his head reads ("collected/needed" of the build in hand).
    p["badge"] = needWoodText ? needWoodText->text : "";
    return p;
}
