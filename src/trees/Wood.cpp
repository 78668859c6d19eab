/*
 * Moves a wood piece from first contact through arming and flight to arrival. A contact starts the
 * arming wait, PickedUp or PickedDown sets the target, and FrameStep flies the piece there.
 * ArriveTargetHide then has two endings: a piece handed down is just hidden, while one picked up
 * is passed to AddWood, reset and pooled.
 */
#include "trees/Wood.h"

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenRunner.h"
#include "state/G.h"
#include "state/ObjectPoolManager.h"
#include "trees/Woodcutter.h"

using namespace platform;

AXE_COMPONENT(Wood);

void Wood::OnFirstFrame() {
    m_fFlySpeed = 10;
    // The kind is fixed here, so a later change of woodType doesn't send the piece to another
    // pool.
    poolType_ = woodType;
    named_ = true;
}

const std::string& Wood::PoolNameOf(TreeType t) {
    // The order must match the values of TreeType, since the enum value is the index; a value out
    // of range gets the first name.
    static const std::string names[] = {G::WoodPoolName(EnumName(TreeType::TreeHeight)),
                                        G::WoodPoolName(EnumName(TreeType::TreeMid)),
                                        G::WoodPoolName(EnumName(TreeType::TreeShort))};
    auto i = static_cast<size_t>(t);
    return names[i < std::size(names) ? i : 0];
}

const std::string& Wood::poolName() const {
    static const std::string none;
    return named_ ? PoolNameOf(poolType_) : none;
}

void Wood::OnTriggerEnter(Collider& /*other*/) {
    if (m_bStart) return;
    m_bStart = true;
    StartRoutine(ActiveWood(0.3f));
}

Routine Wood::ActiveWood(float delay) {
    co_await Seconds(delay);
    m_bIsActive = true;
}

void Wood::PickedUp(SceneObject* target) {
    if (!m_bIsActive || m_bIsPickedUp) return;
    m_tTarget = target;
    m_bIsPickedUp = true;
    m_bIsActive = true;
    if (Collider* c = object().GetComponent<Collider>()) c->SetEnabled(false);
}

void Wood::PickedDown(SceneObject* target) {
    m_tTarget = target;
    m_bIsPickedDown = true;
    m_bIsActive = true;
}

void Wood::FrameStep() {
    if (m_bIsActive && (m_bIsPickedUp || m_bIsPickedDown)) FlyToTarget();
}

void Wood::FlyToTarget() {
    SceneObject* target = m_tTarget.get();
    if (!target) {
        // The target went with its object: the flight ends where the piece is.
        ArriveTargetHide();
        return;
    }
    Vec3 here = object().position();
    // The position is read anew each step, so the piece follows a moving target. At 10 m/s a step
    // of 0.02 s covers 0.2 m.
    Vec3 there = target->position();
    if (glm::length(there - here) < kArriveDistance) {
        ArriveTargetHide();
        return;
    }
    object().SetPosition(math::MoveTowards(here, there, m_fFlySpeed * Time::delta()));
}

void Wood::ArriveTargetHide() {
    tween::Complete(&object());
    if (m_bIsPickedDown) {
        object().SetActive(false);
        return;
    }
    // Stacking comes first because RenewValue clears m_tTarget. If the target has gone, the piece
    // returns to its pool without being stacked.
    if (SceneObject* target = m_tTarget.get())
        if (Woodcutter* player = target->GetComponentInParent<Woodcutter>()) player->AddWood(&object());
    RenewValue();
    ObjectPoolManager::instance().RemoveGameObject(poolName(), &object());
}

void Wood::RenewValue() {
    object().SetLocalPosition(Vec3(0));
    object().SetLocalEulerAngles(Vec3(0));
    m_bIsPickedUp = false;
    m_bIsActive = false;
    m_bStart = false;
    m_tTarget.reset();
    if (Collider* c = object().GetComponent<Collider>()) c->SetEnabled(true);
}
