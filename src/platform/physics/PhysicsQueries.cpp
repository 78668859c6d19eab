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

std::vector<ShapeId> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask layerMask, QueryTriggers triggers) const {
    Impl& m = *impl_;
    std::vector<std::pair<uint64_t, ShapeId>> found;
    if (!(radius >= 0) || !std::isfinite(radius)) return {};
    btSphereShape sphere(std::max(radius, kMinHalf));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

    struct Collect : btCollisionWorld::ContactResultCallback {
        Impl* impl;
        const btCollisionObject* self;
        LayerMask mask;
        bool withTriggers;
        std::vector<std::pair<uint64_t, ShapeId>>* out;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return QueryMeets(*impl, static_cast<btCollisionObject*>(proxy->m_clientObject), mask, withTriggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0) return 0;
            bool selfFirst = w0->getCollisionObject() == self;
            const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            const ShapeRec* s = impl->ShapeOfContact(other, selfFirst ? index1 : index0);
            if (!s || !((mask >> s->def.layer) & 1u)) return 0;
            out->emplace_back(s->serial, impl->IdOf(s->index));
            return 0;
        }
    } c;
    c.impl = &m;
    c.self = &probe;
    c.mask = layerMask;
    c.withTriggers = triggers == QueryTriggers::Collide;
    c.out = &found;
    m.world.contactTest(&probe, c);
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<ShapeId> out;
    for (size_t i = 0; i < found.size(); ++i)
        if (i == 0 || found[i].first != found[i - 1].first) out.push_back(found[i].second);
    return out;
}

std::optional<RayHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask,
                                            QueryTriggers triggers) const {
    Impl& m = *impl_;
    float len = glm::length(direction);
    if (!(len > 1e-8f) || !std::isfinite(len) || !(maxDistance > 0)) return std::nullopt;
    Vec3 dir = direction / len;
    float dist = std::min(maxDistance, kMaxRay);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);

    struct Closest : btCollisionWorld::RayResultCallback {
        Impl* impl;
        LayerMask mask;
        bool withTriggers;
        const ShapeRec* hit = nullptr;
        btVector3 normal;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return QueryMeets(*impl, static_cast<btCollisionObject*>(proxy->m_clientObject), mask, withTriggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ShapeRec* s = impl->ShapeOfContact(r.m_collisionObject, child);
            if (!s || !((mask >> s->def.layer) & 1u) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            hit = s;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } c;
    c.impl = &m;
    c.mask = layerMask;
    c.withTriggers = triggers == QueryTriggers::Collide;
    m.world.rayTest(from, to, c);
    if (!c.hit) return std::nullopt;
    RayHit h;
    h.shape = m.IdOf(c.hit->index);
    h.distance = c.m_closestHitFraction * dist;
    h.point = origin + dir * h.distance;
    h.normal = math::Normalized(FromBt(c.normal));
    return h;
}

}  // namespace platform
