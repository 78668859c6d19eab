// A small level made in code for the lumberjack's and the trees' tests: ground, camera, game
// controller, a lumberjack with the links of his template, tree and wood templates in pools.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "flow/GameManager.h"
#include "flow/LevelCamera.h"
#include "platform/render/Camera.h"
#include "level/GameScene.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/AtkArea.h"
#include "player/NumberText.h"
#include "player/PlayerAnimationEvent.h"
#include "player/PlayerControl.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/ObjectPool.h"
#include "state/ObjectPoolManager.h"
#include "trees/Tree.h"
#include "trees/TreeSpawner.h"
#include "trees/Wood.h"

namespace lumber {

using namespace platform;

// Counts the states the lumberjack's model enters (each clip calls its state's name at time 0).
class StateSpy : public Behaviour {
public:
    // Reading a state that was never entered through operator[] gives 0, so tests can compare
    // counts without looking the key up first. Counts add up from the start of the scene,
    // including its first frame.
    std::map<std::string, int> entered;
    // Clip events find methods by these strings, so they have to match the "method" names in
    // kController. Swing states have no Enter event here; a swing shows up only through Blow.
    static void Declare(Fields<StateSpy>& f) {
        f.Method("EnterIdle", &StateSpy::EnterIdle)
            .Method("EnterWalk", &StateSpy::EnterWalk)
            .Method("EnterRun", &StateSpy::EnterRun)
            .Method("EnterClimb", &StateSpy::EnterClimb)
            .Method("EnterDie", &StateSpy::EnterDie)
            .Method("EnterRow", &StateSpy::EnterRow)
            .Method("Blow", &StateSpy::Blow);
    }
    void EnterIdle() { ++entered["Idle"]; }
    void EnterWalk() { ++entered["Walk"]; }
    void EnterRun() { ++entered["Run"]; }
    void EnterClimb() { ++entered["Climb"]; }
    void EnterDie() { ++entered["Die"]; }
    void EnterRow() { ++entered["Row"]; }
    void Blow() { ++entered["Blow"]; }  // the moment a swing lands
};

// The transitions are the game's own (data/Anim/Lumberjack.json): a locomotion trigger does not
// cut a swing short, a swing has the legs of his pace (a change of pace during it goes on at the
// same time), a change of pace comes before a swing, and a swing leads back to idle. Each clip calls its state's name at time 0.
// The swing: 0.5 s, SlashStart at 0, the blow at 0.25, SlashEnd at 0.45.
inline const char* kController = R"({
  "entry": "Idle",
  "fade": 0,
  "clips": {
    "Idle": {"length": 1, "events": [{"time": 0, "method": "EnterIdle"}]},
    "Walk": {"length": 1, "events": [{"time": 0, "method": "EnterWalk"}]},
    "Run": {"length": 1, "events": [{"time": 0, "method": "EnterRun"}]},
    "Climb": {"length": 1, "events": [{"time": 0, "method": "EnterClimb"}]},
    "Row": {"length": 1, "events": [{"time": 0, "method": "EnterRow"}]},
    "Swing": {"length": 0.5, "events": [{"time": 0, "method": "SlashStart"}, {"time": 0.25, "method": "Feeling"},
                                         {"time": 0.25, "method": "Blow"}, {"time": 0.45, "method": "SlashEnd"}]},
    "SwingWalk": {"length": 0.5, "events": [{"time": 0, "method": "SlashStart"}, {"time": 0.25, "method": "Feeling"},
                                             {"time": 0.25, "method": "Blow"}, {"time": 0.45, "method": "SlashEnd"}]},
    "SwingRun": {"length": 0.5, "events": [{"time": 0, "method": "SlashStart"}, {"time": 0.25, "method": "Feeling"},
                                            {"time": 0.25, "method": "Blow"}, {"time": 0.45, "method": "SlashEnd"}]},
    "Die": {"length": 1.2, "events": [{"time": 0, "method": "EnterDie"}, {"time": 1.2, "method": "PlayerDie"}]}
  },
  "states": {"Idle": "Idle", "Walk": "Walk", "Run": "Run", "Climb": "Climb", "Atk": "Swing", "AtkWalk": "SwingWalk",
             "AtkRun": "SwingRun", "Die": "Die", "Row": "Row"},
  "transitions": [
    {"from": "*", "trigger": "Die", "to": "Die"},
    {"from": "*", "trigger": "Row", "to": "Row"},
    {"from": "Idle", "trigger": "Walk", "to": "Walk"},
    {"from": "Idle", "trigger": "Run", "to": "Run"},
    {"from": "Idle", "trigger": "Climb", "to": "Climb"},
    {"from": "Walk", "trigger": "Idle", "to": "Idle"},
    {"from": "Walk", "trigger": "Run", "to": "Run"},
    {"from": "Walk", "trigger": "Climb", "to": "Climb"},
    {"from": "Run", "trigger": "Idle", "to": "Idle"},
    {"from": "Run", "trigger": "Walk", "to": "Walk"},
    {"from": "Run", "trigger": "Climb", "to": "Climb"},
    {"from": "Climb", "trigger": "Idle", "to": "Idle"},
    {"from": "Climb", "trigger": "Walk", "to": "Walk"},
    {"from": "Climb", "trigger": "Run", "to": "Run"},
    {"from": "Atk", "trigger": "Walk", "to": "AtkWalk", "keepTime": true},
    {"from": "Atk", "trigger": "Run", "to": "AtkRun", "keepTime": true},
    {"from": "AtkWalk", "trigger": "Run", "to": "AtkRun", "keepTime": true},
    {"from": "AtkWalk", "trigger": "Idle", "to": "Atk", "keepTime": true},
    {"from": "AtkRun", "trigger": "Walk", "to": "AtkWalk", "keepTime": true},
    {"from": "AtkRun", "trigger": "Idle", "to": "Atk", "keepTime": true},
    {"from": "Idle", "trigger": "Atk", "to": "Atk"},
    {"from": "Walk", "trigger": "Atk", "to": "AtkWalk"},
    {"from": "Run", "trigger": "Atk", "to": "AtkRun"},
    {"from": "Atk", "to": "Idle"},
    {"from": "AtkWalk", "to": "Idle"},
    {"from": "AtkRun", "to": "Idle"}
  ]
})";

// A tree of `sections` trunk sections 0.5 m high (entry 0 on top), a crown and one leaf burst per
// section; the root's capsule is tagged "Tree".
inline std::shared_ptr<Template> TreeTemplate(TreeType type, int sections) {
    // Type and section count are captured by value because the template builds trees long after
    // this function has returned.
    return std::make_shared<CodeTemplate>("Items/" + EnumName(type), [type, sections](World& w, SceneObject* parent) {
        SceneObject* root = w.NewObject(EnumName(type), parent, false);
        root->SetTag("Tree");
        root->SetLayer(Layers::NameToLayer("Tree"));
        // The capsule runs from the ground to 2 m and stands for the tree as a whole. The sections
        // and the crown have bodies of their own on the "Trunk" layer.
        auto* cap = root->AddComponent<CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(2);
        cap->SetCenter({0, 1, 0});
        auto* tree = root->AddComponent<Tree>();
        tree->type = type;
        for (int i = 0; i < sections; ++i) {
            SceneObject* s = w.NewObject("Section" + std::to_string(i), root, false);
            s->SetLayer(Layers::NameToLayer("Trunk"));
            // Section 0 is on top. With three sections the centres are at 1.25, 0.75 and 0.25, so
            // the 0.5 m boxes stack without a gap from the ground up to 1.5.
            s->SetLocalPosition({0, 0.25f + 0.5f * static_cast<float>(sections - 1 - i), 0});
            auto* rb = s->AddComponent<Rigidbody>();
            // Only y is left free: a piece can drop when the one beneath it goes, but cannot slide
            // sideways or tip over.
            rb->SetFreezePosition({true, false, true});
            rb->SetFreezeRotation({true, true, true});
            s->AddComponent<BoxCollider>()->SetSize({0.4f, 0.5f, 0.4f});
            // Filled in loop order, so the list runs from the top of the trunk to the bottom.
            tree->trunkList.emplace_back(s);
        }
        SceneObject* leaf = w.NewObject("Leaf", root, false);
        leaf->SetLayer(Layers::NameToLayer("Trunk"));
        // With three sections the centre is at 1.9; the box is 0.8 high, so the crown's underside
        // rests at 1.5, exactly on the top section.
        leaf->SetLocalPosition({0, 0.5f * static_cast<float>(sections) + 0.4f, 0});
        auto* lrb = leaf->AddComponent<Rigidbody>();
        lrb->SetFreezePosition({true, false, true});
        lrb->SetFreezeRotation({true, true, true});
        leaf->AddComponent<BoxCollider>()->SetSize({1, 0.8f, 1});
        auto* crown = leaf->AddComponent<MeshFilter>();
        crown->shape = "sphere";
        crown->radius = 0.6f;
        // Made anew for each tree, as is the see-through one below, so changing a material on one
        // tree leaves the others alone.
        leaf->AddComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>("Leaf", Color(0.2f, 0.6f, 0.2f, 1));
        tree->leaf = leaf;
        tree->translucent = std::make_shared<Material>("LeafSeeThrough", Color(0.2f, 0.6f, 0.2f, 0.4f));
        SceneObject* fx = w.NewObject("LeafFx", root, false);
        // One child per section, in the same numbering as the trunk, so the number of bursts
        // follows the number of sections.
        for (int i = 0; i < sections; ++i) w.NewObject("Burst" + std::to_string(i), fx, false);
        tree->leafFx = fx;
        return root;
    });
}

// A thrown piece: a trigger tagged "Wood" on a kinematic body, its Wood switched off.
inline std::shared_ptr<Template> WoodTemplate(TreeType type) {
    return std::make_shared<CodeTemplate>("Items/" + EnumName(type) + "Wood", [type](World& w, SceneObject* parent) {
        SceneObject* root = w.NewObject(EnumName(type) + "Wood", parent, false);
        root->SetTag("Wood");
        root->SetLayer(Layers::NameToLayer("Wood"));
        // Kinematic, so gravity and contacts do not move the piece; the box being a trigger, it
        // overlaps others without pushing them.
        root->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* box = root->AddComponent<BoxCollider>();
        box->SetSize({0.6f, 0.5f, 0.5f});
        box->SetIsTrigger(true);
        auto* wood = root->AddComponent<Wood>();
        wood->woodType = type;
        // The component starts switched off, so a piece fresh from the template does nothing by
        // itself until its Wood is enabled.
        wood->SetEnabled(false);
        return root;
    });
}

class LumberTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pool manager and the data centre are shared by all tests in the process. Pools left
        // by an earlier test go first, and the data is reset to its defaults before Load() fills
        // it.
        ObjectPoolManager::instance().Destroy();
        G::dc() = DataCenter{};
        G::dc().Load();
        // Registered under its name in the resource cache, where a lookup of "NumCanvas" finds
        // this small stand-alone object. TearDown() clears it again.
        Resources::Put<Template>("NumCanvas", std::make_shared<CodeTemplate>("NumCanvas", [](World& w, SceneObject* parent) {
                                     SceneObject* o = w.NewObject("NumCanvas", parent, false);
                                     o->AddComponent<ui::CanvasGroup>();
                                     auto* nt = o->AddComponent<NumberText>();
                                     nt->numtext = o->AddComponent<ui::Text>();
                                     return o;
                                 }));
        SceneObject* ground = NewObject("Ground");
        ground->SetLayer(Layers::NameToLayer("Ground"));
        // The box is 1 m thick and centred at -0.5, so its upper face is at y = 0, the height
        // where the trees and the player stand. It reaches 30 m each way from the origin.
        ground->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});

        cam = NewObject("Main Camera");
        cam->SetTag("MainCamera");
        // Taken from the game's own constants, so the tests see the level from the angle used in
        // play.
        cam->SetPosition(LevelCamera::kPlayCameraPosition);
        cam->SetEulerAngles(LevelCamera::kPlayCameraEuler);
        cam->AddComponent<Camera>()->fieldOfView = 55;
        // The controller's own first frame (level load, input, analytics) is not part of these tests.
        gm = NewObject("GameManager")->AddComponent<GameManager>();
        // Switched off before any frame has run. Tests then drive the phase and the joystick by
        // writing the fields of gm directly.
        gm->SetEnabled(false);
        pools = &ObjectPoolManager::instance();
        for (TreeType t : {TreeType::TreeHeight, TreeType::TreeMid, TreeType::TreeShort}) {
            // The pool names are the keys by which trees and wood are fetched later. PlaceTree()
            // puts the same "TreePool_" name together, so both have to change as one.
            auto* tp = pools->CreateObjectPool<TreePool>("TreePool_" + EnumName(t));
            tp->SetPrefab(TreeTemplate(t, 3));
            auto* wp = pools->CreateObjectPool<WoodPool>("WoodPool_" + EnumName(t) + "Wood");
            wp->SetPrefab(WoodTemplate(t));
        }
        BuildPlayer({6.4f, 0, 1});
        engine.RunFrame(0.02f);  // first frames
        // Set after the first frame, so a test begins in Prepare whatever that frame did to the
        // phase.
        gm->gp = GamePhase::Prepare;
    }
    // Drops the templates put in by SetUp(). The pools are left standing here and are destroyed by
    // the next SetUp().
    void TearDown() override { Resources::ClearCache(); }

    // Builds the lumberjack by hand with the parts PlayerControl expects. Every link is filled in
    // before SetUp() runs the first frame, so a new pointer field in PlayerControl that is used
    // there has to be set here too.
    void BuildPlayer(Vec3 at) {
        SceneObject* root = NewObject("Player");
        root->SetTag("Player");
        root->SetLayer(Layers::NameToLayer("Player"));
        root->SetPosition(at);
        auto* rb = root->AddComponent<Rigidbody>();
        // Position stays free but rotation does not, so collisions can push the lumberjack without
        // toppling his upright capsule.
        rb->SetFreezeRotation({true, true, true});
        // A trigger around the root with a radius of 1 m, wider than the solid body, so it
        // overlaps things before the body touches them.
        auto* pick = root->AddComponent<SphereCollider>();
        pick->SetIsTrigger(true);
        pick->SetRadius(1.0f);
        pick->SetCenter({0, 0.5f, 0});
        pc = root->AddComponent<PlayerControl>();

        // The solid shape sits on a child, apart from the root's trigger. At 1.8 m high and
        // centred at 0.9, it has its lowest point at the root's own height.
        SceneObject* body = NewObject("PlayerBody", root);
        body->SetLayer(root->layer());
        auto* capsule = body->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0, 0.9f, 0});

        // The reach is a sphere ahead of the player: centred 0.7 m forward with a radius of 0.5,
        // it covers z from 0.2 to 1.2 and heights from 0.3 to 1.3. It has its own object so that
        // AtkArea sits beside its own collider.
        SceneObject* reachObj = NewObject("AtkArea", root);
        reachObj->SetLayer(root->layer());
        auto* reachCol = reachObj->AddComponent<SphereCollider>();
        reachCol->SetIsTrigger(true);
        reachCol->SetRadius(0.5f);
        reachCol->SetCenter({0, 0.8f, 0.7f});
        reach = reachObj->AddComponent<AtkArea>();

        SceneObject* model = NewObject("Model", root);
        anim = model->AddComponent<Animator>();
        std::string error;
        anim->controller = AnimatorController::Parse(kController, "test controller", error);
        // An expectation rather than an assertion, so building goes on after a parse error; the
        // parser's message is what explains the failures that follow.
        EXPECT_TRUE(anim->controller) << error;
        // The spy and the event receiver sit on the same object as the animator. StateSpy declares
        // only the Enter events and Blow; SlashStart, Feeling, SlashEnd and PlayerDie are not
        // among its methods.
        spy = model->AddComponent<StateSpy>();
        ev = model->AddComponent<PlayerAnimationEvent>();
        ev->control = pc;

        pc->m_animator = anim;
        pc->animationEvent = ev;
        pc->modle = model;
        pc->collectWood = NewObject("CollectWood", root);
        // Local to the root: at chest height and 0.3 m behind him, while the point below it lies
        // on his axis.
        pc->collectWood->SetLocalPosition({0, 1.0f, -0.3f});
        pc->woodFlyPos = NewObject("WoodFlyPos", root);
        pc->woodFlyPos->SetLocalPosition({0, 1.0f, 0});
        pc->numbers = NewObject("Numbers", root);
        pc->atkAxe = NewObject("AtkAxe", model);
        pc->normalAxe = NewObject("NormalAxe", model);
        pc->ship = NewObject("Boat", root);
        pc->oar = NewObject("Oar", root);
        pc->bloodFx = NewObject("Blood", root);
        SceneObject* canvas = NewObject("NeedWood", root);
        pc->needWoodCanvas = canvas;
        pc->bgImg = NewObject("Bg", canvas)->AddComponent<ui::Image>();
        pc->needWoodText = NewObject("Text", canvas)->AddComponent<ui::Text>();
        // A sprite without a picture, told apart by its name and its pointer, which is enough to
        // check that the background was swapped.
        pc->change = std::make_shared<ui::Sprite>(nullptr, "Full");
        // These pieces carry a Wood component but no "Wood" tag, so as built here they are not
        // found by ThrownWood().
        pc->bodywood = std::make_shared<CodeTemplate>("BodyWood", [](World& w, SceneObject* parent) {
            SceneObject* o = w.NewObject("BodyWood", parent, false);
            o->AddComponent<Wood>();
            return o;
        });
    }

    // Puts the level into play with the joystick at `value` along `dir`.
    void Joystick(float value, Vec2 dir = {0, 1}) {
        // Besides moving the stick this puts the game into Play, so a test that needs another
        // phase has to set it after the call.
        gm->gp = GamePhase::Play;
        gm->joystick.m_fRockerValue = value;
        // A released stick has no direction: with a value of 0 the given `dir` is dropped, as no
        // leftover heading should remain.
        gm->joystick.m_vRockerDirection = value > 0 ? dir : Vec2(0);
    }

    // A tree from its pool, standing at `at` (grown at once).
    Tree* PlaceTree(Vec3 at, TreeType type = TreeType::TreeHeight) {
        SceneObject* o = pools->GetGameObject("TreePool_" + EnumName(type), at, Vec3(0), 0);
        EXPECT_TRUE(o);
        Tree* t = o->GetComponent<Tree>();
        // The tree is given the same name it was fetched under, so tree and pool agree on where it
        // belongs.
        t->poolName = "TreePool_" + EnumName(type);
        return t;
    }

    // Active pieces of the wood pools in the scene.
    std::vector<Wood*> ThrownWood() {
        std::vector<Wood*> out;
        // The search goes by tag and then asks for the component, so a tagged object without Wood
        // is skipped. Whether the component is enabled makes no difference.
        for (SceneObject* o : World::Current().FindAllWithTag("Wood"))
            if (Wood* w = o->GetComponent<Wood>()) out.push_back(w);
        return out;
    }

    // Exists before SetUp() makes the first object. The pointers below refer to objects of the
    // scene and to the shared pool manager; the fixture owns none of them.
    Engine engine;
    ObjectPoolManager* pools = nullptr;
    SceneObject* cam = nullptr;
    GameManager* gm = nullptr;
    PlayerControl* pc = nullptr;
    AtkArea* reach = nullptr;
    Animator* anim = nullptr;
    StateSpy* spy = nullptr;
    PlayerAnimationEvent* ev = nullptr;
};

}  // namespace lumber
