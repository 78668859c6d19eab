#include "player/PlayerControl.h"

#include <algorithm>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Resources.h"
#include "platform/scene/World.h"
#include "platform/tween/TweenRunner.h"
#include "player/NumberText.h"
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

// ---------------------------------------------------------------- movement, states, camera follow

void PlayerControl::OnFirstFrame() {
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
    labels_.clear();
    countsShown_ = 0;
    for (int i = 0; i < kLabelsMadeAtStart; ++i)
        if (NumberText* l = MakeLabel()) l->object().SetActive(false);
    RecordCameraOffset();
    Show(needWoodCanvas, false);
    Show(atkAxe, false);
    Show(ship, false);
    Show(oar, false);
    Show(bloodFx, false);
}

void PlayerControl::GameStart() {
    ShowNeedWoodCanvas();
    RecordCameraOffset();
}

void PlayerControl::RecordCameraOffset() {
    if (SceneObject* cam = MainCameraObject()) CameraOffset = object().position() - cam->position();
}

Vec2 PlayerControl::GetPositionXZ() const {
    Vec3 p = object().position();
    return {p.x, p.z};
}

void PlayerControl::PhysicsStep() {
    GameControl* gm = GameControl::Current();
    if (!gm || gm->gp != GamePhase::Play || isOver || isStopOperate) return;
    float v = gm->GetRockerValue();
    Vec2 d = gm->GetRockerDirection();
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
    if (rb) rb->SetVelocity(Vec3(0, std::min(rb->velocity().y, 0.0f), 0));
    if (Tree* tree = currentTree.get()) {
        Vec3 t = tree->GetPosition();
        tween::LookAt(&object(), Vec3(t.x, object().position().y, t.z), 0.1f);
    }
}

void PlayerControl::Move(float v) {
    v = std::min(v, 1.0f);
    if (v < 0.5f)
        Walk();
    else
        Run();
    Vec3 step = object().forward() * m_fMoveSpeed * v * Time::unscaledDelta();
    if (rb)
        rb->MovePosition(rb->position() + step);
    else
        object().SetPosition(object().position() + step);
}

void PlayerControl::Turn(Vec2 d) {
    if (isOver) return;
    Quat target = math::LookRotation(math::Normalized(Vec3(d.x, 0, d.y)), Vec3(0, 1, 0));
    tween::LocalRotate(&object(), math::ToEuler(target), 0.3f, true);
}

void PlayerControl::SetTrigger(const char* trigger) {
    if (!m_animator) return;
    // A walking or idling request still waiting behind a swing is stale once another one comes:
    // only the newest of them may play when the swing ends.
    for (const char* t : {"Idle", "Walk", "Run", "Climb"})
        if (std::string_view(t) != trigger) m_animator->ResetTrigger(t);
    m_animator->SetTrigger(trigger);
}

bool PlayerControl::Swinging() const {
    return m_animator && (m_animator->IsInState("Atk") || m_animator->IsInState("AtkWalk") || m_animator->IsInState("AtkRun"));
}

void PlayerControl::KeepClipWithStatus() {
    if (!m_animator) return;
    // A swing (a blow or a hand-over) leads back to idle whatever he does meanwhile, and his status
    // has not changed, so nothing would ask for his walk or run again: he would glide in the
    // standing pose. So the clip of his status is asked for in every step until it plays: during a
    // swing it changes the swing's legs to his pace, after it it plays (the controller lets a pace go
    // before a next swing, so that one takes his legs too).
    const char* want = status == PlayerStatus::Walk ? "Walk" : status == PlayerStatus::Run ? "Run" : "Idle";
    if (m_animator->IsInState(want) || m_animator->IsTriggerSet(want)) return;
    if (status == PlayerStatus::Idle && m_animator->IsInState("Atk")) return;  // a standing swing stands
    SetTrigger(want);
}

void PlayerControl::Idle() {
    if (status == PlayerStatus::Idle) return;
    SetTrigger("Idle");
    status = PlayerStatus::Idle;
}

void PlayerControl::Walk() {
    if (status == PlayerStatus::Walk || isStopOperate) return;
    SetTrigger("Walk");
    status = PlayerStatus::Walk;
}

void PlayerControl::Run() {
    if (status == PlayerStatus::Run || isStopOperate) return;
    SetTrigger("Run");
    status = PlayerStatus::Run;
}

void PlayerControl::Climb() {
    if (status == PlayerStatus::Climb) return;
    SetTrigger("Climb");
    status = PlayerStatus::Climb;
}

void PlayerControl::LateStep() {
    GameControl* gm = GameControl::Current();
    if (isOver || !gm || gm->gp != GamePhase::Play) return;
    if (SceneObject* cam = MainCameraObject()) cam->SetPosition(object().position() - CameraOffset);
}

void PlayerControl::FrameStep() {
    if (isStartPickWood && !isStopOperate) {
        pickTimer += Time::delta();
        if (pickTimer > pickDuration) {
            pickTimer = 0;
            isStartPickWood = false;
            ShowWoodCount(pickCount);
            pickCount = 0;
        }
    }
    if (handOverCount_ > 0) {
        // Not held by a climb: the ladder's last piece starts one, and its count belongs to the hand-in.
        handOverTimer_ += Time::delta();
        if (handOverTimer_ > kHandOverCountSeconds) {
            ShowWoodCount(-handOverCount_);
            handOverCount_ = 0;
            handOverTimer_ = 0;
        }
    }
    if (isShowNeedWoodCanvas) {
        showTimer += Time::delta();
        if (showTimer > showDuration) {
            showTimer = 0;
            isShowNeedWoodCanvas = false;
            HideNeedWoodCanvas();
        }
    }
}

// ---------------------------------------------------------------- wood stack

void PlayerControl::OnTriggerEnter(Collider& other) { OnTriggerStay(other); }

void PlayerControl::OnTriggerStay(Collider& other) {
    if (isOver || isStopOperate || !other.object().CompareTag("Wood")) return;
    Wood* w = other.object().GetComponent<Wood>();
    if (!w) return;
    // Once the wood he has and the wood flying to him make the level's need, a piece he touches
    // stays where it lies (taken, it would fly to him and vanish); the display shows he is full.
    if (woodCount + PiecesFlyingToHim() >= needWood) {
        if (w->m_bIsActive && !w->m_bIsPickedUp) ShowNeedWoodCanvas();
        return;
    }
    const bool flying = w->m_bIsPickedUp;
    w->PickedUp(woodFlyPos.get());
    if (!flying && w->m_bIsPickedUp) flyingToHim_.emplace_back(w);
}

int PlayerControl::PiecesFlyingToHim() {
    // A piece has arrived (or gone) once it is no longer picked up.
    std::erase_if(flyingToHim_, [](const Ref<Wood>& r) { return !r || !r->m_bIsPickedUp; });
    return static_cast<int>(flyingToHim_.size());
}

void PlayerControl::InitValue(int needwood) { needWood = needwood; }

void PlayerControl::AddNeedWood(int woods) { needWood += woods; }

namespace {

// An idle one of `spares` (inactive, still there), taken out of the list; nullptr when there is none.
SceneObject* TakeSpare(std::vector<Ref<SceneObject>>& spares) {
    std::erase_if(spares, [](const Ref<SceneObject>& r) { return !r; });
    for (size_t i = 0; i < spares.size(); ++i) {
        SceneObject* o = spares[i].get();
        if (o->activeSelf()) continue;  // still flying or fading
        spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
        return o;
    }
    return nullptr;
}

}  // namespace

void PlayerControl::MakeSpares() {
    // Enough stacked pieces for a full back (at most 64), made inactive at the start.
    spareWood_.clear();
    if (bodywood && collectWood)
        for (int i = 0; i < std::clamp(needWood, 0, 64); ++i)
            if (SceneObject* piece = bodywood->Instantiate(collectWood.get())) {
                piece->SetActive(false);
                spareWood_.emplace_back(piece);
            }
}

void PlayerControl::AddWood(SceneObject* /*woodt*/) {
    if (needWood == woodCount) {
        ShowNeedWoodCanvas();
        return;
    }
    SceneObject* piece = TakeSpare(spareWood_);
    if (piece) {
        if (Wood* w = piece->GetComponent<Wood>()) w->Restack();
        piece->SetLocalRotation(Quat(1, 0, 0, 0));
        piece->SetActive(true);
    } else if (bodywood) {
        piece = bodywood->Instantiate(collectWood.get());
    }
    if (!piece) {
        log::Error("the lumberjack has no stacked-piece template (bodywood); a picked-up piece is lost");
        return;
    }
    int n = static_cast<int>(woodList.size());
    int q = n / woodCollect;
    woodCol = q / woodHeight;
    woodRow = q % woodHeight;
    piece->SetLocalPosition(Vec3(0, woodRow * 0.15f, woodCol * -0.15f));
    woodList.emplace_back(piece);
    woodCount += 1;
    ShowNeedWoodCanvas();
    isStartPickWood = true;
    pickCount += 1;
}

bool PlayerControl::ReduceWood(SceneObject* target) {
    if (isOver || isStopOperate) return false;
    // Pieces that went with their objects are not on his back any more.
    woodList.erase(std::remove_if(woodList.begin(), woodList.end(), [](const Ref<SceneObject>& r) { return !r; }),
                   woodList.end());
    if (woodList.empty()) return false;
    SceneObject* piece = woodList.back().get();
    woodList.pop_back();
    spareWood_.emplace_back(piece);  // shown again once it has arrived and hidden
    if (Wood* w = piece->GetComponent<Wood>())
        w->PickedDown(target);
    else
        piece->SetActive(false);
    if (animationEvent && animationEvent->IsCanAtk && !isStopOperate && m_animator) m_animator->SetTrigger("Atk");
    // The ship takes a piece every 0.06 s: a "-1" for each would stand in an unreadable column.
    // The pieces of one stretch of the hand-in show as one count (the frame step).
    handOverCount_ += 1;
    return true;
}

void PlayerControl::ShowNeedWoodCanvas() {
    showTimer = 0;
    if (!needWoodCanvas) return;
    if (!isShowNeedWoodCanvas) {
        tween::Complete(needWoodCanvas.get());
        needWoodCanvas->SetLocalScale(Vec3(0));
        tween::Scale(needWoodCanvas.get(), Vec3(1), 0.3f).SetEase(Ease::OutCirc);
    }
    isShowNeedWoodCanvas = true;
    needWoodCanvas->SetActive(true);
    if (static_cast<float>(needWood) * 0.9f < static_cast<float>(woodCount)) {
        if (needWoodText) needWoodText->color = Color::Black();
        if (bgImg) bgImg->SetSprite(change);
    }
    if (needWoodText) needWoodText->SetText(std::to_string(woodCount) + "/" + std::to_string(needWood));
}

void PlayerControl::HideNeedWoodCanvas() {
    if (!needWoodCanvas) return;
    tween::Complete(needWoodCanvas.get());
    // A tween whose object has gone ends without its callback, so the display is there whenever
    // this runs (a plain pointer keeps the callback within the tween, without a heap block).
    SceneObject* canvas = needWoodCanvas.get();
    tween::Scale(canvas, Vec3(0), 0.2f).OnComplete([canvas] { canvas->SetActive(false); });
}

NumberText* PlayerControl::MakeLabel() {
    auto tpl = Resources::Load<Template>("NumCanvas");
    SceneObject* o = tpl && numbers ? tpl->Instantiate(numbers.get()) : nullptr;
    NumberText* text = o ? o->GetComponent<NumberText>() : nullptr;
    if (text) labels_.emplace_back(text);
    return text;
}

void PlayerControl::ShowWoodCount(int count) {
    if (count == 0) return;
    NumberText* text = nullptr;
    for (const Ref<NumberText>& l : labels_)
        if (l && !l->object().activeSelf()) {
            text = l.get();
            break;
        }
    if (text) {
        text->Rewind();
        text->object().SetActive(true);
    } else {
        text = MakeLabel();
    }
    if (!text) return;
    text->SetText(count > 0 ? "+" + std::to_string(count) : std::to_string(count));
    if (text->numtext) shownCounts_[countsShown_++ % kCountsKept] = text->numtext->text;
    text->Fly();
}

std::vector<std::string> PlayerControl::ShownCounts() const {
    std::vector<std::string> out;
    for (size_t i = countsShown_ > kCountsKept ? countsShown_ - kCountsKept : 0; i < countsShown_; ++i)
        out.push_back(shownCounts_[i % kCountsKept]);
    return out;
}

// ---------------------------------------------------------------- felling

void PlayerControl::FellingTree(Tree* tree) {
    if (isOver || isStopOperate) return;
    Tree* current = currentTree.get();
    if (tree != current) {
        if (!tree) {
            currentTree.reset();
        } else if (!current) {
            currentTree = tree;
        } else if (current->object().activeInHierarchy()) {
            Vec3 me = object().position();
            // Of two trees in reach the farther one wins; equal distances keep the current tree.
            if (glm::length(current->GetPosition() - me) < glm::length(tree->GetPosition() - me)) currentTree = tree;
        } else {
            currentTree = tree;
        }
    }
    if (currentTree && animationEvent && animationEvent->IsCanAtk) SlashAtk();
}

void PlayerControl::SlashAtk() {
    Tree* tree = currentTree.get();
    if (!tree) return;
    Show(atkAxe, true);
    Show(normalAxe, false);
    if (m_animator) m_animator->SetTrigger("Atk");
    Vec3 t = tree->GetPosition();
    object().LookAt(Vec3(t.x, object().position().y, t.z));
}

void PlayerControl::TreeExit(Tree* tree) {
    if (tree && tree == currentTree.get()) currentTree.reset();
}

void PlayerControl::Felling() {
    // A felled tree stays current until another tree is reported; once it has gone back to its
    // pool, a swing still under way must not land on it there.
    Tree* tree = currentTree.get();
    if (tree && tree->object().activeInHierarchy()) tree->BeCut(m_iATK, &object());
}

void PlayerControl::HideAtkAxe() {
    Show(atkAxe, false);
    Show(normalAxe, true);
    RenewRotate();
}

void PlayerControl::RenewRotate() {
    if (!modle) return;
    tween::Complete(modle.get());
    tween::LocalRotate(modle.get(), Vec3(0), 0.2f, true);
}

// ---------------------------------------------------------------- damage, lock and escapes

void PlayerControl::Hit(int /*atk*/) {
    LevelEvents::Get().Bitten();
    // A dead lumberjack dies once: a second bite would restart the camera move and the result call.
    // A lumberjack rowing away has won: a bite now would turn the won level into a loss.
    if (isDie || isOver) return;
    if (GameControl* gm = GameControl::Current(); gm && !gm->DecideResult(false)) return;
    Show(bloodFx, true);
    if (m_animator) m_animator->SetTrigger("Die");
    isOver = true;
    isDie = true;
    if (!MainCameraObject()) {
        Invoke("ShowReuslt", &PlayerControl::ShowReuslt, 1 + 0.8f + 1.5f);
        return;
    }
    StartRoutine(DeathCloseUp());
}

Routine PlayerControl::DeathCloseUp() {
    // The close-up is chosen once he has fallen: 5 m back along the view axis from the middle of his
    // body as it lies. From his feet, where he stood, the beast that bit him would fill the picture
    // and the fallen lumberjack would lie at its edge.
    co_await Seconds(1);
    SceneObject* cam = MainCameraObject();
    if (!cam) {
        Invoke("ShowReuslt", &PlayerControl::ShowReuslt, 0.8f + 1.5f);
        co_return;
    }
    Vec3 target = BodyCentre() + cam->forward() * -5.0f;
    Ref<PlayerControl> self(this);
    tween::Move(cam, target, 0.8f).OnComplete([self] {
        if (self) self->Invoke("ShowReuslt", &PlayerControl::ShowReuslt, 1.5f);
    });
}

Vec3 PlayerControl::BodyCentre() const {
    // The middle of the box around the drawn parts of his model, wherever the clip has put them.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    if (modle)
        for (MeshRenderer* r : modle->GetComponentsInChildren<MeshRenderer>()) any = r->AddWorldBounds(lo, hi) || any;
    return any ? (lo + hi) * 0.5f : object().position();
}

void PlayerControl::BeLock() {
    if (lockEnemyCount == 0) StartRoutine(SetCameraZPos(-kLockZoomDistance, kLockZoomSeconds));
    lockEnemyCount += 1;
}

void PlayerControl::RelaseLock() {
    // A release that no lock came before would leave the count below 0, and the next beast to spot
    // him would no longer pull the camera back.
    if (lockEnemyCount <= 0) return;
    lockEnemyCount -= 1;
    if (lockEnemyCount == 0) StartRoutine(SetCameraZPos(kLockZoomDistance, kLockZoomSeconds));
}

Routine PlayerControl::SetCameraZPos(float diastnce, float delay) {
    float timer = 0;
    Ref<SceneObject> camera = MainCameraObject();
    while (timer < delay) {
        float dt = Time::delta();
        timer += dt;
        if (camera) camera->SetPosition(camera->position() + camera->forward() * diastnce * (dt / delay));
        RecordCameraOffset();
        co_await EndOfFrame();
    }
    RecordCameraOffset();
}

void PlayerControl::ClimbLadder(Vec3 climbpos, Vec3 angle, Vec3 stopClimpos) {
    isStopOperate = true;
    Climb();
    RenewRotate();
    tween::Complete(&object());
    // The tweens carry him: his body must not fall or be pushed meanwhile.
    if (rb) {
        rb->SetVelocity(Vec3(0));
        rb->SetIsKinematic(true);
    }
    object().SetEulerAngles(angle);
    Ref<PlayerControl> self(this);
    tween::Move(&object(), climbpos, 5).SetSpeedBased().SetDelay(0.3f).OnComplete([self, stopClimpos] {
        if (!self) return;
        tween::Move(&self->object(), stopClimpos, 0.8f).SetSpeedBased().SetEase(Ease::Linear).OnComplete([self] {
            if (!self) return;
            if (self->rb) self->rb->SetIsKinematic(false);
            self->isStopOperate = false;
            self->Idle();
        });
    });
}

void PlayerControl::RowingEscape(SceneObject* escapeStartPos, SceneObject* escapeEndPos) {
    LevelEvents::Get().Escaped();
    isOver = true;
    Show(ship, true);
    Show(oar, true);
    Show(collectWood, false);
    Vec3 start = escapeStartPos ? escapeStartPos->position() : object().position();
    Vec3 end = escapeEndPos ? escapeEndPos->position() : start;
    if (SceneObject* cam = MainCameraObject()) tween::Move(cam, Vec3(start.x, 6.3f, start.z - 4.7f), 0.5f);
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
    tween::LocalMove(&object(), end, 0.8f).SetSpeedBased();
    if (GameControl* gm = GameControl::Current()) gm->GameOver();
    Invoke("ShowReuslt", &PlayerControl::ShowReuslt, 3);
}

void PlayerControl::ShowReuslt() {
    if (GameControl* gm = GameControl::Current()) gm->ShowResult(!isDie);
}

JsonValue PlayerControl::ReportPart() const {
    JsonValue p = JsonValue::object();
    Vec3 pos = object().position();
    p["position"] = JsonValue::array({pos.x, pos.y, pos.z});
    p["woodCount"] = woodCount;
    p["needWood"] = needWood;
    p["carried"] = std::count_if(woodList.begin(), woodList.end(), [](const Ref<SceneObject>& r) { return bool(r); });
    p["isDie"] = isDie;
    p["isOver"] = isOver;
    return p;
}
