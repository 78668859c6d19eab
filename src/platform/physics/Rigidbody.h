// A rigid body: makes its object (and the solid colliders on it and below it) move under physics.
//
// Dynamic (the default): gravity, velocity, contacts; its pose is written back to the object after
// every physics step, and code that moves the object teleports the body. Kinematic: the body
// follows its object (tweens and code move it) and pushes dynamic bodies without being pushed.
// MovePosition moves the body through the physics in the next step: a kinematic one gets there, a
// dynamic one is driven there through its velocity for that step, so walls stop it.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class PhysicsSystem;

class Rigidbody : public Behaviour {
public:
    ~Rigidbody() override;

    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on);
    // kg, above 0.
    float mass() const { return mass_; }
    void SetMass(float kg);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    // Slows the body: each step its velocity is divided by (1 + drag * dt). 0: no drag.
    float drag() const { return drag_; }
    void SetDrag(float perSecond);
    AxisLock freezePosition() const { return {fpx_, fpy_, fpz_}; }
    void SetFreezePosition(AxisLock lock);
    AxisLock freezeRotation() const { return {frx_, fry_, frz_}; }
    void SetFreezeRotation(AxisLock lock);

    // Linear velocity in m/s (kept while the body is not in the world).
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    // Moves the body to the world position `target` during the next physics step (see above).
    void MovePosition(Vec3 target);
    // The body's position in the physics world (the object's position while it is not bound).
    Vec3 position() const;
    bool IsSleeping() const;
    bool isBound() const { return binding_ >= 0; }

    static void Declare(Fields<Rigidbody>& f) {
        f.Field("isKinematic", &Rigidbody::isKinematic_)
            .Field("mass", &Rigidbody::mass_)
            .Field("useGravity", &Rigidbody::useGravity_)
            .Field("drag", &Rigidbody::drag_)
            .Field("freezePositionX", &Rigidbody::fpx_)
            .Field("freezePositionY", &Rigidbody::fpy_)
            .Field("freezePositionZ", &Rigidbody::fpz_)
            .Field("freezeRotationX", &Rigidbody::frx_)
            .Field("freezeRotationY", &Rigidbody::fry_)
            .Field("freezeRotationZ", &Rigidbody::frz_);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;

    bool isKinematic_ = false;
    float mass_ = 1;
    bool useGravity_ = true;
    float drag_ = 0;
    bool fpx_ = false, fpy_ = false, fpz_ = false, frx_ = false, fry_ = false, frz_ = false;
    Vec3 velocity_{0};  // kept while unbound

    int binding_ = -1;
    PhysicsSystem* system_ = nullptr;
};

}  // namespace platform
