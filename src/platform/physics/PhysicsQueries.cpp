// The sphere and ray queries.
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace platform {
namespace {

// Whether a query on `mask` looks at a collision object: a trigger only when triggers are asked
// for and its layer is in the mask, a body when one of its layers is.
bool QueryMeets(const PhysicsWorld::Impl& impl, const btCollisionObject* o, LayerMask mask, bool withTriggers) {
    // User index 2 tells what the object stands for, and so whether the plain user index points
    // into `shapes` (triggers) or `bodies`. It has to be checked before either array is indexed.
    if (o->getUserIndex2() == kTagTrigger) {
        if (!withTriggers) return false;
        return (mask >> impl.shapes[static_cast<size_t>(o->getUserIndex())]->def.layer) & 1u;
    }
    if (o->getUserIndex2() != kTagBody) return false;
    // A body can carry shapes on several layers, so passing here says only that one of them may
    // match. The callbacks test the layer of the shape that was really met.
    return (impl.bodies[static_cast<size_t>(o->getUserIndex())]->layers & mask) != 0;
}

// Longest ray Bullet is asked to cast (a ray needs a finite end).
constexpr float kMaxRay = 100000.0f;

// How far beyond the nearest hit so far (relative to the distance) a box of the broad phase is
// still opened: well above the rounding of the box test, far below any gap between two shapes.
constexpr btScalar kRaySlack = 1e-5f;

}  // namespace

// ---------------------------------------------------------------- queries
//
// Both walk the broad phase for the candidates and test each shape exactly (PhysicsGeometry.cpp).

std::vector<ShapeId> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask layerMask, QueryTriggers triggers) const {
    std::vector<ShapeId> out;
    OverlapSphere(center, radius, out, layerMask, triggers);
    return out;
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<ShapeId>& out, LayerMask layerMask,
                                 QueryTriggers triggers) const {
    Impl& m = *impl_;
    out.clear();
    if (!(radius >= 0) || !std::isfinite(radius) || !std::isfinite(center.x + center.y + center.z)) return;
    const btSphereShape probe(std::max(radius, kMinHalf));
    const btTransform at(btQuaternion::getIdentity(), ToBt(center));

    struct Collect : btBroadphaseAabbCallback {
        const Impl* impl;
        const btSphereShape* probe;
        const btTransform* at;
        LayerMask mask;
        bool withTriggers;
        std::vector<std::pair<uint64_t, ShapeId>>* found;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!QueryMeets(*impl, o, mask, withTriggers)) return true;
            impl->ForEachShape(o, [&](const ShapeRec& s, const btConvexShape& shape, const btTransform& t) {
                if ((mask >> s.def.layer) & 1u && ConvexOverlap(*probe, *at, shape, t))
                    found->emplace_back(s.serial, impl->IdOf(s.index));
            });
            return true;
        }
    } c;
    c.impl = &m;
    c.probe = &probe;
    c.at = &at;
    c.mask = layerMask;
    c.withTriggers = triggers == QueryTriggers::Collide;
    c.found = &m.queryFound;
    m.queryFound.clear();
    btVector3 reach(probe.getRadius(), probe.getRadius(), probe.getRadius());
    m.broadphase.aabbTest(at.getOrigin() - reach, at.getOrigin() + reach, c);
    std::sort(m.queryFound.begin(), m.queryFound.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& f : m.queryFound) out.push_back(f.second);
}

std::optional<RayHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask,
                                            QueryTriggers triggers) const {
    Impl& m = *impl_;
    float len = glm::length(direction);
    if (!(len > 1e-8f) || !std::isfinite(len) || !(maxDistance > 0) || !std::isfinite(origin.x + origin.y + origin.z))
        return std::nullopt;
    Vec3 dir = direction / len;
    float dist = std::min(maxDistance, kMaxRay);

    const btVector3 from = ToBt(origin), along = ToBt(dir);
    btVector3 inverse;
    int negative[3];  // per axis, 1 where the ray runs towards the low side
    for (int i = 0; i < 3; ++i) {
        inverse[i] = along[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / along[i];
        negative[i] = inverse[i] < 0;
    }
    const bool withTriggers = triggers == QueryTriggers::Collide;
    btScalar best = dist;
    const ShapeRec* hit = nullptr;
    btVector3 normal(0, 0, 0);
    auto test = [&](const btCollisionObject* o) {
        if (!QueryMeets(m, o, layerMask, withTriggers)) return;
        m.ForEachShape(o, [&](const ShapeRec& s, const btConvexShape& shape, const btTransform& t) {
            if (!((layerMask >> s.def.layer) & 1u)) return;
            btScalar at;
            btVector3 n;
            if (!RayShape(from, along, best, shape, t, at, n)) return;
            // The nearer wins; at the same distance the older one, whatever order the search took.
            if (hit && (at > best || (at == best && s.serial > hit->serial))) return;
            hit = &s;
            best = at;
            normal = n;
        });
    };
    // Both trees of the broad phase (moving bodies, then resting ones), nearer boxes first: a box
    // that begins beyond the nearest hit so far is left unopened, so a ray that meets a wall near
    // its start reads little of the world behind it. The margin keeps boxes that begin a rounding
    // error beyond it, where an older shape could still tie the nearest.
    auto& stack = m.rayStack;
    for (const btDbvt& tree : m.broadphase.m_sets) {
        if (!tree.m_root) continue;
        stack.clear();
        // Where the ray enters a box (0 when it starts inside), and whether it does before `best`.
        auto enter = [&](const btDbvtNode* node, btScalar& at) {
            const btVector3 sides[2] = {node->volume.Mins(), node->volume.Maxs()};
            const btScalar x0 = (sides[negative[0]].x() - from.x()) * inverse.x(), x1 = (sides[1 - negative[0]].x() - from.x()) * inverse.x();
            const btScalar y0 = (sides[negative[1]].y() - from.y()) * inverse.y(), y1 = (sides[1 - negative[1]].y() - from.y()) * inverse.y();
            const btScalar z0 = (sides[negative[2]].z() - from.z()) * inverse.z(), z1 = (sides[1 - negative[2]].z() - from.z()) * inverse.z();
            const btScalar near = std::max(std::max(x0, y0), std::max(z0, btScalar(0)));
            const btScalar far = std::min(std::min(x1, y1), std::min(z1, best));
            at = near;
            return near <= far + kRaySlack * (1 + far);
        };
        btScalar at;
        if (enter(tree.m_root, at)) stack.push_back({tree.m_root, at});
        while (!stack.empty()) {
            auto [node, entry] = stack.back();
            stack.pop_back();
            if (entry > best + kRaySlack * (1 + best)) continue;
            if (node->isleaf()) {
                test(static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(node->data)->m_clientObject));
                continue;
            }
            btScalar at0, at1;
            bool in0 = enter(node->childs[0], at0), in1 = enter(node->childs[1], at1);
            if (in0 && in1) {
                // The farther waits beneath the nearer.
                if (at0 <= at1) {
                    stack.push_back({node->childs[1], at1});
                    stack.push_back({node->childs[0], at0});
                } else {
                    stack.push_back({node->childs[0], at0});
                    stack.push_back({node->childs[1], at1});
                }
            } else if (in0) {
                stack.push_back({node->childs[0], at0});
            } else if (in1) {
                stack.push_back({node->childs[1], at1});
            }
        }
    }
    if (!hit) return std::nullopt;
    RayHit h;
    h.shape = m.IdOf(hit->index);
    h.distance = best;
    h.point = origin + dir * h.distance;
    h.normal = math::Normalized(FromBt(normal));
    return h;
}

}  // namespace platform
