#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Smallest half dimension of a shape: keeps Bullet away from degenerate shapes at scale zero.
constexpr float kMinHalf = 0.0005f;
// Longest ray Bullet is asked to cast (a ray needs a finite end).
constexpr float kMaxRay = 100000.0f;
// Bullet object tags (user index 2): what a collision object stands for.
constexpr int kTagBody = 1;
constexpr int kTagTrigger = 2;

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform MakeTransform(Vec3 p, Quat q) { return btTransform(ToBt(glm::normalize(q)), ToBt(p)); }

float SafeDim(float v) { return std::isfinite(v) ? std::max(std::abs(v), kMinHalf) : kMinHalf; }

std::unique_ptr<btCollisionShape> MakeBtShape(const ShapeDef& d) {
    Vec3 s = glm::abs(d.scale);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s[i])) s[i] = 0;
    switch (d.kind) {
        case ShapeKind::Box: {
            btVector3 half(SafeDim(0.5f * d.size.x * s.x), SafeDim(0.5f * d.size.y * s.y), SafeDim(0.5f * d.size.z * s.z));
            return std::make_unique<btBoxShape>(half);  // the box keeps its margin inside its size
        }
        case ShapeKind::Sphere: {
            float r = SafeDim(d.radius * std::max({s.x, s.y, s.z}));
            return std::make_unique<btSphereShape>(r);
        }
        case ShapeKind::Capsule: {
            float r = SafeDim(d.radius * std::max(s.x, s.z));
            float h = std::isfinite(d.height) ? std::abs(d.height * s.y) : 0.0f;
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        }
    }
    return std::make_unique<btSphereShape>(kMinHalf);
}

bool SameGeometry(const ShapeDef& a, const ShapeDef& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height && a.scale == b.scale;
}

bool IsIdentityPose(const ShapeDef& d) {
    return glm::length(d.localPosition) < 1e-6f && std::abs(std::abs(d.localRotation.w) - 1.0f) < 1e-6f;
}

}  // namespace

// ------------------------------------------------------------------------------------------------

struct ShapeRec {
    uint32_t index = 0;  // own slot
    uint32_t generation = 1;
    bool alive = false;
    uint64_t serial = 0;
    ShapeDef def;
    uint32_t body = 0;
    std::unique_ptr<btCollisionShape> bt;
    std::unique_ptr<btCollisionObject> ghost;  // triggers: their own object that follows the body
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
};

struct PhysicsWorld::Impl {
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
            // Triggers never take part in the simulation; their overlaps are found after each step.
            if (o0->getUserIndex2() != kTagBody || o1->getUserIndex2() != kTagBody) return false;
            const BodyRec& a = *impl->bodies[static_cast<size_t>(o0->getUserIndex())];
            const BodyRec& b = *impl->bodies[static_cast<size_t>(o1->getUserIndex())];
            if (a.def.type != BodyType::Dynamic && b.def.type != BodyType::Dynamic) return false;
            return (a.layers & b.collidesWith) != 0;
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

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
    std::vector<TriggerEvent> events;

    Impl() {
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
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
        s.ghost->setWorldTransform(TriggerPose(b, s));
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

    void FindTriggerPairs();
    void Relayer();
};

namespace {

// Child shapes of compound bodies collide only when their layers do.
bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b) {
    auto* sa = static_cast<const ShapeRec*>(a->getUserPointer());
    auto* sb = static_cast<const ShapeRec*>(b->getUserPointer());
    if (!sa || !sb) return true;
    return Layers::Collide(sa->def.layer, sb->def.layer);
}

const bool kChildFilterInstalled = [] {
    gCompoundChildShapePairCallback = &ChildPairFilter;
    gCompoundCompoundChildShapePairCallback = &ChildPairFilter;
    return true;
}();

}  // namespace

// ------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { (void)kChildFilterInstalled; }
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->world.setGravity(ToBt(g));
    for (auto& b : impl_->bodies)
        if (b && b->alive) {
            impl_->ApplyGravity(*b);
            b->rb->activate(true);
        }
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    Impl& m = *impl_;
    uint32_t index;
    if (!m.freeBodies.empty()) {
        index = m.freeBodies.back();
        m.freeBodies.pop_back();
    } else {
        index = static_cast<uint32_t>(m.bodies.size());
        m.bodies.push_back(std::make_unique<BodyRec>());
    }
    BodyRec& b = *m.bodies[index];
    b.alive = true;
    b.def = def;
    b.solids.clear();
    b.triggers.clear();
    b.hasMove = false;
    b.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.empty.get());
    info.m_startWorldTransform = MakeTransform(def.position, def.rotation);
    info.m_friction = 0.5f;
    info.m_restitution = 0;
    info.m_angularDamping = 0.05f;
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserIndex(static_cast<int>(index));
    b.rb->setUserIndex2(kTagBody);
    m.ApplyType(b);
    m.AddToWorld(b);
    return BodyId{index, b.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& m = *impl_;
    BodyRec* b = m.Body(id);
    if (!b) return;
    for (uint32_t si : std::vector<uint32_t>(b->triggers)) RemoveShape(m.IdOf(si));
    if (b->inWorld) {
        m.WakeAround(*b->rb);
        m.world.removeRigidBody(b->rb.get());
        b->inWorld = false;
    }
    b->rb.reset();
    b->compound.reset();
    for (uint32_t si : b->solids) {
        ShapeRec& s = *m.shapes[si];
        s.alive = false;
        s.bt.reset();
        ++s.generation;
        m.freeShapes.push_back(si);
    }
    b->solids.clear();
    b->alive = false;
    ++b->generation;
    m.freeBodies.push_back(id.index);
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->Body(id) != nullptr; }

void PhysicsWorld::SetBodyType(BodyId id, BodyType type) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->def.type == type) return;
    b->def.type = type;
    b->hasMove = false;
    // Leaving and joining the world again makes the pair filter look at the body anew.
    impl_->RebuildBody(*b);
}

BodyType PhysicsWorld::bodyType(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->def.type : BodyType::Static;
}

void PhysicsWorld::SetMass(BodyId id, float kg) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->def.mass == kg) return;
    b->def.mass = kg;
    if (b->def.type == BodyType::Dynamic) impl_->ApplyType(*b);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->def.useGravity == on) return;
    b->def.useGravity = on;
    impl_->ApplyGravity(*b);
    b->rb->activate(true);
}

void PhysicsWorld::SetDrag(BodyId id, float perSecond) {
    if (BodyRec* b = impl_->Body(id)) b->def.drag = std::max(0.0f, perSecond);
}

void PhysicsWorld::SetFreeze(BodyId id, AxisLock position, AxisLock rotation) {
    BodyRec* b = impl_->Body(id);
    if (!b || (b->def.freezePosition == position && b->def.freezeRotation == rotation)) return;
    b->def.freezePosition = position;
    b->def.freezeRotation = rotation;
    if (b->def.type == BodyType::Dynamic) impl_->ApplyType(*b);
}

uint64_t PhysicsWorld::userOf(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->def.user : 0;
}

void PhysicsWorld::SetTransform(BodyId id, Vec3 position, Quat rotation) {
    Impl& m = *impl_;
    BodyRec* b = m.Body(id);
    if (!b) return;
    btRigidBody* rb = b->rb.get();
    btTransform t = MakeTransform(position, rotation);
    if (b->def.type != BodyType::Kinematic) m.WakeAround(*rb);  // what rested on it may fall now
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);  // a placement, not a move: no speed comes of it
    if (b->def.type == BodyType::Dynamic) rb->activate(true);
    if (b->inWorld) {
        m.world.updateSingleAabb(rb);
        if (b->def.type == BodyType::Static) m.WakeAround(*rb);
    }
    for (uint32_t si : b->triggers) m.PlaceTrigger(*b, *m.shapes[si]);
}

Vec3 PhysicsWorld::position(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->rb->getWorldTransform().getOrigin()) : Vec3(0);
}

Quat PhysicsWorld::rotation(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->rb->getWorldTransform().getRotation()) : Quat(1, 0, 0, 0);
}

Vec3 PhysicsWorld::velocity(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->rb->getLinearVelocity()) : Vec3(0);
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 v) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->def.type != BodyType::Dynamic) return;
    const AxisLock& f = b->def.freezePosition;
    if (f.x) v.x = 0;
    if (f.y) v.y = 0;
    if (f.z) v.z = 0;
    b->rb->setLinearVelocity(ToBt(v));
    if (glm::length(v) > 0) b->rb->activate(true);
}

void PhysicsWorld::MovePosition(BodyId id, Vec3 target) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->def.type == BodyType::Static) return;
    b->hasMove = true;
    b->moveTarget = target;
    if (b->def.type == BodyType::Dynamic) b->rb->activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b && b->def.type == BodyType::Dynamic && !b->rb->isActive();
}

// ---------------------------------------------------------------- shapes

ShapeId PhysicsWorld::AddShape(BodyId bodyId, const ShapeDef& def) {
    Impl& m = *impl_;
    BodyRec* b = m.Body(bodyId);
    if (!b) return {};
    uint32_t index;
    if (!m.freeShapes.empty()) {
        index = m.freeShapes.back();
        m.freeShapes.pop_back();
    } else {
        index = static_cast<uint32_t>(m.shapes.size());
        m.shapes.push_back(std::make_unique<ShapeRec>());
    }
    ShapeRec& s = *m.shapes[index];
    s.index = index;
    s.alive = true;
    s.serial = m.nextSerial++;
    s.def = def;
    s.def.layer = std::clamp(def.layer, 0, kLayerCount - 1);
    s.body = bodyId.index;
    s.bt = MakeBtShape(s.def);
    s.bt->setUserPointer(&s);
    if (def.isTrigger) {
        b->triggers.push_back(index);
        m.AddTriggerObject(index);
    } else {
        b->solids.push_back(index);
        m.RebuildBody(*b);
    }
    return ShapeId{index, s.generation};
}

void PhysicsWorld::RemoveShape(ShapeId id) {
    Impl& m = *impl_;
    ShapeRec* s = m.Shape(id);
    if (!s) return;
    BodyRec& b = *m.bodies[s->body];
    std::unique_ptr<btCollisionShape> keep = std::move(s->bt);  // freed after the body lets go of it
    if (s->def.isTrigger) {
        m.RemoveTriggerObject(*s);
        b.triggers.erase(std::remove(b.triggers.begin(), b.triggers.end(), id.index), b.triggers.end());
    } else {
        b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), id.index), b.solids.end());
        m.RebuildBody(b);
    }
    s->alive = false;
    ++s->generation;
    m.freeShapes.push_back(id.index);
}

void PhysicsWorld::UpdateShape(ShapeId id, const ShapeDef& defIn) {
    Impl& m = *impl_;
    ShapeRec* s = m.Shape(id);
    if (!s) return;
    ShapeDef def = defIn;
    def.layer = std::clamp(def.layer, 0, kLayerCount - 1);
    BodyRec& b = *m.bodies[s->body];
    const ShapeDef old = s->def;
    bool geometry = !SameGeometry(old, def);
    bool pose = old.localPosition != def.localPosition || old.localRotation != def.localRotation;
    bool layer = old.layer != def.layer;
    if (old.isTrigger != def.isTrigger) {
        // Turning into a trigger or back: a different kind of object in Bullet.
        uint64_t serial = s->serial;
        BodyId bodyId{s->body, b.generation};
        RemoveShape(id);
        ShapeId again = AddShape(bodyId, def);
        // Same shape for its pairs: keep its age (the id itself changes only if the slot did).
        if (ShapeRec* n = m.Shape(again)) n->serial = serial;
        return;
    }
    if (!geometry && !pose && !layer && old.user == def.user) return;
    s->def = def;
    std::unique_ptr<btCollisionShape> oldBt;
    if (geometry) {
        oldBt = std::move(s->bt);
        s->bt = MakeBtShape(def);
        s->bt->setUserPointer(s);
    }
    if (def.isTrigger) {
        if (geometry) s->ghost->setCollisionShape(s->bt.get());
        if (geometry || pose) m.PlaceTrigger(b, *s);
        return;
    }
    if (geometry || layer || (pose && (b.compound == nullptr || IsIdentityPose(def)))) {
        m.RebuildBody(b);
    } else if (pose) {
        // Only the child's place inside the compound changed.
        for (size_t i = 0; i < b.solids.size(); ++i)
            if (b.solids[i] == id.index)
                b.compound->updateChildTransform(static_cast<int>(i), MakeTransform(def.localPosition, def.localRotation));
        if (b.inWorld) m.world.updateSingleAabb(b.rb.get());
        m.WakeAround(*b.rb);
    }
}

bool PhysicsWorld::IsValid(ShapeId id) const { return impl_->Shape(id) != nullptr; }

const ShapeDef* PhysicsWorld::shapeDef(ShapeId id) const {
    const ShapeRec* s = impl_->Shape(id);
    return s ? &s->def : nullptr;
}

BodyId PhysicsWorld::bodyOf(ShapeId id) const {
    const ShapeRec* s = impl_->Shape(id);
    if (!s) return {};
    return BodyId{s->body, impl_->bodies[s->body]->generation};
}

uint64_t PhysicsWorld::userOf(ShapeId id) const {
    const ShapeRec* s = impl_->Shape(id);
    return s ? s->def.user : 0;
}

size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](auto& b) { return b->alive; }));
}

size_t PhysicsWorld::shapeCount() const {
    return static_cast<size_t>(std::count_if(impl_->shapes.begin(), impl_->shapes.end(), [](auto& s) { return s->alive; }));
}

// ---------------------------------------------------------------- simulation

void PhysicsWorld::Impl::Relayer() {
    // The layer matrix changed: every body joins the world again so the pair filter sees it anew.
    for (auto& b : bodies)
        if (b && b->alive) RebuildBody(*b);
}

void PhysicsWorld::Step(float dt) {
    Impl& m = *impl_;
    m.events.clear();
    if (!(dt > 0)) return;
    if (m.layersVersion != Layers::version()) {
        m.layersVersion = Layers::version();
        m.Relayer();
    }

    // Moves and drag before the step.
    for (auto& bp : m.bodies) {
        BodyRec& b = *bp;
        if (!b.alive) continue;
        btRigidBody* rb = b.rb.get();
        if (b.def.type == BodyType::Dynamic) {
            if (b.def.drag > 0) rb->setLinearVelocity(rb->getLinearVelocity() / (1 + b.def.drag * dt));
            if (b.hasMove) {
                Vec3 here = FromBt(rb->getWorldTransform().getOrigin());
                Vec3 mv = (b.moveTarget - here) / dt;
                const AxisLock& f = b.def.freezePosition;
                if (f.x) mv.x = 0;
                if (f.y) mv.y = 0;
                if (f.z) mv.z = 0;
                b.moveVelocity = mv;
                rb->setLinearVelocity(rb->getLinearVelocity() + ToBt(mv));
                rb->activate(true);
            }
        } else if (b.def.type == BodyType::Kinematic && b.hasMove) {
            // A kinematic move: Bullet takes the speed of it from the change of place.
            btTransform t = rb->getWorldTransform();
            t.setOrigin(ToBt(b.moveTarget));
            rb->setWorldTransform(t);
            b.hasMove = false;
        }
    }

    m.world.stepSimulation(dt, 0, dt);

    // The move's share of the velocity is taken back out, axis by axis, as far as it is still there:
    // what the step added (gravity, pushes) stays, and a blocked move leaves no rebound.
    for (auto& bp : m.bodies) {
        BodyRec& b = *bp;
        if (!b.alive || !b.hasMove || b.def.type != BodyType::Dynamic) continue;
        Vec3 v = FromBt(b.rb->getLinearVelocity());
        for (int i = 0; i < 3; ++i) {
            float mi = b.moveVelocity[i];
            v[i] -= std::clamp(v[i], std::min(0.0f, mi), std::max(0.0f, mi));
        }
        b.rb->setLinearVelocity(ToBt(v));
        b.hasMove = false;
    }

    // Triggers on moving bodies follow them.
    for (auto& bp : m.bodies) {
        BodyRec& b = *bp;
        if (!b.alive || b.def.type == BodyType::Static) continue;
        for (uint32_t si : b.triggers) m.PlaceTrigger(b, *m.shapes[si]);
    }
    m.FindTriggerPairs();
}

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
            if (cp.getDistance() > 0) return 0;
            bool selfFirst = w0->getCollisionObject() == self;
            const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            const ShapeRec* s = impl->ShapeOfContact(other, selfFirst ? index1 : index0);
            if (!s || s == trigger || s->body == trigger->body) return 0;
            if (!Layers::Collide(trigger->def.layer, s->def.layer)) return 0;
            if (impl->bodies[trigger->body]->def.type == BodyType::Static && impl->bodies[s->body]->def.type == BodyType::Static)
                return 0;
            ShapeId tid = impl->IdOf(trigger->index);
            ShapeId sid = impl->IdOf(s->index);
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
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    // Merge with the pairs of the previous step. Pairs of removed shapes are gone without an Exit.
    size_t i = 0, j = 0;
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

const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const { return impl_->events; }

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
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex2() == kTagTrigger) {
                if (!withTriggers) return false;
                return (mask >> impl->shapes[static_cast<size_t>(o->getUserIndex())]->def.layer) & 1u;
            }
            if (o->getUserIndex2() != kTagBody) return false;
            return (impl->bodies[static_cast<size_t>(o->getUserIndex())]->layers & mask) != 0;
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
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex2() == kTagTrigger) {
                if (!withTriggers) return false;
                return (mask >> impl->shapes[static_cast<size_t>(o->getUserIndex())]->def.layer) & 1u;
            }
            if (o->getUserIndex2() != kTagBody) return false;
            return (impl->bodies[static_cast<size_t>(o->getUserIndex())]->layers & mask) != 0;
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
