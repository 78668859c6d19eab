// The lumberjack. His fields are his state, as the rest of the game reads it; what he does is done by
// the parts he holds: his movement and animation status (PlayerMotion), the camera that goes with
// him (PlayerCamera), the wood stack on his back (WoodStack) and what shows of it over his head
// (WoodCounts), and his axe (PlayerAxe). He plays his scripted sequences himself: death, the lock of
// beasts on him, the ladder climb and the boat escape.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Math.h"
#include "platform/json/Json.h"
#include "platform/physics/Rigidbody.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "player/PlayerAxe.h"
#include "player/PlayerCamera.h"
#include "player/PlayerMotion.h"
#include "player/PlayerStatus.h"
#include "player/WoodCounts.h"
#include "player/WoodStack.h"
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
    // What the badge over his head counts: the build in hand (the ladder while it is unbuilt, then
    // the ship), as the HUD's bar does. badgeNeed is that build's need (0: the whole need);
    // badgeCounted the pieces that finished builds took, left out of his count.
    int badgeCounted = 0, badgeNeed = 0;
    int woodHeight = 0;      // stack slots per column
    int woodCol = 0, woodRow = 0;
    std::vector<platform::Ref<platform::SceneObject>> woodList;  // stacked pieces, oldest first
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
    // Makes the idle stacked pieces that picking up wood shows.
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
    // A bite by a beast standing at `from`: the death close-up frames him from the side away from it.
    void HitFrom(int atk, platform::Vec3 from);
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

    // The last counts shown over him, oldest first, as their labels read (at most WoodCounts::kCountsKept).
    std::vector<std::string> ShownCounts() const { return counts.Shown(); }

    // --- his parts ---
    PlayerMotion motion{*this};
    PlayerCamera camera{*this};
    WoodStack stack{*this};
    WoodCounts counts{*this};
    PlayerAxe axe{*this};

private:
    void ShowReuslt();
    // Where the beast that bit him stood, for the death close-up.
    std::optional<platform::Vec3> bittenFrom_;
};
