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
    if (o->getUserIndex2() == kTagTrigger) {
        if (!withTriggers) return false;
        return (mask >> impl.shapes[static_cast<size_t>(o->getUserIndex())]->def.layer) & 1u;
    }
    if (o->getUserIndex2() != kTagBody) return false;
    return (impl.bodies[static_cast<size_t>(o->getUserIndex())]->layers & mask) != 0;
}

// Longest ray Bullet is asked to cast (a ray needs a finite end).
constexpr float kMaxRay = 100000.0f;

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

    struct Nearest : btBroadphaseRayCallback {
        const Impl* impl;
        LayerMask mask;
        bool withTriggers;
        btVector3 from, dir;
        const ShapeRec* hit = nullptr;
        btScalar best;
        btVector3 normal;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!QueryMeets(*impl, o, mask, withTriggers)) return true;
            impl->ForEachShape(o, [&](const ShapeRec& s, const btConvexShape& shape, const btTransform& t) {
                if (!((mask >> s.def.layer) & 1u)) return;
                btScalar at;
                btVector3 n;
                if (!RayShape(from, dir, best, shape, t, at, n)) return;
                // The nearer wins; at the same distance the older one, whatever order the search took.
                if (hit && (at > best || (at == best && s.serial > hit->serial))) return;
                hit = &s;
                best = at;
                normal = n;
            });
            return true;
        }
    } c;
    c.impl = &m;
    c.mask = layerMask;
    c.withTriggers = triggers == QueryTriggers::Collide;
    c.from = ToBt(origin);
    c.dir = ToBt(dir);
    c.best = dist;
    for (int i = 0; i < 3; ++i) {
        c.m_rayDirectionInverse[i] = c.dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / c.dir[i];
        c.m_signs[i] = c.m_rayDirectionInverse[i] < 0;
    }
    c.m_lambda_max = dist;
    m.broadphase.rayTest(c.from, c.from + c.dir * dist, c);
    if (!c.hit) return std::nullopt;
    RayHit h;
    h.shape = m.IdOf(c.hit->index);
    h.distance = c.best;
    h.point = origin + dir * h.distance;
    h.normal = math::Normalized(FromBt(c.normal));
    return h;
}

}  // namespace platform
