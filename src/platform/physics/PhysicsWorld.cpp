#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace platform {
namespace {

// Zero, NaN and infinity become 0.0005 and a negative value loses its sign: -2 gives 2, 0 gives
// 0.0005.
float SafeDim(float v) { return std::isfinite(v) ? std::max(std::abs(v), kMinHalf) : kMinHalf; }

// Calls f with the Bullet shape for d, built on the stack.
template <class F>
void WithBtShape(const ShapeDef& d, F&& f) {
    Vec3 s = glm::abs(d.scale);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s[i])) s[i] = 0;
    switch (d.kind) {
        case ShapeKind::Box: {
            btVector3 half(SafeDim(0.5f * d.size.x * s.x), SafeDim(0.5f * d.size.y * s.y), SafeDim(0.5f * d.size.z * s.z));
            btBoxShape box(half);  // the box keeps its margin inside its size
            f(box);
            return;
        }
        case ShapeKind::Sphere: {
            btSphereShape sphere(SafeDim(d.radius * std::max({s.x, s.y, s.z})));
            f(sphere);
            return;
        }
        case ShapeKind::Capsule: {
            float r = SafeDim(d.radius * std::max(s.x, s.z));
            float h = std::isfinite(d.height) ? std::abs(d.height * s.y) : 0.0f;
            btCapsuleShape capsule(r, std::max(0.0f, h - 2 * r));
            f(capsule);
            return;
        }
    }
    btSphereShape fallback(kMinHalf);
    f(fallback);
}

std::unique_ptr<btCollisionShape> MakeBtShape(const ShapeDef& d) {
    std::unique_ptr<btCollisionShape> made;
    WithBtShape(d, [&](auto& shape) { made = std::make_unique<std::decay_t<decltype(shape)>>(shape); });
    return made;
}

// Gives bt the geometry that MakeBtShape(d) would have, in place: the same object, so bodies and
// compounds holding it keep it and nothing is allocated. False (bt untouched) when d needs another
// class of shape.
bool ReshapeInPlace(btCollisionShape& bt, const ShapeDef& d) {
    bool done = false;
    WithBtShape(d, [&](auto& shape) {
        using S = std::decay_t<decltype(shape)>;
        if (bt.getShapeType() != shape.getShapeType()) return;
        void* user = bt.getUserPointer();
        static_cast<S&>(bt) = shape;
        bt.setUserPointer(user);
        done = true;
    });
    return done;
}

// Pose, layer, trigger flag and user number are left out, as they need no new Bullet shape.
// Dimensions the kind does not use do count: a new radius on a box rebuilds it.
bool SameGeometry(const ShapeDef& a, const ShapeDef& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height && a.scale == b.scale;
}

// The same place on the body, but for the rounding of a pose worked out again from the objects'
// transforms (a turning body's child gives a rotation a few units of the last digit off): within a
// hundredth of a millimetre and about a thousandth of a degree. Rebuilding a body for less is work
// that changes nothing.
bool SamePose(const ShapeDef& a, const ShapeDef& b) {
    constexpr float kMetres = 1e-5f, kQuat = 1e-5f;
    const Vec3 dp = a.localPosition - b.localPosition;
    if (std::abs(dp.x) > kMetres || std::abs(dp.y) > kMetres || std::abs(dp.z) > kMetres) return false;
    const Quat& p = a.localRotation;
    Quat q = b.localRotation;
    if (p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z < 0) q = -q;  // q and -q are one rotation
    return std::abs(p.w - q.w) <= kQuat && std::abs(p.x - q.x) <= kQuat && std::abs(p.y - q.y) <= kQuat &&
           std::abs(p.z - q.z) <= kQuat;
}

}  // namespace

namespace {

// Child shapes of compound bodies collide only when their layers do.
bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b) {
    // The pointer is set wherever a shape is made. It stays valid while the shape list grows,
    // because each record has its own allocation.
    auto* sa = static_cast<const ShapeRec*>(a->getUserPointer());
    auto* sb = static_cast<const ShapeRec*>(b->getUserPointer());
    if (!sa || !sb) return true;
    return Layers::Collide(sa->def.layer, sb->def.layer);
}

// How long a body must stay below the sleeping speeds before it falls asleep, s. Bullet's own 2 s
// keeps a pile that has come to rest computing for 2 s more; 0.4 s is what players see as at rest.
constexpr btScalar kTimeToSleep = 0.4f;

// Bullet's process-wide settings, set once before the first world: the layer filter for the parts of
// compound shapes, and the time to sleep.
const bool kBulletGlobalsSet = [] {
    gCompoundChildShapePairCallback = &ChildPairFilter;
    gCompoundCompoundChildShapePairCallback = &ChildPairFilter;
    gDeactivationTime = kTimeToSleep;
    return true;
}();

}  // namespace

// ------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { (void)kBulletGlobalsSet; }
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->world.setGravity(ToBt(g));
    for (auto& b : impl_->bodies)
        if (b && b->alive) {
            // Bullet hands new world gravity only to bodies that are awake, so each body gets it
            // here, with its useGravity respected.
            impl_->ApplyGravity(*b);
            b->rb->activate(true);
        }
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    Impl& m = *impl_;
    uint32_t index;
    // A reused slot keeps the generation DestroyBody raised: slot 3, destroyed at generation 1,
    // comes back as {3, 2}, and {3, 1} stays stale.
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
    // Bullet needs some shape from the start; the first solid shape replaces this one in
    // RebuildBody.
    b.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.empty.get());
    info.m_startWorldTransform = MakeTransform(def.position, def.rotation);
    info.m_friction = 0.5f;
    info.m_restitution = 0;
    info.m_angularDamping = 0.05f;
    b.rb = std::make_unique<btRigidBody>(info);
    // PairFilter finds the record through this slot number, so it and the tag must be set before
    // the body joins the world.
    b.rb->setUserIndex(static_cast<int>(index));
    b.rb->setUserIndex2(kTagBody);
    // Type before joining: Bullet sorts bodies into static and moving ones by their flags as they
    // are added.
    m.ApplyType(b);
    m.AddToWorld(b);
    return BodyId{index, b.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& m = *impl_;
    BodyRec* b = m.Body(id);
    if (!b) return;
    // Iterates over a copy, since RemoveShape erases from the list itself.
    for (uint32_t si : std::vector<uint32_t>(b->triggers)) RemoveShape(m.IdOf(si));
    if (b->inWorld) {
        m.WakeAround(*b->rb);
        m.world.removeRigidBody(b->rb.get());
        b->inWorld = false;
    }
    // Users go before what they use: the body points to the compound, and the compound to the
    // child shapes freed below.
    b->rb.reset();
    b->compound.reset();
    // Freed directly, because RemoveShape would rebuild the dying body once per shape.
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
    // Leaving and joining the world again makes the pair filter look at the body and its triggers anew.
    impl_->RebuildBody(*b);
    for (uint32_t si : b->triggers) impl_->RejoinTrigger(*impl_->shapes[si]);
}

BodyType PhysicsWorld::bodyType(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->def.type : BodyType::Static;
}

// On a body that is not dynamic the mass is only stored; ApplyType uses it once the type changes.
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
    // A sleeping body would otherwise hang in the air after gravity is turned on.
    b->rb->activate(true);
}

void PhysicsWorld::SetDrag(BodyId id, float perSecond) {
    // A negative drag would make Step's divisor smaller than 1 and speed the body up.
    if (BodyRec* b = impl_->Body(id)) b->def.drag = std::max(0.0f, perSecond);
}

void PhysicsWorld::SetFreeze(BodyId id, AxisLock position, AxisLock rotation) {
    BodyRec* b = impl_->Body(id);
    if (!b || (b->def.freezePosition == position && b->def.freezeRotation == rotation)) return;
    b->def.freezePosition = position;
    b->def.freezeRotation = rotation;
    // ApplyType turns the locks into Bullet's linear and angular factors, 0 for a locked axis, and
    // wakes the body.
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
    b->movedPass = m.triggerPass;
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
    // Bullet stores a matrix, so the quaternion read back may be the negative of the one set; both
    // mean the same turn.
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
    // Setting zero does not wake a sleeping body.
    if (glm::length(v) > 0) b->rb->activate(true);
}

void PhysicsWorld::MovePosition(BodyId id, Vec3 target) {
    BodyRec* b = impl_->Body(id);
    if (!b || b->def.type == BodyType::Static) return;
    // Only noted here; Step carries it out. A second call before the step replaces the first
    // target.
    b->hasMove = true;
    b->moveTarget = target;
    if (b->def.type == BodyType::Dynamic) b->rb->activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    // The type is checked because Bullet also marks static bodies as asleep.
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
    // Serials keep growing while slots are reused, so age has to be read from the serial and not
    // from the index.
    s.serial = m.nextSerial++;
    s.def = def;
    // The layer is used as a bit shift in RefreshLayers, so it has to stay in range.
    s.def.layer = std::clamp(def.layer, 0, kLayerCount - 1);
    s.body = bodyId.index;
    s.bt = MakeBtShape(s.def);
    s.bt->setUserPointer(&s);
    if (def.isTrigger) {
        b->triggers.push_back(index);
        m.AddTriggerObject(index);
    } else {
        b->solids.push_back(index);
        // A new solid shape changes the body's compound, layer masks and inertia; a trigger
        // changes none of these.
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

ShapeId PhysicsWorld::UpdateShape(ShapeId id, const ShapeDef& defIn) {
    Impl& m = *impl_;
    ShapeRec* s = m.Shape(id);
    if (!s) return {};
    ShapeDef def = defIn;
    def.layer = std::clamp(def.layer, 0, kLayerCount - 1);
    BodyRec& b = *m.bodies[s->body];
    const ShapeDef old = s->def;
    bool geometry = !SameGeometry(old, def);
    bool pose = !SamePose(old, def);
    bool layer = old.layer != def.layer;
    if (old.isTrigger != def.isTrigger) {
        // A different kind of object in Bullet: the shape leaves and a new one joins.
        BodyId bodyId{s->body, b.generation};
        RemoveShape(id);
        return AddShape(bodyId, def);
    }
    if (!geometry && !pose && !layer && old.user == def.user) return id;
    if (!pose) {  // the pose as it was applied, not its rounding
        def.localPosition = old.localPosition;
        def.localRotation = old.localRotation;
    }
    s->def = def;
    std::unique_ptr<btCollisionShape> oldBt;
    bool reshaped = false;  // the same Bullet shape, with new dimensions (a growing tree: every frame)
    if (geometry) {
        reshaped = ReshapeInPlace(*s->bt, def);
        if (!reshaped) {
            oldBt = std::move(s->bt);
            s->bt = MakeBtShape(def);
            s->bt->setUserPointer(s);
        }
    }
    if (def.isTrigger) {
        if (geometry) {
            s->ghost->setCollisionShape(s->bt.get());
            s->movedPass = m.triggerPass;
        }
        if (layer) m.RejoinTrigger(*s);
        if (geometry || pose) m.PlaceTrigger(b, *s);
        if (geometry) m.world.updateSingleAabb(s->ghost.get());
        return id;
    }
    if (reshaped && !layer && !pose) {
        m.RefitBody(b, id.index);
    } else if (geometry || layer || (pose && (b.compound == nullptr || IsIdentityPose(def)))) {
        m.RebuildBody(b);
    } else if (pose) {
        // Only the child's place inside the compound changed.
        for (size_t i = 0; i < b.solids.size(); ++i)
            if (b.solids[i] == id.index)
                b.compound->updateChildTransform(static_cast<int>(i), MakeTransform(def.localPosition, def.localRotation));
        if (b.inWorld) m.world.updateSingleAabb(b.rb.get());
        b.movedPass = m.triggerPass;
        m.WakeAround(*b.rb);
    }
    return id;
}

bool PhysicsWorld::IsValid(ShapeId id) const { return impl_->Shape(id) != nullptr; }

const ShapeDef* PhysicsWorld::shapeDef(ShapeId id) const {
    const ShapeRec* s = impl_->Shape(id);
    return s ? &s->def : nullptr;
}

BodyId PhysicsWorld::bodyOf(ShapeId id) const {
    const ShapeRec* s = impl_->Shape(id);
    if (!s) return {};
    // Destroying a body frees its shapes too, so a live shape's body has a current generation.
    return BodyId{s->body, impl_->bodies[s->body]->generation};
}

uint64_t PhysicsWorld::userOf(ShapeId id) const {
    const ShapeRec* s = impl_->Shape(id);
    return s ? s->def.user : 0;
}

size_t PhysicsWorld::bodyCount() const {
    // Freed slots stay in the list, so its size is not the count.
    return static_cast<size_t>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](auto& b) { return b->alive; }));
}

size_t PhysicsWorld::shapeCount() const {
    return static_cast<size_t>(std::count_if(impl_->shapes.begin(), impl_->shapes.end(), [](auto& s) { return s->alive; }));
}

// ---------------------------------------------------------------- simulation

void PhysicsWorld::Impl::Relayer() {
    // The layer matrix changed: every body and trigger joins the world again so the pair filter sees
    // it anew.
    for (auto& b : bodies)
        if (b && b->alive) RebuildBody(*b);
    for (auto& s : shapes)
        if (s && s->alive && s->ghost) RejoinTrigger(*s);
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
            b.movedPass = m.triggerPass;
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

// The next Step clears this list, even one with dt 0, so copy it to keep events longer.
const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const { return impl_->events; }

}  // namespace platform
