// Inside the physics service: the Bullet objects behind PhysicsWorld's ids. Private to
// platform/physics (only its .cpp files include it); nothing outside sees a Bullet type.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace platform::physics_detail {

// Bullet object tags (user index 2): what a collision object stands for.
constexpr int kTagBody = 1;
constexpr int kTagTrigger = 2;
// Smallest half dimension of a shape: keeps Bullet away from degenerate shapes at scale zero.
constexpr float kMinHalf = 0.0005f;

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeTransform(Vec3 p, Quat q) { return btTransform(ToBt(glm::normalize(q)), ToBt(p)); }

// A shape at its body's origin, unturned (the body can use the shape itself, not a compound).
inline bool IsIdentityPose(const ShapeDef& d) {
    return glm::length(d.localPosition) < 1e-6f && std::abs(std::abs(d.localRotation.w) - 1.0f) < 1e-6f;
}

// Whether two convex shapes overlap, touching included (PhysicsGeometry.cpp). Each shape is its core
// (a sphere's centre, a capsule's segment, a box shrunk by its margin) grown by its margin, so they
// overlap when their cores come within the sum of the margins: in closed form where a sphere takes
// part, by Bullet's GJK distance of the cores otherwise.
bool ConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb);
// Where the ray o + s·d (|d| = 1) first meets a box, sphere or capsule, for s in [0, max]: its `s`
// and the surface normal there. A ray that starts inside the shape does not meet it.
bool RayShape(const btVector3& o, const btVector3& d, btScalar max, const btConvexShape& shape, const btTransform& t,
              btScalar& s, btVector3& normal);

}  // namespace platform::physics_detail

namespace platform {

using namespace physics_detail;

struct ShapeRec {
    uint32_t index = 0;  // own slot
    uint32_t generation = 1;
    bool alive = false;
    uint64_t serial = 0;
    ShapeDef def;
    uint32_t body = 0;
    std::unique_ptr<btCollisionShape> bt;
    std::unique_ptr<btCollisionObject> ghost;  // triggers: their own object that follows the body
    uint32_t movedPass = 0;                    // triggers: the trigger pass before which it last moved
};

struct BodyRec {
    uint32_t generation = 1;
    bool alive = false;
    BodyDef def;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;  // when the solids are not one shape at the origin
    std::unique_ptr<btEmptyShape> empty;        // a body without solid shapes
    std::vector<uint32_t> solids;               // shape indices, in compound child order
    std::vector<uint32_t> triggers;
    LayerMask layers = 0;       // layers of the solid shapes
    LayerMask collidesWith = 0;  // union of what those layers collide with
    bool inWorld = false;
    bool hasMove = false;
    Vec3 moveTarget{0};
    Vec3 moveVelocity{0};
    uint32_t movedPass = 0;  // the trigger pass before which it was last placed or moved by code
};

struct PhysicsWorld::Impl {
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
            // Triggers never take part in the simulation (their pairs are kept apart, see TriggerPairs).
            if (o0->getUserIndex2() != kTagBody || o1->getUserIndex2() != kTagBody) return false;
            const BodyRec& a = *impl->bodies[static_cast<size_t>(o0->getUserIndex())];
            const BodyRec& b = *impl->bodies[static_cast<size_t>(o1->getUserIndex())];
            if (a.def.type != BodyType::Dynamic && b.def.type != BodyType::Dynamic) return false;
            return (a.layers & b.collidesWith) != 0;
        }
    };

    struct TriggerFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->TriggerPairWanted(static_cast<btCollisionObject*>(p0->m_clientObject),
                                           static_cast<btCollisionObject*>(p1->m_clientObject));
        }
    };

    // The broad phase's pairs, split in two: pairs of bodies, which the step collides, and pairs with
    // a trigger, kept in a cache of their own that the step never sees (so triggers change nothing
    // of the simulation, not even the order in which it meets its pairs) and that FindTriggerPairs
    // reads after the step.
    struct TriggerPairs : btHashedOverlappingPairCache {
        btHashedOverlappingPairCache triggers;
        static bool IsTrigger(const btBroadphaseProxy* p) {
            return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex2() == kTagTrigger;
        }
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
            if (IsTrigger(p0) || IsTrigger(p1)) return triggers.addOverlappingPair(p0, p1);
            return btHashedOverlappingPairCache::addOverlappingPair(p0, p1);
        }
        void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* d) override {
            if (IsTrigger(p0) || IsTrigger(p1)) return triggers.removeOverlappingPair(p0, p1, d);
            return btHashedOverlappingPairCache::removeOverlappingPair(p0, p1, d);
        }
        btBroadphasePair* findPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
            if (IsTrigger(p0) || IsTrigger(p1)) return triggers.findPair(p0, p1);
            return btHashedOverlappingPairCache::findPair(p0, p1);
        }
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher* d) override {
            triggers.removeOverlappingPairsContainingProxy(p, d);
            if (!IsTrigger(p)) btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(p, d);
        }
        void cleanProxyFromPairs(btBroadphaseProxy* p, btDispatcher* d) override {
            triggers.cleanProxyFromPairs(p, d);
            if (!IsTrigger(p)) btHashedOverlappingPairCache::cleanProxyFromPairs(p, d);
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    TriggerPairs pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    // Bullet's world, but for the motion it predicts before each step: Bullet predicts it for every
    // body that can move, asleep or not, though a sleeping body has no speed (it is stopped as it
    // falls asleep) and stays where it is; the prediction is left to the awake ones. Nothing reads
    // a sleeping body's prediction before it is made anew on waking.
    struct DynamicsWorld : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        void predictUnconstraintMotion(btScalar timeStep) override {
            for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
                btRigidBody* body = m_nonStaticRigidBodies[i];
                if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
                body->applyDamping(timeStep);
                body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
            }
        }
    };
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    TriggerFilter triggerFilter;

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<std::unique_ptr<ShapeRec>> shapes;
    std::vector<uint32_t> freeShapes;
    uint64_t nextSerial = 1;
    uint32_t layersVersion = 0;

    struct Pair {
        uint64_t serialA, serialB;
        ShapeId a, b;
        bool operator<(const Pair& o) const { return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB; }
        bool operator==(const Pair& o) const { return serialA == o.serialA && serialB == o.serialB; }
    };
    std::vector<Pair> pairs;  // overlaps of the latest step, sorted
    std::vector<Pair> found;  // the overlaps being found (kept for its storage)
    std::vector<TriggerEvent> events;
    std::vector<std::pair<uint64_t, ShapeId>> queryFound;  // a query's finds (kept for its storage)
    std::vector<std::pair<const btDbvtNode*, btScalar>> rayStack;  // a ray's boxes still to open, with where it enters them
    // Counts the passes that find trigger overlaps; what moves before a pass is marked with its number.
    uint32_t triggerPass = 1;

    Impl() {
        filter.impl = this;
        triggerFilter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        pairCache.triggers.setOverlapFilterCallback(&triggerFilter);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Only moving objects get new bounds each step; placed ones are updated when placed.
        world.setForceUpdateAllAabbs(false);
        layersVersion = Layers::version();
    }

    ~Impl() {
        for (auto& s : shapes)
            if (s && s->ghost && s->alive) world.removeCollisionObject(s->ghost.get());
        for (auto& b : bodies)
            if (b && b->inWorld) world.removeRigidBody(b->rb.get());
    }

    BodyRec* Body(BodyId id) {
        if (!id || id.index >= bodies.size()) return nullptr;
        BodyRec* b = bodies[id.index].get();
        return b && b->alive && b->generation == id.generation ? b : nullptr;
    }
    const BodyRec* Body(BodyId id) const { return const_cast<Impl*>(this)->Body(id); }
    ShapeRec* Shape(ShapeId id) {
        if (!id || id.index >= shapes.size()) return nullptr;
        ShapeRec* s = shapes[id.index].get();
        return s && s->alive && s->generation == id.generation ? s : nullptr;
    }
    const ShapeRec* Shape(ShapeId id) const { return const_cast<Impl*>(this)->Shape(id); }
    ShapeId IdOf(uint32_t index) const { return ShapeId{index, shapes[index]->generation}; }

    // ---------------------------------------------------------------- waking

    // Wakes dynamic bodies whose bounds touch [min, max] (something under or beside them changed).
    void WakeAround(const btVector3& min, const btVector3& max) {
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (o->getUserIndex2() == kTagBody && !o->isStaticOrKinematicObject()) o->activate(true);
                return true;
            }
        } waker;
        btVector3 pad(0.05f, 0.05f, 0.05f);
        broadphase.aabbTest(min - pad, max + pad, waker);
    }
    void WakeAround(const btCollisionObject& o) {
        btVector3 min, max;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
        WakeAround(min, max);
    }

    // ---------------------------------------------------------------- body shape

    void RefreshLayers(BodyRec& b) {
        b.layers = 0;
        b.collidesWith = 0;
        for (uint32_t si : b.solids) {
            int l = shapes[si]->def.layer;
            b.layers |= 1u << l;
            b.collidesWith |= Layers::CollisionMask(l);
        }
    }

    // Rebuilds what Bullet collides for the body from its solid shapes, and its mass properties.
    // The body leaves the world and comes back, so no cached contact refers to an old shape.
    void RebuildBody(BodyRec& b) {
        btRigidBody* rb = b.rb.get();
        bool wasIn = b.inWorld;
        if (wasIn) {
            WakeAround(*rb);
            world.removeRigidBody(rb);
            b.inWorld = false;
        }
        std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
        btCollisionShape* shape = nullptr;
        if (b.solids.size() == 1 && IsIdentityPose(shapes[b.solids[0]]->def)) {
            shape = shapes[b.solids[0]]->bt.get();
        } else if (b.solids.empty()) {
            if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
            shape = b.empty.get();
        } else {
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
            for (uint32_t si : b.solids) {
                const ShapeRec& s = *shapes[si];
                b.compound->addChildShape(MakeTransform(s.def.localPosition, s.def.localRotation), s.bt.get());
            }
            shape = b.compound.get();
        }
        rb->setCollisionShape(shape);
        RefreshLayers(b);
        ApplyType(b);
        AddToWorld(b);
        oldCompound.reset();
    }

    // After solid shape si of the body changed its dimensions in place: what RebuildBody does, without
    // the body leaving the world (which would give it a new broad-phase proxy). The compound's bounds,
    // the mass properties, the bounds in the broad phase, the contacts (dropped, as on a rebuild: they
    // were found for the old size) and the triggers' knowledge of the body follow the new size.
    void RefitBody(BodyRec& b, uint32_t si) {
        btRigidBody* rb = b.rb.get();
        if (b.inWorld && rb->getBroadphaseHandle())
            WakeAround(rb->getBroadphaseHandle()->m_aabbMin, rb->getBroadphaseHandle()->m_aabbMax);
        if (b.compound)
            for (size_t i = 0; i < b.solids.size(); ++i)
                if (b.solids[i] == si)
                    b.compound->updateChildTransform(static_cast<int>(i), b.compound->getChildTransform(static_cast<int>(i)));
        ApplyType(b);
        if (b.inWorld) {
            world.updateSingleAabb(rb);
            if (rb->getBroadphaseHandle()) pairCache.cleanProxyFromPairs(rb->getBroadphaseHandle(), &dispatcher);
            WakeAround(*rb);
        }
        b.movedPass = triggerPass;
    }

    void ApplyType(BodyRec& b) {
        btRigidBody* rb = b.rb.get();
        int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.def.type == BodyType::Dynamic) {
            float mass = std::max(b.def.mass, 0.0001f);
            btVector3 inertia(0, 0, 0);
            if (!b.solids.empty()) rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
            float floor = mass * 1e-6f;
            for (int i = 0; i < 3; ++i)
                if (!std::isfinite(inertia[i]) || inertia[i] < floor) inertia[i] = b.solids.empty() ? mass : floor;
            rb->setMassProps(mass, inertia);
            rb->setCollisionFlags(flags);
            rb->forceActivationState(ACTIVE_TAG);
            rb->setDeactivationTime(0);
            const AxisLock& p = b.def.freezePosition;
            const AxisLock& r = b.def.freezeRotation;
            rb->setLinearFactor(btVector3(p.x ? 0 : 1, p.y ? 0 : 1, p.z ? 0 : 1));
            rb->setAngularFactor(btVector3(r.x ? 0 : 1, r.y ? 0 : 1, r.z ? 0 : 1));
            rb->updateInertiaTensor();
        } else {
            rb->setMassProps(0, btVector3(0, 0, 0));
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            if (b.def.type == BodyType::Kinematic) {
                rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                rb->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                rb->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
                rb->forceActivationState(ACTIVE_TAG);
            }
        }
        ApplyGravity(b);
    }

    void ApplyGravity(BodyRec& b) {
        btRigidBody* rb = b.rb.get();
        int flags = rb->getFlags();
        if (b.def.useGravity && b.def.type == BodyType::Dynamic) {
            rb->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(world.getGravity());
        } else {
            rb->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
    }

    void AddToWorld(BodyRec& b) {
        if (b.inWorld) return;
        // Groups and masks are not used: PairFilter decides with the layer matrix.
        world.addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        ApplyGravity(b);  // adding a body resets its gravity to the world's
        b.inWorld = true;
        world.updateSingleAabb(b.rb.get());
        WakeAround(*b.rb);
    }

    // ---------------------------------------------------------------- triggers

    btTransform TriggerPose(const BodyRec& b, const ShapeRec& s) const {
        return b.rb->getWorldTransform() * MakeTransform(s.def.localPosition, s.def.localRotation);
    }

    void PlaceTrigger(const BodyRec& b, ShapeRec& s) {
        btTransform t = TriggerPose(b, s);
        const btTransform& was = s.ghost->getWorldTransform();
        if (t == was) return;
        s.ghost->setWorldTransform(t);
        s.movedPass = triggerPass;
        world.updateSingleAabb(s.ghost.get());
    }

    void AddTriggerObject(uint32_t si) {
        ShapeRec& s = *shapes[si];
        s.ghost = std::make_unique<btCollisionObject>();
        s.ghost->setCollisionShape(s.bt.get());
        s.ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        s.ghost->forceActivationState(DISABLE_DEACTIVATION);
        s.ghost->setUserIndex(static_cast<int>(si));
        s.ghost->setUserIndex2(kTagTrigger);
        s.ghost->setWorldTransform(TriggerPose(*bodies[s.body], s));
        s.movedPass = triggerPass;
        world.addCollisionObject(s.ghost.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
    }

    // The broad phase keeps a trigger's pairs as its filter decided when they began: after a change
    // of what the filter looks at (layers, body type) the trigger joins it again to be judged anew.
    void RejoinTrigger(ShapeRec& s) {
        world.removeCollisionObject(s.ghost.get());
        s.movedPass = triggerPass;
        world.addCollisionObject(s.ghost.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
    }

    void RemoveTriggerObject(ShapeRec& s) {
        if (!s.ghost) return;
        world.removeCollisionObject(s.ghost.get());
        s.ghost.reset();
    }

    // The shape behind a contact with a collision object: a trigger's own, or the body's solid child
    // `childIndex` (-1 when the body has a single shape).
    const ShapeRec* ShapeOfContact(const btCollisionObject* o, int childIndex) const {
        if (o->getUserIndex2() == kTagTrigger) return shapes[static_cast<size_t>(o->getUserIndex())].get();
        if (o->getUserIndex2() != kTagBody) return nullptr;
        const BodyRec& b = *bodies[static_cast<size_t>(o->getUserIndex())];
        if (b.solids.empty()) return nullptr;
        if (childIndex < 0 || b.compound == nullptr) return shapes[b.solids[0]].get();
        if (static_cast<size_t>(childIndex) >= b.solids.size()) return nullptr;
        return shapes[b.solids[static_cast<size_t>(childIndex)]].get();
    }

    // Whether the broad phase keeps a pair of which at least one is a trigger: their layers collide,
    // they are on different bodies and not both on static ones (the rules of the trigger pairs).
    bool TriggerPairWanted(const btCollisionObject* o0, const btCollisionObject* o1) const;
    // Calls f(shape record, its convex shape, its world transform) for each shape of a collision
    // object: a trigger's own shape, or every solid shape of a body.
    template <class F>
    void ForEachShape(const btCollisionObject* o, F&& f) const {
        if (o->getUserIndex2() == kTagTrigger) {
            const ShapeRec& s = *shapes[static_cast<size_t>(o->getUserIndex())];
            f(s, static_cast<const btConvexShape&>(*s.bt), o->getWorldTransform());
            return;
        }
        if (o->getUserIndex2() != kTagBody) return;
        const BodyRec& b = *bodies[static_cast<size_t>(o->getUserIndex())];
        for (size_t c = 0; c < b.solids.size(); ++c) {
            const ShapeRec& s = *shapes[b.solids[c]];
            if (b.compound)
                f(s, static_cast<const btConvexShape&>(*s.bt), o->getWorldTransform() * b.compound->getChildTransform(static_cast<int>(c)));
            else
                f(s, static_cast<const btConvexShape&>(*s.bt), o->getWorldTransform());
        }
    }

    void FindTriggerPairs();
    void Relayer();
};

}  // namespace platform
