/*
 * Keeps physics worlds in step with the scene through slot tables. Colliders and rigid bodies
 * register by taking a slot, and the next sync creates or updates their bodies and shapes, rigid
 * bodies first because colliders attach to them. A step syncs if needed, advances the worlds,
 * writes poses back to the objects and then delivers trigger events. Transform versions and a
 * global change epoch tell which objects have moved, so the poses that the write-back itself sets
 * are marked as already seen. Slot generations let stale shape ids and queued events be recognised
 * after a slot has been reused.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneObject.h"

namespace platform {
namespace {

// The system that Current() returns. Each constructor saves the former value in its state and the
// destructor puts it back, so systems can nest.
PhysicsSystem* g_current = nullptr;

// The slot goes in the low 32 bits and its generation in the high 32. Slot 5 of generation 2
// becomes 0x0000000200000005, from which IndexOf gives 5 and GenOf gives 2.
uint64_t Pack(uint32_t index, uint32_t gen) { return (static_cast<uint64_t>(gen) << 32) | index; }
uint32_t IndexOf(uint64_t user) { return static_cast<uint32_t>(user & 0xFFFFFFFFu); }
uint32_t GenOf(uint64_t user) { return static_cast<uint32_t>(user >> 32); }

bool NearlySame(Vec3 a, Vec3 b) { return glm::length(a - b) <= 1e-6f; }
// q and -q are the same rotation, hence the absolute value of the dot product. The limit allows a
// turn of about a thousandth of a radian.
bool NearlySame(Quat a, Quat b) { return std::abs(glm::dot(a, b)) >= 1.0f - 1e-7f; }

}  // namespace

// Held through unique_ptr in State::worlds, so the SceneWorld pointers kept in the binding slots
// stay valid when that vector grows or closes a gap.
struct SceneWorld {
    Scene* scene = nullptr;
    std::unique_ptr<PhysicsWorld> world;
};

// One slot of the collider table. A collider stores the slot's index in binding_, and a bound
// collider may still be unplaced, with no shape, until a sync runs. It rides either on its owner's
// body or, without an owner, on a static body of its own.
struct ColliderBind {
    Collider* c = nullptr;
    // Goes up at each unbind and is not reset when the slot is reused, so a shape id or queued
    // event from the former occupant no longer matches.
    uint32_t gen = 1;
    bool used = false;
    SceneWorld* sw = nullptr;  // the world it is placed in, or nullptr while not placed
    Rigidbody* owner = nullptr;
    BodyId ownBody;  // static colliders: their own body
    ShapeId shape;
    // The object's transformVersion when the shape last matched it; a different value means that
    // the object has moved since.
    uint32_t version = 0;
    int layer = -1;
    bool dirty = true;
};

struct BodyBind {
    Rigidbody* rb = nullptr;
    uint32_t gen = 1;
    bool used = false;
    SceneWorld* sw = nullptr;
    BodyId body;
    uint32_t version = 0;
    // Set by MoveBody and cleared by WriteBack. A kinematic body normally follows its object; only
    // after such a move does its pose go the other way.
    bool kinematicMove = false;
};

struct PhysicsSystem::State {
    Engine* engine = nullptr;
    PhysicsSystem* previous = nullptr;
    std::vector<std::unique_ptr<SceneWorld>> worlds;
    std::vector<PhysicsWorld*> worldList;  // the same, as handed out by worlds()
    std::vector<ColliderBind> colliders;
    std::vector<uint32_t> freeColliders;
    std::vector<BodyBind> bodies;
    std::vector<uint32_t> freeBodies;
    // Makes the next sync look up the owner of every bound collider again, not just of those that
    // moved.
    bool structureDirty = true;
    bool needsSync = true;
    uint64_t syncedEpoch = ~0ull;
    bool inSync = false;
    Vec3 gravity{0, -9.81f, 0};

    // The trigger events of a step being handed out, and the behaviours of one side being told
    // (kept for their storage; a step is never handed out inside another).
    struct Pending {
        // The index and generation of both slots are kept beside the references, because a
        // collider can be alive and yet have been unbound, or bound anew, since the event was
        // queued.
        TriggerEvent::Kind kind;
        Ref<Collider> a, b;
        uint32_t ia, ga, ib, gb;
    };
    std::vector<Pending> pending;
    std::vector<Ref<Behaviour>> receivers;
    // WriteBack's order of the awake bodies, and the sleeping ones.
    std::vector<uint32_t> writeAsleep;
    struct WriteItem {
        int depth;
        uint32_t index;
    };
    std::vector<WriteItem> writeOrder;

    // Finds the scene's world, or makes one with the current gravity. Making one also rebuilds
    // worldList, which must mirror worlds.
    SceneWorld& WorldFor(Scene* scene) {
        for (auto& w : worlds)
            if (w->scene == scene) return *w;
        auto w = std::make_unique<SceneWorld>();
        w->scene = scene;
        w->world = std::make_unique<PhysicsWorld>();
        w->world->SetGravity(gravity);
        worlds.push_back(std::move(w));
        ListWorlds();
        return *worlds.back();
    }

    void ListWorlds() {
        worldList.clear();
        for (auto& w : worlds) worldList.push_back(w->world.get());
    }

    // Turns a shape id into its slot by way of the shape's user value. The index, generation and
    // world must all agree, otherwise the result is nullptr.
    ColliderBind* Find(const SceneWorld& sw, ShapeId shape) {
        if (!sw.world->IsValid(shape)) return nullptr;
        uint64_t user = sw.world->userOf(shape);
        uint32_t i = IndexOf(user);
        if (i >= colliders.size()) return nullptr;
        ColliderBind& cb = colliders[i];
        return cb.used && cb.gen == GenOf(user) && cb.sw == &sw ? &cb : nullptr;
    }

    // Takes a collider out of its world (no trigger exit is reported for it).
    void Unplace(ColliderBind& cb) {
        if (cb.sw) {
            PhysicsWorld& w = *cb.sw->world;
            w.RemoveShape(cb.shape);
            w.DestroyBody(cb.ownBody);
        }
        cb.shape = {};
        cb.ownBody = {};
        cb.sw = nullptr;
    }

    void UnplaceBody(BodyBind& b) {
        if (b.sw && b.body) {
            // The velocity is saved on the component, since the body is about to go; SyncBody
            // gives it to the replacement, so a body keeps its motion when its object changes
            // scene.
            b.rb->velocity_ = b.sw->world->velocity(b.body);
            // The colliders on the body go with it; they find their place again at the next sync.
            for (ColliderBind& cb : colliders)
                if (cb.used && cb.owner == b.rb) {
                    // These slots must forget their shapes before the body is destroyed: with sw
                    // null, a later Unplace does not try to remove a shape that went with the
                    // body.
                    cb.shape = {};
                    cb.sw = nullptr;
                    cb.owner = nullptr;
                }
            b.sw->world->DestroyBody(b.body);
        }
        b.body = {};
        b.sw = nullptr;
        structureDirty = true;
    }

    // The nearest bound rigid body wins, starting at the collider's own object and going up
    // through its parents. Rigid bodies that are not bound are passed over.
    static Rigidbody* FindOwner(const Collider& c) {
        for (SceneObject* o = &c.object(); o; o = o->parent())
            for (auto& comp : o->components())
                if (auto* rb = As<Rigidbody>(comp.get()); rb && rb->isBound()) return rb;
        return nullptr;
    }

    static BodyDef DefOf(const Rigidbody& rb) {
        BodyDef d;
        d.type = rb.isKinematic() ? BodyType::Kinematic : BodyType::Dynamic;
        d.position = rb.object().position();
        d.rotation = rb.object().rotation();
        d.mass = rb.mass();
        d.useGravity = rb.useGravity();
        d.drag = rb.drag();
        d.freezePosition = rb.freezePosition();
        d.freezeRotation = rb.freezeRotation();
        return d;
    }

    // Returns true when the body was (re)made, so the colliders must look for their owner again.
    bool SyncBody(BodyBind& b) {
        SceneObject& o = b.rb->object();
        // A body cannot move between worlds, so a change of scene takes it out here and the next
        // test makes it again in the new scene's world.
        if (b.sw && b.sw->scene != o.scene()) UnplaceBody(b);
        if (!b.body) {
            b.sw = &WorldFor(o.scene());
            b.body = b.sw->world->CreateBody(DefOf(*b.rb));
            b.sw->world->SetVelocity(b.body, b.rb->velocity_);
            b.version = o.transformVersion();
            return true;
        }
        // The versions differ only if something other than the last write-back moved the object,
        // so the body is set to the object's pose.
        if (o.transformVersion() != b.version) {
            b.sw->world->SetTransform(b.body, o.position(), o.rotation());
            b.version = o.transformVersion();
        }
        return false;
    }

    ShapeDef DefOf(const ColliderBind& cb, uint32_t index) const {
        const Collider& c = *cb.c;
        const SceneObject& o = c.object();
        ShapeDef d;
        c.FillShape(d);
        d.scale = o.lossyScale();
        d.isTrigger = c.isTrigger();
        d.layer = o.layer();
        d.user = Pack(index, cb.gen);
        if (cb.owner) {
            const SceneObject& bo = cb.owner->object();
            Quat inv = glm::inverse(bo.rotation());
            // The collider's centre is taken in world space and then turned into the body's frame.
            // With the body at (10,0,0) turned 90° about y and the centre at (10,0,-1), the offset
            // (0,0,-1) becomes (1,0,0). Scale is not divided out, as it reaches the shape through
            // d.scale.
            d.localPosition = inv * (o.TransformPoint(c.center()) - bo.position());
            d.localRotation = glm::normalize(inv * o.rotation());
        }
        return d;
    }

    // Brings one slot up to date: leave a world that no longer fits, settle the owner, then add or
    // update the shape. The bodies must have been synced before, since the owner's body is used as
    // it stands.
    void SyncCollider(uint32_t index, bool structure) {
        ColliderBind& cb = colliders[index];
        const SceneObject& o = cb.c->object();
        bool moved = o.transformVersion() != cb.version;
        if (cb.sw && cb.sw->scene != o.scene()) Unplace(cb);
        // A move can also mean a new parent, so the owner is looked up again then. Otherwise the
        // walk up the hierarchy is skipped.
        if (structure || moved || !cb.shape) {
            Rigidbody* owner = FindOwner(*cb.c);
            if (owner != cb.owner) {
                Unplace(cb);
                cb.owner = owner;
            }
        }
        if (!cb.shape) {
            ShapeDef def = DefOf(cb, index);
            if (cb.owner) {
                // FindOwner returns only bound rigid bodies, so binding_ is a valid index here.
                BodyBind& ob = bodies[static_cast<size_t>(cb.owner->binding_)];
                cb.sw = ob.sw;
                cb.shape = cb.sw->world->AddShape(ob.body, def);
            } else {
                cb.sw = &WorldFor(o.scene());
                BodyDef bd;
                bd.type = BodyType::Static;
                // The static body sits at the collider's centre rather than at the object's
                // origin, which is why DefOf gives no local offset when there is no owner.
                bd.position = o.TransformPoint(cb.c->center());
                bd.rotation = o.rotation();
                cb.ownBody = cb.sw->world->CreateBody(bd);
                cb.shape = cb.sw->world->AddShape(cb.ownBody, def);
            }
        } else if (moved || cb.dirty || o.layer() != cb.layer) {
            PhysicsWorld& w = *cb.sw->world;
            // A changed shape may have a changed centre, so dirty moves the static body too; a
            // change of layer alone does not.
            if (!cb.owner && (moved || cb.dirty)) w.SetTransform(cb.ownBody, o.TransformPoint(cb.c->center()), o.rotation());
            // The returned id replaces the stored one, which Find and Unplace rely on.
            cb.shape = w.UpdateShape(cb.shape, DefOf(cb, index));
        }
        cb.version = o.transformVersion();
        cb.layer = o.layer();
        cb.dirty = false;
    }

    void WriteBack() {
        // Parents first: writing a parent moves its children. Sleeping bodies have nothing to write
        // (the step cannot wake one: that happens as it is moved by code, before the step), so
        // only the awake ones are put in order.
        using Item = WriteItem;
        std::vector<Item>& order = writeOrder;
        std::vector<uint32_t>& asleep = writeAsleep;
        order.clear();
        asleep.clear();
        for (uint32_t i = 0; i < bodies.size(); ++i) {
            BodyBind& b = bodies[i];
            if (!b.used || !b.body) continue;
            bool dynamic = !b.rb->isKinematic();
            // A kinematic body that was not sent anywhere by MoveBody takes its pose from its
            // object, so there is nothing to write back.
            if (!dynamic && !b.kinematicMove) continue;
            b.kinematicMove = false;
            if (b.sw->world->IsSleeping(b.body)) {
                asleep.push_back(i);
                continue;
            }
            // Depth counts the object's ancestors: 0 for a root, 1 for its child. If the child
            // were written first, writing its parent would then carry it away from its body's
            // pose.
            int depth = 0;
            for (SceneObject* p = b.rb->object().parent(); p; p = p->parent()) ++depth;
            order.push_back({depth, i});
        }
        // By depth, and in body order within a depth (the order they were listed in); std::sort
        // needs no buffer, unlike a stable sort.
        std::sort(order.begin(), order.end(),
                  [](const Item& a, const Item& b) { return a.depth != b.depth ? a.depth < b.depth : a.index < b.index; });
        for (const Item& it : order) {
            BodyBind& b = bodies[it.index];
            PhysicsWorld& w = *b.sw->world;
            SceneObject& o = b.rb->object();
            Vec3 p = w.position(b.body);
            Quat q = w.rotation(b.body);
            // Compared after the parents were written, so a child whose body stayed still is put
            // back where its body is if its parent's move carried it off.
            const bool moves = !NearlySame(p, o.position()), turns = !NearlySame(q, o.rotation());
            if (moves) o.SetPosition(p);
            if (turns) o.SetRotation(q);
            // Its children went along: a body or collider among them is brought along at the
            // next sync, which must then look.
            if ((moves || turns) && o.childCount() > 0) needsSync = true;
        }
        // What the write-back moved is in step with the worlds already: the written bodies and the
        // colliders that ride on them. Anything else it moved (a kinematic body on a child object)
        // is brought along at the next sync.
        for (const Item& it : order) {
            // Versions are read in a second pass, once all poses are written, because a later
            // write can still move an object handled earlier in the first loop.
            BodyBind& b = bodies[it.index];
            b.version = b.rb->object().transformVersion();
        }
        for (uint32_t i : asleep) bodies[i].version = bodies[i].rb->object().transformVersion();
        // Limited to owners that are not kinematic: their colliders moved along with the body, so
        // their local pose has not changed and no shape update is due.
        for (ColliderBind& cb : colliders)
            if (cb.used && cb.shape && cb.owner && !cb.owner->isKinematic()) cb.version = cb.c->object().transformVersion();
    }
};

// ------------------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(Engine& engine) : s_(std::make_unique<State>()) {
    s_->engine = &engine;
    // Saved before g_current is overwritten, so that the destructor can restore it.
    s_->previous = g_current;
    g_current = this;
    engine.world().AddListener(this);
    Layers::LoadDefaultSettings();
}

PhysicsSystem::~PhysicsSystem() {
    // The Engine removes its world before its systems, so there is no listener to take back here.
    for (auto& cb : s_->colliders)
        if (cb.used && cb.c) {
            // Components may outlive the system. With binding_ at -1, later bind-dependent calls
            // see them as unbound, and system_ no longer points here.
            cb.c->binding_ = -1;
            cb.c->system_ = nullptr;
        }
    for (auto& b : s_->bodies)
        if (b.used && b.rb) {
            b.rb->binding_ = -1;
            b.rb->system_ = nullptr;
        }
    if (g_current == this) g_current = s_->previous;
}

PhysicsSystem* PhysicsSystem::Current() { return g_current; }

// Makes the world when the scene has none, so asking for it can add an entry to worlds().
PhysicsWorld& PhysicsSystem::WorldOf(Scene* scene) { return *s_->WorldFor(scene).world; }

const std::vector<PhysicsWorld*>& PhysicsSystem::worlds() const { return s_->worldList; }

Collider* PhysicsSystem::ColliderOf(const PhysicsWorld& world, ShapeId shape) const {
    for (auto& w : s_->worlds)
        if (w->world.get() == &world) {
            ColliderBind* cb = s_->Find(*w, shape);
            return cb ? cb->c : nullptr;
        }
    return nullptr;
}

// ---------------------------------------------------------------- binding

void PhysicsSystem::Bind(Collider& c) {
    if (c.binding_ >= 0) return;
    State& s = *s_;
    uint32_t i;
    if (!s.freeColliders.empty()) {
        i = s.freeColliders.back();
        s.freeColliders.pop_back();
    } else {
        i = static_cast<uint32_t>(s.colliders.size());
        s.colliders.emplace_back();
    }
    ColliderBind& cb = s.colliders[i];
    cb.c = &c;
    cb.used = true;
    cb.sw = nullptr;
    cb.owner = nullptr;
    cb.shape = {};
    cb.ownBody = {};
    cb.dirty = true;
    // An index rather than a pointer, since emplace_back may move the whole table. For a reused
    // slot the generation stays at the value that Unbind raised it to.
    c.binding_ = static_cast<int>(i);
    c.system_ = this;
    s.needsSync = true;
}

void PhysicsSystem::Unbind(Collider& c) {
    if (c.binding_ < 0) return;
    State& s = *s_;
    ColliderBind& cb = s.colliders[static_cast<size_t>(c.binding_)];
    // Done first, while the slot still knows its world and shape. The removal is immediate, so no
    // sync is asked for.
    s.Unplace(cb);
    cb.used = false;
    cb.c = nullptr;
    cb.owner = nullptr;
    ++cb.gen;
    s.freeColliders.push_back(static_cast<uint32_t>(c.binding_));
    c.binding_ = -1;
    c.system_ = nullptr;
}

// Only marks the slot, so several changes before the next sync cost a single shape update.
void PhysicsSystem::ShapeChanged(Collider& c) {
    if (c.binding_ < 0) return;
    s_->colliders[static_cast<size_t>(c.binding_)].dirty = true;
    s_->needsSync = true;
}

void PhysicsSystem::Bind(Rigidbody& rb) {
    if (rb.binding_ >= 0) return;
    State& s = *s_;
    uint32_t i;
    if (!s.freeBodies.empty()) {
        i = s.freeBodies.back();
        s.freeBodies.pop_back();
    } else {
        i = static_cast<uint32_t>(s.bodies.size());
        s.bodies.emplace_back();
    }
    BodyBind& b = s.bodies[i];
    b.rb = &rb;
    b.used = true;
    b.sw = nullptr;
    b.body = {};
    b.kinematicMove = false;
    rb.binding_ = static_cast<int>(i);
    rb.system_ = this;
    s.structureDirty = true;
    s.needsSync = true;
}

void PhysicsSystem::Unbind(Rigidbody& rb) {
    if (rb.binding_ < 0) return;
    State& s = *s_;
    BodyBind& b = s.bodies[static_cast<size_t>(rb.binding_)];
    // Needs b.rb to save the velocity and find the colliders on the body, so it comes before the
    // slot is cleared.
    s.UnplaceBody(b);
    b.used = false;
    b.rb = nullptr;
    ++b.gen;
    s.freeBodies.push_back(static_cast<uint32_t>(rb.binding_));
    rb.binding_ = -1;
    rb.system_ = nullptr;
    // The colliders that rode on this body have lost their shapes; the next sync gives them
    // another owner further up or static bodies of their own.
    s.needsSync = true;
}

// Applies the settings to the live body at once. A body not yet placed is skipped, since SyncBody
// reads the same settings when it creates one.
void PhysicsSystem::BodyChanged(Rigidbody& rb) {
    BodyId id;
    PhysicsWorld* w = BodyWorld(rb, id);
    if (!w) return;
    w->SetBodyType(id, rb.isKinematic() ? BodyType::Kinematic : BodyType::Dynamic);
    w->SetMass(id, rb.mass());
    w->SetUseGravity(id, rb.useGravity());
    w->SetDrag(id, rb.drag());
    w->SetFreeze(id, rb.freezePosition(), rb.freezeRotation());
}

// Returns nullptr for a rigid body that is unbound or still waiting for its first sync; id is
// written only on success.
PhysicsWorld* PhysicsSystem::BodyWorld(const Rigidbody& rb, BodyId& id) const {
    if (rb.binding_ < 0) return nullptr;
    const BodyBind& b = s_->bodies[static_cast<size_t>(rb.binding_)];
    if (!b.sw || !b.body) return nullptr;
    id = b.body;
    return b.sw->world.get();
}

void PhysicsSystem::MoveBody(Rigidbody& rb, Vec3 target) {
    BodyId id;
    PhysicsWorld* w = BodyWorld(rb, id);
    if (!w) return;
    w->MovePosition(id, target);
    if (rb.isKinematic()) s_->bodies[static_cast<size_t>(rb.binding_)].kinematicMove = true;
}

Vec3 PhysicsSystem::gravity() const { return s_->gravity; }

void PhysicsSystem::SetGravity(Vec3 g) {
    // Kept as well as applied, because WorldFor gives this value to worlds made later.
    s_->gravity = g;
    for (auto& w : s_->worlds) w->world->SetGravity(g);
}

// ---------------------------------------------------------------- sync and step

void PhysicsSystem::Sync() {
    State& s = *s_;
    // Stops a sync from starting inside another one.
    if (s.inSync) return;
    s.inSync = true;
    // Taken and cleared before the bodies are synced. A body made during this pass also sets the
    // local flag, so the colliders below look for it in the same sync.
    bool structure = s.structureDirty;
    s.structureDirty = false;
    for (BodyBind& b : s.bodies)
        if (b.used && s.SyncBody(b)) structure = true;
    for (uint32_t i = 0; i < s.colliders.size(); ++i)
        if (s.colliders[i].used) s.SyncCollider(i, structure);
    s.needsSync = false;
    s.syncedEpoch = SceneObject::changeEpoch();
    s.inSync = false;
}

void PhysicsSystem::SyncIfNeeded() {
    // needsSync covers changes to the bindings and shapes; the epoch covers changes to scene
    // objects, which do not report here.
    if (s_->needsSync || s_->syncedEpoch != SceneObject::changeEpoch()) Sync();
}

void PhysicsSystem::PhysicsStep(float fixedDt) {
    State& s = *s_;
    SyncIfNeeded();
    for (auto& w : s.worlds) w->world->Step(fixedDt);
    s.WriteBack();
    // The write-back changed objects itself, and this keeps those changes from forcing a sync.
    // Where children were carried along, needsSync still does.
    s.syncedEpoch = SceneObject::changeEpoch();

    // Hand out what the step found. Everything is looked up again before each call: a handler may
    // have taken either collider out of the world, or made its object inactive.
    std::vector<State::Pending>& pending = s.pending;
    pending.clear();
    auto bitOf = [](TriggerEvent::Kind k) {
        return k == TriggerEvent::Kind::Enter ? Behaviour::kTriggerEnter
               : k == TriggerEvent::Kind::Stay ? Behaviour::kTriggerStay
                                                : Behaviour::kTriggerExit;
    };
    // Whether a behaviour on the collider's object may take the call (most take none: a body's
    // own colliders and rigid body, a trigger's counter that wants only entries).
    auto heard = [](const Collider& c, uint8_t bit) {
        for (auto& comp : c.object().components())
            if (comp->TakesTrigger(bit)) return true;
        return false;
    };
    for (auto& w : s.worlds)
        for (const TriggerEvent& e : w->world->triggerEvents()) {
            // Events whose shape has been removed since, or whose slot has a new occupant, find
            // nothing and are dropped.
            ColliderBind* a = s.Find(*w, e.a);
            ColliderBind* b = s.Find(*w, e.b);
            if (!a || !b) continue;
            const uint8_t bit = bitOf(e.kind);
            // One listening side is enough to keep the event; pairs that nobody hears never reach
            // the queue. All events are queued before the first handler runs, so handlers cannot
            // disturb this loop.
            if (!heard(*a->c, bit) && !heard(*b->c, bit)) continue;
            pending.push_back({e.kind, Ref<Collider>(a->c), Ref<Collider>(b->c), static_cast<uint32_t>(a->c->binding_),
                               a->gen, static_cast<uint32_t>(b->c->binding_), b->gen});
        }
    // True only for the same binding as when the event was queued. If a handler unbinds a collider
    // and binds it again, its generation goes from, say, 4 to 5 and the rest of the event is
    // dropped.
    auto stillIn = [&](const Ref<Collider>& c, uint32_t i, uint32_t gen) {
        Collider* p = c.get();
        return p && i < s.colliders.size() && s.colliders[i].used && s.colliders[i].gen == gen && s.colliders[i].c == p;
    };
    for (const State::Pending& p : pending) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& self = side == 0 ? p.a : p.b;
            const Ref<Collider>& other = side == 0 ? p.b : p.a;
            // Ends the event for both sides, as neither may be told about a collider that has
            // gone.
            if (!stillIn(p.a, p.ia, p.ga) || !stillIn(p.b, p.ib, p.gb)) break;
            std::vector<Ref<Behaviour>>& receivers = s.receivers;
            receivers.clear();
            const uint8_t bit = bitOf(p.kind);
            // The receivers are copied out first, because a handler may add or remove components
            // on the object being walked.
            for (auto& comp : self->object().components())
                if (comp->TakesTrigger(bit)) receivers.emplace_back(comp.get());
            for (auto& r : receivers) {
                if (!stillIn(p.a, p.ia, p.ga) || !stillIn(p.b, p.ib, p.gb)) break;
                // Skips only the remaining behaviours of this side; the other side still gets its
                // turn.
                if (!self->object().activeInHierarchy()) break;
                Behaviour* beh = r.get();
                if (!beh || beh->destroyRequested()) continue;
                Collider& o = *other.get();
                switch (p.kind) {
                    case TriggerEvent::Kind::Enter: beh->OnTriggerEnter(o); break;
                    case TriggerEvent::Kind::Stay: beh->OnTriggerStay(o); break;
                    case TriggerEvent::Kind::Exit: beh->OnTriggerExit(o); break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- scenes

void PhysicsSystem::OnSceneUnloading(Scene& scene) {
    State& s = *s_;
    for (size_t k = 0; k < s.worlds.size(); ++k) {
        SceneWorld* sw = s.worlds[k].get();
        if (sw->scene != &scene) continue;
        // The world goes with its scene; whatever is still bound to it is forgotten, not removed.
        for (ColliderBind& cb : s.colliders)
            if (cb.used && cb.sw == sw) {
                cb.sw = nullptr;
                cb.shape = {};
                cb.ownBody = {};
                cb.owner = nullptr;
            }
        for (BodyBind& b : s.bodies)
            if (b.used && b.sw == sw) {
                b.sw = nullptr;
                b.body = {};
            }
        s.worlds.erase(s.worlds.begin() + static_cast<long>(k));
        s.ListWorlds();
        s.needsSync = true;
        s.structureDirty = true;
        return;
    }
}

void PhysicsSystem::OnSceneLoaded(Scene& scene) {
    State& s = *s_;
    // Worlds of scenes that are gone (made while a scene unloaded) and hold nothing are dropped.
    for (size_t k = s.worlds.size(); k-- > 0;) {
        SceneWorld* sw = s.worlds[k].get();
        if (sw->scene == &scene) continue;
        bool used = std::any_of(s.colliders.begin(), s.colliders.end(), [&](auto& cb) { return cb.used && cb.sw == sw; }) ||
                    std::any_of(s.bodies.begin(), s.bodies.end(), [&](auto& b) { return b.used && b.sw == sw; });
        if (!used) s.worlds.erase(s.worlds.begin() + static_cast<long>(k));
    }
    s.ListWorlds();
}

}  // namespace platform

AXE_ENGINE_SYSTEM(Physics, 100, platform::PhysicsSystem);
