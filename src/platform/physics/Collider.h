// Colliders: the shapes a scene object has in the physics world. Box, sphere and capsule, each solid
// or a trigger volume.
//
// A collider joins the physics world of its object's scene when it is enabled on an active object
// and leaves it when disabled, deactivated or destroyed, without any trigger exit being reported.
// Its layer is its object's layer. Placement:
//   - under a Rigidbody (on its own object or an ancestor's): a solid collider becomes part of that
//     body and moves with it; a trigger follows its own object every step;
//   - otherwise static: it stays where its object is and follows the object when code moves it.
// A change of the object's scale reaches the shape (zero scale is allowed).
//
// Trigger volumes tell every behaviour of both colliders' objects, enabled or not, about overlaps:
// OnTriggerEnter once, OnTriggerStay every physics step, OnTriggerExit once, each side receiving the
// other collider. At least one of the two must be attached to a rigid body (dynamic or kinematic).
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"

namespace platform {

class PhysicsSystem;
class Rigidbody;

// A collider's shape in world space (for navigation, drawing and tests).
struct ColliderGeometry {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0};            // world position of the shape's centre
    Quat rotation{1, 0, 0, 0};  // world rotation
    Vec3 halfExtents{0.5f};    // box: half edge lengths, scaled
    float radius = 0.5f;       // sphere and capsule, scaled
    float height = 2;          // capsule: total height along its rotated y, scaled
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);
    // Centre of the shape in the object's local space (scaled with the object).
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 c);

    // The enabled rigid body this collider moves with, or nullptr when it is static.
    Rigidbody* attachedRigidbody() const;
    virtual ShapeKind kind() const = 0;
    ColliderGeometry worldGeometry() const;
    // In the physics world now (enabled on an active object).
    bool isBound() const { return binding_ >= 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Tells the physics world that the shape's numbers changed.
    void ShapeChanged();
    // The shape in the object's local space before the object's scale.
    virtual void FillShape(ShapeDef& def) const = 0;

    template <class T>
    static void DeclareCollider(Fields<T>& f) {
        f.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
    }

    bool isTrigger_ = false;
    Vec3 center_{0};

private:
    friend class PhysicsSystem;
    int binding_ = -1;
    PhysicsSystem* system_ = nullptr;
};

// A box of `size` (full edge lengths, metres) around the centre.
class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    void SetSize(Vec3 s);
    ShapeKind kind() const override { return ShapeKind::Box; }
    static void Declare(Fields<BoxCollider>& f) {
        DeclareCollider(f);
        f.Field("size", &BoxCollider::size_);
    }

protected:
    void FillShape(ShapeDef& def) const override;

private:
    Vec3 size_{1};
};

// A sphere; its radius (metres, scaled by the largest axis of the object's scale) can be read and
// set at any time.
class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    ShapeKind kind() const override { return ShapeKind::Sphere; }
    static void Declare(Fields<SphereCollider>& f) {
        DeclareCollider(f);
        f.Field("radius", &SphereCollider::radius_);
    }

protected:
    void FillShape(ShapeDef& def) const override;

private:
    float radius_ = 0.5f;
};

// A capsule standing along the object's y axis: `height` is the total height with both caps.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    ShapeKind kind() const override { return ShapeKind::Capsule; }
    static void Declare(Fields<CapsuleCollider>& f) {
        DeclareCollider(f);
        f.Field("radius", &CapsuleCollider::radius_).Field("height", &CapsuleCollider::height_);
    }

protected:
    void FillShape(ShapeDef& def) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
};

}  // namespace platform
