// Finding overlaps: the trigger pairs after each step, and the sphere and ray queries.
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

}  // namespace

// Runs one contact test for each live trigger, puts the pairs found in a fixed order without
// duplicates, then compares them with the pairs of the previous step to produce Enter, Stay and
// Exit events. `pairs` carries the state from one step to the next.
void PhysicsWorld::Impl::FindTriggerPairs() {
    struct Collect : btCollisionWorld::ContactResultCallback {
        Impl* impl;
        const btCollisionObject* self;
        const ShapeRec* trigger;
        std::vector<Pair>* out;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            // Cheap refusals before the exact test; addSingleResult checks each shape again.
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o == self) return false;
            const BodyRec& mine = *impl->bodies[trigger->body];
            LayerMask meets = Layers::CollisionMask(trigger->def.layer);
            if (o->getUserIndex2() == kTagBody) {
                const BodyRec& b = *impl->bodies[static_cast<size_t>(o->getUserIndex())];
                if (&b == &mine || (b.layers & meets) == 0) return false;
                // Two static bodies never form a pair, so a trigger on a static body is met only
                // by shapes on kinematic or dynamic bodies.
                return mine.def.type != BodyType::Static || b.def.type != BodyType::Static;
            }
            if (o->getUserIndex2() == kTagTrigger) {
                const ShapeRec& s = *impl->shapes[static_cast<size_t>(o->getUserIndex())];
                const BodyRec& b = *impl->bodies[s.body];
                if (&b == &mine || !((meets >> s.def.layer) & 1u)) return false;
                return mine.def.type != BodyType::Static || b.def.type != BodyType::Static;
            }
            return false;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet can also report points where the shapes are still apart; a positive distance
            // is such a gap and not an overlap.
            if (cp.getDistance() > 0) return 0;
            // Bullet may pass the two objects in either order, so the side that is the trigger has
            // to be found before the other object and its child index are read.
            bool selfFirst = w0->getCollisionObject() == self;
            const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            const ShapeRec* s = impl->ShapeOfContact(other, selfFirst ? index1 : index0);
            if (!s || s == trigger || s->body == trigger->body) return 0;
            // The body passed needsCollision if any of its layers meets the trigger's. With shapes
            // on layers 2 and 3 and a trigger that meets only 3, the contact with the shape on
            // layer 2 is refused here.
            if (!Layers::Collide(trigger->def.layer, s->def.layer)) return 0;
            if (impl->bodies[trigger->body]->def.type == BodyType::Static && impl->bodies[s->body]->def.type == BodyType::Static)
                return 0;
            ShapeId tid = impl->IdOf(trigger->index);
            ShapeId sid = impl->IdOf(s->index);
            // The lower serial goes first whichever shape is the trigger. Two triggers with
            // serials 3 and 7 find each other in two separate tests, and both record (3, 7).
            if (trigger->serial < s->serial)
                out->push_back(Pair{trigger->serial, s->serial, tid, sid});
            else
                out->push_back(Pair{s->serial, trigger->serial, sid, tid});
            return 0;
        }
    };

    std::vector<Pair> now;
    for (size_t i = 0; i < shapes.size(); ++i) {
        ShapeRec& s = *shapes[i];
        if (!s.alive || !s.ghost) continue;
        Collect c;
        c.impl = this;
        c.self = s.ghost.get();
        c.trigger = &s;
        c.out = &now;
        world.contactTest(s.ghost.get(), c);
    }
    // One overlap can be recorded several times, by several contact points or by two triggers that
    // meet. Sorting puts the copies side by side for unique, and the merge below depends on the
    // same order.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    // Merge with the pairs of the previous step. Pairs of removed shapes are gone without an Exit.
    size_t i = 0, j = 0;
    // Walks both sorted lists at once, taking the smaller pair. With A < B < C, now = {A, C} and
    // pairs = {A, B} give Stay A, Exit B, Enter C.
    while (i < now.size() || j < pairs.size()) {
        if (j < pairs.size() && (!Shape(pairs[j].a) || !Shape(pairs[j].b))) {
            ++j;
            continue;
        }
        if (j >= pairs.size() || (i < now.size() && now[i] < pairs[j])) {
            events.push_back({TriggerEvent::Kind::Enter, now[i].a, now[i].b});
            ++i;
        } else if (i >= now.size() || pairs[j] < now[i]) {
            events.push_back({TriggerEvent::Kind::Exit, pairs[j].a, pairs[j].b});
            ++j;
        } else {
            events.push_back({TriggerEvent::Kind::Stay, now[i].a, now[i].b});
            ++i;
            ++j;
        }
    }
    pairs = std::move(now);
}

// ---------------------------------------------------------------- queries

std::vector<ShapeId> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask layerMask, QueryTriggers triggers) const {
    Impl& m = *impl_;
    std::vector<std::pair<uint64_t, ShapeId>> found;
    // The negated test also refuses NaN, which fails every comparison. A radius of 0 is allowed
    // and is raised to kMinHalf below.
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
    // The probe is a temporary object that is not added to the world; contactTest only compares it
    // with the objects there, so the query leaves the simulation unchanged.
    m.world.contactTest(&probe, c);
    // A shape can be recorded once per contact point. Ordering by serial puts the copies next to
    // each other, so the loop below keeps the first of each run: serials 4, 9, 4 become 4, 4, 9
    // and then 4, 9.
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
    // Refuses a direction too short to normalize, and through the negated tests NaN as well. An
    // infinite `maxDistance` passes and is cut to kMaxRay below.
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
            // For a compound shape Bullet passes the index of the child that was hit in
            // m_triangleIndex; without shape info there is no child, hence -1.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const ShapeRec* s = impl->ShapeOfContact(r.m_collisionObject, child);
            // A refused shape leaves the closest fraction as it was, so the ray is not shortened
            // and a wanted shape behind it can still be found.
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
    // The fraction runs from 0 at the origin to 1 at the end of the shortened ray, so it is scaled
    // by `dist` and not by `maxDistance`: a fraction of 0.25 on a 50 metre ray is 12.5 metres.
    h.distance = c.m_closestHitFraction * dist;
    h.point = origin + dir * h.distance;
    h.normal = math::Normalized(FromBt(c.normal));
    return h;
}

}  // namespace platform
