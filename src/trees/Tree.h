// A choppable tree: a stack of trunk sections under a leaf crown. Every blow removes one section,
// shows a leaf burst and throws one to three wood pieces away from the one who strikes; when the
// last section is gone the tree shrinks away, tells its spawner and goes back to its pool, renewed.
// Sits on the root of a tree template; the root carries the tree's collider, tagged "Tree".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "state/TreeType.h"

class TreeSpawner;

class Tree : public platform::Behaviour {
public:
    // --- template ---
    TreeType type = TreeType::TreeHeight;
    platform::Ref<platform::SceneObject> leaf;    // the crown: a mesh renderer and a rigid body
    platform::Ref<platform::SceneObject> leafFx;  // one leaf-burst child per trunk section
    std::shared_ptr<platform::Material> translucent;
    // Trunk sections, each with a rigid body; entry i is also the root's i-th child, so the last
    // entry (the first to go) is the lowest section.
    std::vector<platform::Ref<platform::SceneObject>> trunkList;

    // --- state ---
    float woodRadius = 0;  // metres from the axis at which wood appears
    int partWoods = 0;     // pieces thrown by the latest blow, 1..3
    int trunkCount = 0;    // sections still standing
    std::string poolName;  // the tree pool it returns to (set by a spawner or in the level)
    std::string woodPoolName;
    bool isCanCuted = false;  // may take a blow (read by the axe reach)
    bool isTimer = false;     // the next frame step re-arms the tree
    platform::Ref<TreeSpawner> treeSpawner;
    std::vector<platform::Vec3> recordMessege;  // local positions of the root's children at set-up
    platform::Ref<platform::MeshRenderer> leafMR;
    std::shared_ptr<platform::Material> leafstart;
    float currentAngle = 0;  // degrees from the tree to the striker at the latest blow

    static void Declare(platform::Fields<Tree>& f);

    void OnFirstFrame() override;
    // Every appearance grows in from nothing: the first one, and each time the pool hands the tree
    // out again. It starts here, as the tree enters the world, so no frame draws it at full size first.
    void OnEnable() override;
    void FrameStep() override;
    // The crown is see-through while the axe reach is inside the tree, and while it stands between
    // the camera and the lumberjack (it would hide him whole); the camera has moved by now.
    void LateStep() override;
    void OnDisable() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    // One blow; `lumber` (the striker's root, or none) decides where the wood falls. Every blow
    // removes exactly one section, whatever `atk` is.
    void BeCut(int atk, platform::SceneObject* lumber = nullptr);
    void ReduceTrunk();
    platform::Vec3 GetPosition() const;
    // True from the start of the destruction until the tree has been renewed.
    bool isDestroying() const { return destroying_; }

private:
    void GrowAniamtion();
    void RigibodyActive(bool kinematic);
    void HideLeafFx();
    void RecordMessege();
    void ShowCurrentLeafFx();
    void CreateWood();
    void DestroyTree();
    void RenewMessege();
    platform::Collider* OwnCollider() const;
    platform::Routine WoodAnimation(platform::Ref<platform::SceneObject> curWood);
    platform::Routine HideCurrentLeafFx(platform::Ref<platform::SceneObject> effect, float delay);

    // True when the crown stands between the main camera and the lumberjack's body.
    bool HidesLumberjack() const;
    void ShowCrown();

    bool destroying_ = false;
    bool reachInside_ = false;              // the lumberjack's axe reach is inside the tree
    platform::Ref<platform::SceneObject> lumberjack_;
};
