// The lumberjack: moves under the joystick through his rigid body, keeps his animation state, makes
// the camera follow him, stacks the wood he picks up on his back, chops the tree in his axe's reach,
// and plays his scripted sequences (death, beast lock, ladder climb, boat escape).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/json/Json.h"
#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "player/PlayerStatus.h"
#include "trees/Woodcutter.h"

class PlayerAnimationEvent;
class NumberText;
class Tree;
class Wood;

class PlayerControl : public Woodcutter {
public:
    // --- scene links (set in the level template) ---
    platform::Ref<platform::SceneObject> collectWood;       // anchor of the wood stack on his back
    platform::Ref<platform::Animator> m_animator;           // the model's animation controller
    platform::Ref<PlayerAnimationEvent> animationEvent;     // the model's animation-event receiver
    platform::Ref<platform::SceneObject> needWoodCanvas;    // world-space display of collected / needed wood
    std::shared_ptr<platform::ui::Sprite> change;           // background once the need is nearly met
    platform::Ref<platform::ui::Image> bgImg;               // background of the need-wood display
    platform::Ref<platform::ui::Text> needWoodText;         // text of the need-wood display
    platform::Ref<platform::SceneObject> bloodFx;           // shown when he is hit
    std::shared_ptr<platform::Template> bodywood;           // one wood piece as stacked on the back
    platform::Ref<platform::SceneObject> atkAxe;            // axe held while chopping
    platform::Ref<platform::SceneObject> normalAxe;         // axe carried otherwise
    platform::Ref<platform::SceneObject> ship;              // the boat he rows away in
    platform::Ref<platform::SceneObject> oar;               // the oar used while rowing
    platform::Ref<platform::SceneObject> woodFlyPos;        // where picked-up pieces fly to
    platform::Ref<platform::SceneObject> modle;             // the visible model under the root
    platform::Ref<platform::SceneObject> numbers;           // parent of the floating counts

    // --- state ---
    float m_fMoveSpeed = 0;  // metres per second at full joystick deflection
    int m_iATK = 0;          // strength of one axe blow
    int needWood = 0;        // wood the level needs in all (ship plus ladder)
    int woodCollect = 0;     // pieces per stack slot
    int woodCount = 0;       // pieces collected in this level so far (never decreases)
    int woodHeight = 0;      // stack slots per column
    int woodCol = 0, woodRow = 0;
    std::vector<platform::Ref<platform::SceneObject>> woodList;  // stacked pieces, oldest first
    // Stacked pieces handed in (or made ahead), kept to be shown again: picking up wood makes no
    // new piece once the level has started.
    std::vector<platform::Ref<platform::SceneObject>> spareWood_;
    platform::Vec3 CameraOffset{0};
    bool isStartPickWood = false;
    float pickTimer = 0, pickDuration = 0;
    int pickCount = 0;
    PlayerStatus status = PlayerStatus::Idle;
    platform::Ref<platform::Rigidbody> rb;
    bool isDie = false;
    bool isCorpse = false;
    bool isOver = false;
    bool isStopOperate = false;
    platform::Ref<Tree> currentTree;
    int lockEnemyCount = 0;
    bool isShowNeedWoodCanvas = false;
    float showTimer = 0, showDuration = 0;

    static void Declare(platform::Fields<PlayerControl>& f);

    void OnFirstFrame() override;
    void PhysicsStep() override;
    void FrameStep() override;
    void LateStep() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;

    // --- movement, states, camera follow ---
    void GameStart();
    void RecordCameraOffset();
    platform::Vec2 GetPositionXZ() const override;

    // --- wood stack ---
    void InitValue(int needwood);
    // Makes the idle stacked pieces that picking up wood shows (spareWood_).
    void MakeSpares();
    void AddNeedWood(int woods);
    void AddWood(platform::SceneObject* woodt) override;
    bool ReduceWood(platform::SceneObject* target);

    // --- felling ---
    int GetAtk() const { return m_iATK; }
    void FellingTree(Tree* tree);
    void SlashAtk();
    void TreeExit(Tree* tree);
    void Felling();
    void HideAtkAxe();

    // --- damage, lock and escapes ---
    void Hit(int atk);
    void BeLock();
    void RelaseLock();
    void ClimbLadder(platform::Vec3 climbpos, platform::Vec3 angle, platform::Vec3 stopClimpos);
    void RowingEscape(platform::SceneObject* escapeStartPos, platform::SceneObject* escapeEndPos);

    // Status changes; each trigger fires only when the status actually changes.
    void Idle();
    void Walk();
    void Run();
    void Climb();

    // True while a swing of his axe plays (standing, walking or running).
    bool Swinging() const;

    // The lumberjack's part of the game report: position, woodCount, needWood, carried, isDie, isOver.
    platform::JsonValue ReportPart() const;

    // Pieces handed over within this many seconds of the first show as one floating count.
    static constexpr float kHandOverCountSeconds = 0.3f;

    // The main camera backs away this far (metres) over this long while beasts hold him.
    static constexpr float kLockZoomDistance = 3.5f;
    static constexpr float kLockZoomSeconds = 1.5f;

    // The last counts shown over him, oldest first, as their labels read (at most kCountsKept).
    static constexpr size_t kCountsKept = 16;
    std::vector<std::string> ShownCounts() const;

private:
    void Move(float v);
    void Turn(platform::Vec2 d);
    void RenewRotate();
    void ShowNeedWoodCanvas();
    // Picked-up pieces still on their way to him.
    int PiecesFlyingToHim();
    int handOverCount_ = 0;     // pieces handed over and not yet shown as a count
    float handOverTimer_ = 0;   // seconds since the first of them
    std::vector<platform::Ref<Wood>> flyingToHim_;
    void HideNeedWoodCanvas();
    void ShowWoodCount(int count);
    // The floating count labels, made a few at the start and reused once they have flown.
    static constexpr int kLabelsMadeAtStart = 4;
    std::vector<platform::Ref<NumberText>> labels_;
    NumberText* MakeLabel();
    std::array<std::string, kCountsKept> shownCounts_;
    size_t countsShown_ = 0;
    void ShowReuslt();
    // The camera's close-up on the fallen lumberjack, 1 s after the bite; the result 1.5 s after it.
    platform::Routine DeathCloseUp();
    // World centre of his model's drawn parts (his own position when nothing is drawn).
    platform::Vec3 BodyCentre() const;
    void SetTrigger(const char* trigger);
    // Asks for the clip of his status again when the animation shows another (after a swing).
    void KeepClipWithStatus();
    platform::Routine SetCameraZPos(float diastnce, float delay);
};
