#include "beasts/NetBlock.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

AXE_COMPONENT(NetBlock);

bool NetBlock::blocking() const { return solid && solid->enabled() && solid->isBound(); }

void NetBlock::OnEnable() {
    if (solid) solid->SetEnabled(false);
}

void NetBlock::OnDisable() {
    if (solid) solid->SetEnabled(false);
}

void NetBlock::PhysicsStep() {
    if (solid && !solid->enabled() && Clear()) solid->SetEnabled(true);
}

bool NetBlock::Clear() {
    const ColliderGeometry g = solid->worldGeometry();
    const float margin = std::max(0.0f, clearance);
    // Spheres along the shape's axis, no farther apart than its radius, stand in for it grown by the
    // margin: a body that meets none of them is clear of the shape.
    Vec3 a = g.center, b = g.center;
    if (g.kind == ShapeKind::Capsule) {
        const Vec3 axis = g.rotation * Vec3(0, 1, 0);
        const float half = std::max(0.0f, g.height * 0.5f - g.radius);
        a = g.center - axis * half;
        b = g.center + axis * half;
    } else if (g.kind == ShapeKind::Box) {
        Physics::OverlapSphere(g.center, glm::length(g.halfExtents) + margin, met_, clearOf.mask);
        return met_.empty();
    }
    const float r = g.radius + margin;
    const int steps = std::max(1, static_cast<int>(std::ceil(glm::distance(a, b) / std::max(g.radius, 0.05f))));
    for (int i = 0; i <= steps; ++i) {
        Physics::OverlapSphere(a + (b - a) * (static_cast<float>(i) / steps), r, met_, clearOf.mask);
        if (!met_.empty()) return false;
    }
    return true;
}
