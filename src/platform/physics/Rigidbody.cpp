/*
 * Holds a body's settings and forwards changes to the physics system while it is bound to one.
 * Setters store the value first and then report it, so a change made while unbound stays in the
 * fields. Queries of live state go the other way: they ask the physics world found through
 * BodyWorld, and fall back on the component or its object when there is none.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {

Rigidbody::~Rigidbody() {
    if (system_) system_->Unbind(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsSystem* p = PhysicsSystem::Current()) p->Bind(*this);
}

void Rigidbody::OnDisable() {
    if (system_) system_->Unbind(*this);
}

void Rigidbody::SetIsKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    if (system_) system_->BodyChanged(*this);
}

void Rigidbody::SetMass(float kg) {
    // The floor keeps the mass above zero: SetMass(0) stores 0.0001.
    mass_ = std::max(kg, 0.0001f);
    if (system_) system_->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity_ = on;
    if (system_) system_->BodyChanged(*this);
}

void Rigidbody::SetDrag(float perSecond) {
    drag_ = std::max(perSecond, 0.0f);
    if (system_) system_->BodyChanged(*this);
}

void Rigidbody::SetFreezePosition(AxisLock lock) {
    fpx_ = lock.x;
    fpy_ = lock.y;
    fpz_ = lock.z;
    if (system_) system_->BodyChanged(*this);
}

void Rigidbody::SetFreezeRotation(AxisLock lock) {
    frx_ = lock.x;
    fry_ = lock.y;
    frz_ = lock.z;
    if (system_) system_->BodyChanged(*this);
}

Vec3 Rigidbody::velocity() const {
    BodyId id;
    if (system_)
        if (PhysicsWorld* w = system_->BodyWorld(*this, id)) return w->velocity(id);
    return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    // Stored before the binding test, so velocity() returns it while the body has no world.
    velocity_ = v;
    if (!system_) return;
    // Must come before the lookup, so that BodyWorld is asked after the sync.
    system_->SyncIfNeeded();
    BodyId id;
    if (PhysicsWorld* w = system_->BodyWorld(*this, id)) w->SetVelocity(id, v);
}

void Rigidbody::MovePosition(Vec3 target) {
    // Without a system no step will carry the move out, so the object jumps to the target at once.
    if (!system_) {
        object().SetPosition(target);
        return;
    }
    system_->SyncIfNeeded();
    system_->MoveBody(*this, target);
}

Vec3 Rigidbody::position() const {
    BodyId id;
    if (system_)
        if (PhysicsWorld* w = system_->BodyWorld(*this, id)) return w->position(id);
    return object().position();
}

bool Rigidbody::IsSleeping() const {
    BodyId id;
    if (system_)
        if (PhysicsWorld* w = system_->BodyWorld(*this, id)) return w->IsSleeping(id);
    return false;
}

}  // namespace platform

AXE_COMPONENT_NAMED(platform::Rigidbody, Rigidbody);
