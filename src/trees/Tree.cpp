/*
 * Takes a tree through a repeating life: it grows in when enabled, loses a section per blow,
 * shrinks once none are left and is reset for its pool. BeCut disarms the tree and calls
 * ReduceTrunk, which sets isTimer; the next FrameStep re-arms it and, with trunkCount at 0, starts
 * DestroyTree. RenewMessege puts back the places that RecordMessege stored at set-up, so the
 * recording has to come before the first blow. Beside this cycle, the trigger events and LateStep
 * choose the crown's material through ShowCrown.
 */
#include "trees/Tree.h"

#include <cmath>
#include <limits>

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/tween/TweenRunner.h"
#include "state/G.h"
#include "state/LevelEvents.h"
#include "state/ObjectPoolManager.h"
#include "trees/TreeSpawner.h"
#include "trees/Wood.h"

using namespace platform;

AXE_COMPONENT(Tree);

void Tree::Declare(Fields<Tree>& f) {
    f.Field("type", &Tree::type)
        .Field("leaf", &Tree::leaf)
        .Field("leafFx", &Tree::leafFx)
        .Field("translucent", &Tree::translucent)
        .Field("trunkList", &Tree::trunkList)
        .Field("poolName", &Tree::poolName);
}

void Tree::OnFirstFrame() {
    isTimer = true;
    trunkCount = static_cast<int>(trunkList.size());
    SceneObject* p = object().parent();
    treeSpawner = p ? p->GetComponentInParent<TreeSpawner>() : nullptr;
    leafMR = leaf ? leaf->GetComponent<MeshRenderer>() : nullptr;
    leafstart = leafMR ? leafMR->sharedMaterial : nullptr;
    woodPoolName = G::WoodPoolName(EnumName(type));
    HideLeafFx();
    RecordMessege();
    lumberjack_ = FindWithTag("Player");
}

void Tree::OnEnable() { GrowAniamtion(); }

void Tree::FrameStep() {
    if (isTimer) isCanCuted = true;
    // destroying_ keeps the steps during the half-second shrink from starting it again, as
    // trunkCount is still 0 then.
    if (trunkCount == 0 && isCanCuted && !destroying_) DestroyTree();
}

Vec3 Tree::GetPosition() const { return object().position(); }

Collider* Tree::OwnCollider() const { return object().GetComponent<Collider>(); }

void Tree::GrowAniamtion() {
    // Crown and sections stay kinematic while the scale changes, so gravity and contacts can't
    // shift them; the end of the tween hands them back to physics. Only template fields are used,
    // none that OnFirstFrame looks up.
    RigibodyActive(true);
    tween::Kill(&object());  // a grow-in or shrink of an earlier appearance
    object().SetLocalScale(Vec3(0));
    Ref<Tree> self(this);
    tween::Scale(&object(), Vec3(1), 0.5f).OnComplete([self] {
        if (self) self->RigibodyActive(false);
    });
}

void Tree::RigibodyActive(bool kinematic) {
    auto set = [kinematic](SceneObject* o) {
        if (!o) return;
        if (Rigidbody* rb = o->GetComponent<Rigidbody>()) rb->SetIsKinematic(kinematic);
    };
    set(leaf.get());
    for (auto& t : trunkList) set(t.get());
}

void Tree::HideLeafFx() {
    if (!leafFx) return;
    // The bursts go off one by one but their holder stays on, since a child shows only under an
    // active parent; ShowCurrentLeafFx then has just the child to switch on.
    for (SceneObject* c : leafFx->children()) c->SetActive(false);
    leafFx->SetActive(true);
}

void Tree::RecordMessege() {
    recordMessege.clear();
    for (SceneObject* c : object().children()) recordMessege.push_back(c->localPosition());
}

void Tree::BeCut(int /*atk*/, SceneObject* lumber) {
    LevelEvents::Get().TreeStruck();
    isCanCuted = false;
    isTimer = false;
    currentAngle = lumber ? G::PointToAngle(GetPosition(), lumber->position())
                          : static_cast<float>(Random::Global().Range(0, 360));
    if (trunkCount >= 1) ReduceTrunk();
}

void Tree::ReduceTrunk() {
    if (trunkCount >= 1) {
        // The count drops last, because the section and its leaf burst are both picked by
        // trunkCount - 1. With three sections the first blow hides trunkList[2], shows burst 2 and
        // leaves trunkCount at 2.
        if (SceneObject* section = trunkList[static_cast<size_t>(trunkCount - 1)].get()) section->SetActive(false);
        ShowCurrentLeafFx();
        CreateWood();
        trunkCount -= 1;
    }
    if (trunkCount == 0)
        if (Collider* c = OwnCollider()) c->SetEnabled(false);
    isTimer = true;
}

void Tree::ShowCurrentLeafFx() {
    if (!leafFx) return;
    SceneObject* effect = leafFx->child(static_cast<size_t>(trunkCount - 1));
    if (!effect) return;
    if (leaf) effect->SetLocalPosition(leaf->localPosition());
    effect->SetActive(true);
    StartRoutine(HideCurrentLeafFx(effect, 1.2f));
}

Routine Tree::HideCurrentLeafFx(Ref<SceneObject> effect, float delay) {
    co_await Seconds(delay);
    if (effect) effect->SetActive(false);
}

void Tree::CreateWood() {
    Random& rnd = Random::Global();
    int a = rnd.Range(-30, 30);
    int s = rnd.Range(50, 60);
    Vec3 base = GetPosition();
    woodRadius = 0.3f;
    partWoods = rnd.Range(1, 4);
    // The pieces start on the side away from the striker, up to 30 degrees off, and fan out by s.
    // With currentAngle 90, a = 10 and s = 55, three pieces appear at 280, 335 and 30 degrees, the
    // last being 390 wrapped.
    float theta = currentAngle + 180 + static_cast<float>(a);
    for (int i = 0; i < partWoods; ++i) {
        float rad = theta * math::kPi / 180.0f;
        Vec3 p{base.x + woodRadius * std::cos(rad), base.y + 0.4f, base.z + woodRadius * std::sin(rad)};
        SceneObject* piece = ObjectPoolManager::instance().GetGameObject(woodPoolName, p, Vec3(0, -theta, 0), 0);
        // With the lumberjack due west theta starts a little below 0; the remainder then stays
        // negative, which the placement and the rotation take as the same direction.
        theta = std::fmod(theta + static_cast<float>(s), 360.0f);
        if (!piece) continue;
        LevelEvents::Get().WoodThrown(1);
        piece->SetActive(true);
        StartRoutine(WoodAnimation(piece));
    }
}

Routine Tree::WoodAnimation(Ref<SceneObject> curWood) {
    co_await EndOfFrame();
    if (!curWood) co_return;
    float groundY = GetPosition().y + 0.2f;
    Vec3 euler = curWood->eulerAngles();
    auto seq = tween::Sequence();
    seq.Append(tween::MoveY(curWood.get(), groundY, 0.3f));
    // A tween whose piece has gone ends without its callback, so the piece is there whenever this
    // runs (a plain pointer keeps the callback within the tween, without a heap block).
    SceneObject* piece = curWood.get();
    seq.Join(tween::Rotate(piece, Vec3(0, euler.y, -90), 0.3f, true).OnComplete([piece] {
        if (Wood* w = piece->GetComponent<Wood>()) w->SetEnabled(true);
    }));
}

void Tree::DestroyTree() {
    destroying_ = true;
    if (Collider* c = OwnCollider()) c->SetEnabled(false);
    SceneObject* p = object().parent();
    // The spawner is looked up through the present parent, since a pooled tree can come under a
    // spawner after its first frame. It is told before the shrink, so the tree leaves the patch's
    // list half a second before it is gone.
    if (TreeSpawner* spawner = p ? p->GetComponentInParent<TreeSpawner>() : nullptr) spawner->ReduceTree(&object());
    Ref<Tree> self(this);
    tween::Scale(&object(), Vec3(0), 0.5f).OnComplete([self] {
        if (!self) return;
        self->RenewMessege();
        ObjectPoolManager::instance().RemoveGameObject(self->poolName, &self->object());
    });
}

void Tree::RenewMessege() {
    // Switched off first, so the full scale and the restored parts set below are not drawn; the
    // next OnEnable starts from scale 0 again.
    object().SetActive(false);
    reachInside_ = false;
    object().SetLocalScale(Vec3(1));
    if (Collider* c = OwnCollider()) c->SetEnabled(true);
    if (leafMR) leafMR->sharedMaterial = leafstart;
    HideLeafFx();
    // Every child goes back to its set-up place, the crown included: it fell with the sections, and
    // a renewed tree must stand with its crown on top like a new one.
    std::vector<SceneObject*> children = object().children();
    for (size_t i = 0; i < children.size() && i < recordMessege.size(); ++i) {
        children[i]->SetLocalPosition(recordMessege[i]);
        // The parts were falling under physics; without this a renewed tree would start with their
        // old speed.
        if (Rigidbody* rb = children[i]->GetComponent<Rigidbody>()) rb->SetVelocity(Vec3(0));
    }
    for (size_t i = 0; i < trunkList.size(); ++i) {
        SceneObject* section = trunkList[i].get();
        if (!section) continue;
        if (i < recordMessege.size()) section->SetLocalPosition(recordMessege[i]);
        section->SetActive(true);
    }
    // The count has to be back up when destroying_ is cleared, or the next FrameStep would fell
    // the tree again.
    trunkCount = static_cast<int>(trunkList.size());
    destroying_ = false;
}

void Tree::OnTriggerEnter(Collider& other) {
    if (other.object().name() != "AtkArea") return;
    reachInside_ = true;
    ShowCrown();
}

void Tree::OnTriggerExit(Collider& other) {
    if (other.object().name() != "AtkArea") return;
    reachInside_ = false;
    ShowCrown();
}

// A switched-off collider says no goodbye: a reach inside when the tree went is gone with it.
void Tree::OnDisable() { reachInside_ = false; }

void Tree::LateStep() { ShowCrown(); }

void Tree::ShowCrown() {
    if (!leafMR) return;
    // This swaps the material the renderer uses and leaves the material itself alone, so other
    // trees sharing it don't change. Without a translucent material the crown keeps leafstart.
    std::shared_ptr<Material> want = (reachInside_ || HidesLumberjack()) && translucent ? translucent : leafstart;
    if (leafMR->sharedMaterial != want) leafMR->sharedMaterial = want;
}

bool Tree::HidesLumberjack() const {
    SceneObject* cam = MainCameraObject();
    if (!lumberjack_ || !cam || !leafMR) return false;
    // An inverted box stands for an empty one, so the first bounds merged in set both corners.
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    if (!leafMR->AddWorldBounds(lo, hi)) return false;
    // His chest and his head, seen from the camera.
    const Vec3 feet = lumberjack_->position();
    // One blocked line is enough. The test is against the crown's bounding box, so it can count
    // him as hidden where the mesh itself leaves a gap.
    for (float height : {1.0f, 1.6f})
        if (math::SegmentHitsBox(cam->position(), feet + Vec3(0, height, 0), lo, hi)) return true;
    return false;
}
