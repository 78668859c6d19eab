/*
 * Ties a collider component to the physics system and turns its numbers into shapes. Enabling
 * binds it to the current PhysicsSystem; disabling and destruction unbind it through the stored
 * system_. The setters write a field and then call ShapeChanged, which passes the news on only
 * while system_ is set. The concrete classes' FillShape gives the unscaled shape, from which
 * worldGeometry works out the scaled one.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace platform {

// The derived part is already destroyed here, so Unbind must not reach FillShape or kind() through
// this object.
Collider::~Collider() {
    if (system_) system_->Unbind(*this);
}

void Collider::OnEnable() {
    if (PhysicsSystem* p = PhysicsSystem::Current()) p->Bind(*this);
}

void Collider::OnDisable() {
    if (system_) system_->Unbind(*this);
}

void Collider::ShapeChanged() {
    if (system_) system_->ShapeChanged(*this);
}

void Collider::SetIsTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    ShapeChanged();
}

void Collider::SetCenter(Vec3 c) {
    center_ = c;
    ShapeChanged();
}

// Climbs from the collider's own object to the root; a body that is not bound is passed over, so
// one on an ancestor can still be found.
Rigidbody* Collider::attachedRigidbody() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = As<Rigidbody>(comp.get()); rb && rb->isBound()) return rb;
    return nullptr;
}

ColliderGeometry Collider::worldGeometry() const {
    ShapeDef d;
    FillShape(d);
    const SceneObject& o = object();
    // Mirrored objects have negative scale; the absolute value keeps lengths from turning
    // negative.
    Vec3 s = glm::abs(o.lossyScale());
    ColliderGeometry g;
    g.kind = d.kind;
    g.center = o.TransformPoint(center_);
    g.rotation = o.rotation();
    g.halfExtents = 0.5f * glm::abs(d.size) * s;
    // With radius 0.5 and scale (2, 3, 1) a capsule gets 0.5 * 2 = 1, as y only stretches its
    // height, and a sphere gets 0.5 * 3 = 1.5.
    g.radius = std::abs(d.radius) * (d.kind == ShapeKind::Capsule ? std::max(s.x, s.z) : std::max({s.x, s.y, s.z}));
    g.height = std::abs(d.height) * s.y;
    return g;
}

void BoxCollider::SetSize(Vec3 s) {
    size_ = s;
    ShapeChanged();
}

void BoxCollider::FillShape(ShapeDef& def) const {
    def.kind = ShapeKind::Box;
    def.size = size_;
}

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void SphereCollider::FillShape(ShapeDef& def) const {
    def.kind = ShapeKind::Sphere;
    def.radius = radius_;
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::FillShape(ShapeDef& def) const {
    def.kind = ShapeKind::Capsule;
    def.radius = radius_;
    def.height = height_;
}

}  // namespace platform

AXE_COMPONENT_NAMED(platform::BoxCollider, BoxCollider);
AXE_COMPONENT_NAMED(platform::SphereCollider, SphereCollider);
AXE_COMPONENT_NAMED(platform::CapsuleCollider, CapsuleCollider);
