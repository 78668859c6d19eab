/*
 * Animates object properties and plain values over time, singly or in sequences. A maker function
 * fills a pooled node and puts it on the current runner's list; the returned handle shares that
 * node and may still change it. Each Advance steps the listed nodes, which take their start values
 * on the first step past their delay, then write eased values until they end. Appending or joining
 * a tween moves it from the list into a sequence, which from then on drives it. Ending is a done
 * flag on the node, and Advance drops flagged nodes from the list after its loop.
 */
#include "platform/tween/TweenRunner.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {
namespace {
TweenRunner* g_tweens = nullptr;
}

using tween_detail::Node;

// ---------------------------------------------------------------- nodes

namespace {

// Nodes (with their shared count) are allocated from a free list that keeps what it is given back:
// a game that keeps making tweens reuses the same memory, and only a new peak of live tweens
// allocates.
struct NodePool {
    std::vector<void*> free;
    size_t size = 0;
};
NodePool& Pool() {
    // Never destroyed: a node may be let go of while the program ends (it stays reachable).
    static NodePool* pool = new NodePool();
    return *pool;
}

// Hands out blocks of one size from the pool. The converting constructor is needed because
// allocate_shared rebinds the allocator to its own type, which holds the node and the shared count
// together.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(size_t n) {
        NodePool& pool = Pool();
        size_t bytes = n * sizeof(T);
        // The first allocation fixes the block size the pool keeps. Requests of another size go to
        // the global heap, and deallocate makes the same comparison, so the free list holds blocks
        // of equal size only.
        if (pool.size == 0) pool.size = bytes;
        if (bytes == pool.size && !pool.free.empty()) {
            void* p = pool.free.back();
            pool.free.pop_back();
            return static_cast<T*>(p);
        }
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, size_t n) {
        NodePool& pool = Pool();
        if (n * sizeof(T) == pool.size)
            pool.free.push_back(p);
        else
            ::operator delete(p);
    }
    // Instances have no state of their own and share one pool, so a block from one can be given
    // back through another.
    template <class U>
    bool operator==(const PoolAllocator<U>&) const { return true; }
};

// Storage of finished sequences' child lists, for the next sequences (at most kKeptLists).
constexpr size_t kKeptLists = 64;
std::vector<std::vector<Node::Child>>& KeptLists() {
    static auto* lists = new std::vector<std::vector<Node::Child>>();  // never destroyed, as the pool
    return *lists;
}

}  // namespace

// Plain tweens never had a child list and return at once. A sequence empties its list but keeps
// the capacity, so the next sequence can add children without allocating.
Node::~Node() {
    if (children.capacity() == 0) return;
    std::vector<Child> list = std::move(children);
    // This must come before the size check below: destroying nested sequences here can add their
    // lists to the kept ones, and the limit has to count those too.
    list.clear();  // lets go of the children (which may give their own lists back)
    auto& kept = KeptLists();
    if (kept.size() < kKeptLists) {
        if (kept.capacity() == 0) kept.reserve(kKeptLists);
        kept.push_back(std::move(list));
    }
}

void Node::AddChild(std::shared_ptr<Node> n, float start) {
    auto& kept = KeptLists();
    if (children.capacity() == 0 && !kept.empty()) {
        children = std::move(kept.back());
        kept.pop_back();
    }
    children.push_back({std::move(n), start});
}

// The length is in the unit of the kind: metres for moves, degrees for rotations. It reads the
// target without a check, so callers test TargetsAlive first.
float Node::Capture() {
    SceneObject* o = target.get();
    switch (kind) {
        case Kind::Gap: return 0;
        case Kind::Move: fromV = o->position(); return glm::length(toV - fromV);
        case Kind::LocalMove: fromV = o->localPosition(); return glm::length(toV - fromV);
        case Kind::MoveY: fromF = o->position().y; return std::abs(toF - fromF);
        case Kind::Scale: fromV = o->localScale(); return glm::length(toV - fromV);
        case Kind::RotateEuler:
            fromV = math::ToEuler(local ? o->localRotation() : o->rotation());
            return glm::length(toV - fromV);
        case Kind::RotateShortest:
        case Kind::LookAt: {
            fromQ = local ? o->localRotation() : o->rotation();
            if (kind == Kind::LookAt) {
                Vec3 d = toV - o->position();
                // With the object practically on the point there is no direction to look in, so it
                // keeps its rotation and the length comes out as 0.
                toQ = glm::length(d) > 1e-6f ? math::LookRotation(d, up) : fromQ;
            }
            // q and -q are the same rotation, so the absolute value measures the shorter arc, and
            // the cap keeps rounding from pushing acos out of its domain. A dot of 0.7071 gives 2
            // * 45 = 90 degrees.
            float dot = std::min(std::abs(glm::dot(fromQ, toQ)), 1.0f);
            return 2.0f * std::acos(dot) * math::kRad2Deg;
        }
        case Kind::Float: return std::abs(toF - fromF);
    }
    return 0;
}

// At the end the stored target itself is written, since from + (to - from) can miss it by a
// rounding error.
void Node::Apply(float p) {
    SceneObject* o = target.get();
    auto rotate = [&](Quat q) {
        if (local)
            o->SetLocalRotation(q);
        else
            o->SetRotation(q);
    };
    switch (kind) {
        case Kind::Gap: return;
        case Kind::Move: o->SetPosition(p >= 1 ? toV : fromV + (toV - fromV) * p); return;
        case Kind::LocalMove: o->SetLocalPosition(p >= 1 ? toV : fromV + (toV - fromV) * p); return;
        case Kind::MoveY: {
            // The position is read anew on each call, so x and z stay free for other tweens or
            // game code to change meanwhile.
            Vec3 pos = o->position();
            pos.y = p >= 1 ? toF : fromF + (toF - fromF) * p;
            o->SetPosition(pos);
            return;
        }
        case Kind::Scale: o->SetLocalScale(p >= 1 ? toV : fromV + (toV - fromV) * p); return;
        case Kind::RotateEuler: rotate(math::FromEuler(p >= 1 ? toV : fromV + (toV - fromV) * p)); return;
        case Kind::RotateShortest:
        case Kind::LookAt: rotate(p >= 1 ? toQ : glm::normalize(glm::slerp(fromQ, toQ, p))); return;
        case Kind::Float: set(p >= 1 ? toF : fromF + (toF - fromF) * p); return;
    }
}

// A sequence lasts until its latest child ends, not for the sum of its children. Children of 0.5 s
// and 0.8 s that both start at 0 give 0.8.
float Node::totalDuration() const {
    if (!isSequence) return delay + duration;
    float end = 0;
    for (auto& c : children) end = std::max(end, c.start + c.node->totalDuration());
    return end;
}

// hasTarget tells a tween that never had an object from one whose object is gone. In a sequence
// one lost target is enough to end the whole, even if that child had already finished.
bool Node::TargetsAlive() const {
    if (!isSequence) return !hasTarget || static_cast<bool>(target);
    for (auto& c : children)
        if (!c.node->TargetsAlive()) return false;
    return true;
}

bool Node::Targets(const SceneObject* o) const {
    if (!isSequence) return hasTarget && target.get() == o;
    for (auto& c : children)
        if (c.node->Targets(o)) return true;
    return false;
}

// ---------------------------------------------------------------- handles

TweenHandle& TweenHandle::SetEase(Ease e) {
    if (node_) node_->ease = e;
    return *this;
}

TweenHandle& TweenHandle::SetSpeedBased(bool on) {
    if (node_) node_->speedBased = on;
    return *this;
}

// Without a runner there is nothing to finish the node with, so it is only flagged as done and its
// callback does not run.
void tween_detail::KillNode(Node& n, bool complete) {
    if (n.done) return;
    if (complete && TweenRunner::HasCurrent())
        TweenRunner::Current().Finish(n, true);
    else
        n.done = true;
}

SequenceHandle& SequenceHandle::Append(TweenHandle t) {
    if (!node_ || !t.node()) return *this;
    // The maker has already put the tween on the top-level list. Left there, it would be stepped
    // both by the runner and by the sequence.
    TweenRunner::Current().Adopt(t.node());
    // Taken before the child is added, or the child would count towards its own start. After a 0.5
    // s tween joined by one of 0.8 s, the next one appended starts at 0.8.
    float start = node_->totalDuration();
    node_->AddChild(t.node(), start);
    node_->lastStart = start;
    return *this;
}

SequenceHandle& SequenceHandle::Join(TweenHandle t) {
    if (!node_ || !t.node()) return *this;
    TweenRunner::Current().Adopt(t.node());
    // lastStart is 0 in a new sequence, so joining to an empty one starts at its beginning.
    node_->AddChild(t.node(), node_->lastStart);
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    if (!node_) return *this;
    auto gap = tween::NewNode();
    gap->hasTarget = false;
    gap->kind = tween_detail::Kind::Gap;
    gap->duration = std::max(0.0f, seconds);
    float start = node_->totalDuration();
    node_->AddChild(gap, start);
    // A tween joined after an interval therefore starts with the interval, not after it: 0.5 s of
    // tween, a 1 s gap, then Join gives a start of 0.5.
    node_->lastStart = start;
    return *this;
}

// ---------------------------------------------------------------- runner

TweenRunner::TweenRunner() {
    // Runners nest: the newest is the current one, and its destructor hands the role back to the
    // one before.
    previous_ = g_tweens;
    g_tweens = this;
}

TweenRunner::~TweenRunner() {
    if (g_tweens == this) g_tweens = previous_;
}

TweenRunner& TweenRunner::Current() {
    assert(g_tweens && "no TweenRunner exists");
    return *g_tweens;
}

bool TweenRunner::HasCurrent() { return g_tweens != nullptr; }

void TweenRunner::Add(std::shared_ptr<Node> n) {
    n->id = nextId_++;
    tweens_.push_back(std::move(n));
}

// Does nothing for a tween that is not on the list, such as one already in a sequence.
void TweenRunner::Adopt(const std::shared_ptr<Node>& n) {
    auto it = std::find(tweens_.begin(), tweens_.end(), n);
    if (it != tweens_.end()) tweens_.erase(it);
}

// Returns true once the node has ended, for whatever reason; a sequence uses this to see whether
// it is still waiting for a child.
bool TweenRunner::Step(Node& n, float dt) {
    if (n.done) return true;
    if (!n.TargetsAlive()) {
        n.done = true;  // its object is gone: end without a word
        return true;
    }
    n.elapsed += dt;
    float local = n.elapsed - n.delay;
    // Still in its delay: returning before Capture lets the start values include changes made to
    // the object during the wait.
    if (local < 0) return false;

    if (n.isSequence) {
        bool all = true;
        for (auto& c : n.children) {
            if (c.node->done) continue;
            float childLocal = local - c.start;
            if (childLocal < 0) {
                all = false;
                continue;
            }
            // The child gets the difference that brings its own clock to childLocal, so time past
            // its start is not lost. With a start of 0.5 and the sequence at 0.6 it gets 0.1; at
            // 0.7 it gets 0.2 - 0.1 = 0.1.
            if (!Step(*c.node, childLocal - c.node->elapsed)) all = false;
            if (n.done) return true;  // a callback removed the whole sequence
        }
        if (all) {
            n.done = true;
            if (n.onComplete) n.onComplete();
            return true;
        }
        return false;
    }

    if (!n.captured) {
        float length = n.Capture();
        n.captured = true;
        // Turns a speed into seconds once the distance is known: 6 metres at 2 per second take 3
        // seconds. A speed of 0 gives duration 0, which ends the tween in this step.
        if (n.speedBased) n.duration = n.duration > 0 ? length / n.duration : 0;
    }
    float t = n.duration > 0 ? local / n.duration : 1;
    if (t >= 1) {
        n.Apply(1);
        // Flagged before the callback runs, so that killing or completing this tween from inside
        // it does nothing and the callback cannot run twice.
        n.done = true;
        if (n.onComplete) n.onComplete();
        return true;
    }
    n.Apply(Evaluate(n.ease, t));
    return false;
}

void TweenRunner::Advance(float dt) {
    // Tweens made while advancing (in callbacks) start in the next frame.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
        // The copy keeps the node alive and the reference valid while callbacks add to the list or
        // take tweens out of it.
        std::shared_ptr<Node> n = tweens_[i];
        Step(*n, dt);
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& n) { return n->done; }), tweens_.end());
}

void TweenRunner::Finish(Node& n, bool runCallbacks) {
    if (n.done) return;
    if (!n.TargetsAlive()) {
        n.done = true;
        return;
    }
    if (n.isSequence) {
        // Set before the children finish, so a child's callback that completes this sequence
        // returns at once. Children that ended earlier are skipped by the check at the top, and
        // their callbacks do not run again.
        n.done = true;
        for (auto& c : n.children) Finish(*c.node, runCallbacks);
        if (runCallbacks && n.onComplete) n.onComplete();
        return;
    }
    if (!n.captured) {
        float length = n.Capture();
        n.captured = true;
        if (n.speedBased) n.duration = n.duration > 0 ? length / n.duration : 0;
    }
    n.Apply(1);
    n.done = true;
    if (runCallbacks && n.onComplete) n.onComplete();
}

int TweenRunner::Complete(const SceneObject* o) {
    // The tweens of `o` are marked first, then finished: callbacks may make, complete or remove
    // tweens, and those made by them are left alone.
    const uint64_t mark = nextCompleting_++;
    int k = 0;
    for (auto& n : tweens_)
        if (!n->done && n->Targets(o)) {
            n->completing = mark;
            ++k;
        }
    for (size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i]->completing != mark) continue;
        std::shared_ptr<Node> n = tweens_[i];
        n->completing = 0;
        Finish(*n, true);
    }
    return k;
}

// Only sets flags, so it does not disturb a loop over the list that is under way. A sequence with
// any child on this object ends as a whole.
int TweenRunner::Kill(const SceneObject* o) {
    int k = 0;
    for (auto& n : tweens_)
        if (!n->done && n->Targets(o)) {
            n->done = true;
            ++k;
        }
    return k;
}

int TweenRunner::Count(const SceneObject* o) const {
    int k = 0;
    for (auto& n : tweens_)
        if (!n->done && (!o || n->Targets(o))) ++k;
    return k;
}

// ---------------------------------------------------------------- makers

namespace tween {

std::shared_ptr<Node> NewNode() { return std::allocate_shared<Node>(PoolAllocator<Node>()); }

namespace {

// A negative duration becomes 0, and such a tween jumps to its end on its first step past the
// delay.
std::shared_ptr<Node> Make(SceneObject* o, float duration, tween_detail::Kind kind) {
    auto n = NewNode();
    n->target = o;
    n->duration = std::max(0.0f, duration);
    n->kind = kind;
    return n;
}

// The tween is on the list before the caller sets any options. They still count, because nothing
// is read from the node until the runner next steps or finishes it.
TweenHandle Launch(std::shared_ptr<Node> n) {
    TweenRunner::Current().Add(n);
    return TweenHandle(std::move(n));
}

}  // namespace

using tween_detail::Kind;

TweenHandle Move(SceneObject* o, Vec3 target, float duration) {
    auto n = Make(o, duration, Kind::Move);
    n->toV = target;
    return Launch(n);
}

TweenHandle LocalMove(SceneObject* o, Vec3 target, float duration) {
    auto n = Make(o, duration, Kind::LocalMove);
    n->toV = target;
    return Launch(n);
}

TweenHandle MoveY(SceneObject* o, float y, float duration) {
    auto n = Make(o, duration, Kind::MoveY);
    n->toF = y;
    return Launch(n);
}

TweenHandle Scale(SceneObject* o, Vec3 target, float duration) {
    auto n = Make(o, duration, Kind::Scale);
    n->toV = target;
    return Launch(n);
}

namespace {

TweenHandle RotateImpl(SceneObject* o, Vec3 euler, float duration, bool shortest, bool local) {
    auto n = Make(o, duration, shortest ? Kind::RotateShortest : Kind::RotateEuler);
    n->local = local;
    // A quaternion target allows the shorter arc, while Euler angles are blended one by one. From
    // 350 to 10 degrees about y, shortest turns 20 degrees forward and the other way goes 340
    // back.
    if (shortest)
        n->toQ = math::FromEuler(euler);
    else
        n->toV = euler;
    return Launch(n);
}

}  // namespace

TweenHandle Rotate(SceneObject* o, Vec3 euler, float duration, bool shortest) {
    return RotateImpl(o, euler, duration, shortest, false);
}

TweenHandle LocalRotate(SceneObject* o, Vec3 euler, float duration, bool shortest) {
    return RotateImpl(o, euler, duration, shortest, true);
}

TweenHandle LookAt(SceneObject* o, Vec3 point, float duration, Vec3 up) {
    auto n = Make(o, duration, Kind::LookAt);
    n->toV = point;
    n->up = up;
    return Launch(n);
}

TweenHandle Float(float from, float to, float duration, std::function<void(float)> set, SceneObject* owner) {
    auto n = Make(owner, duration, Kind::Float);
    // With no owner the tween must not look like one whose object has gone, or its first step
    // would end it.
    n->hasTarget = owner != nullptr;
    n->fromF = from;
    n->toF = to;
    n->set = std::move(set);
    return Launch(n);
}

SequenceHandle Sequence() {
    auto n = NewNode();
    n->isSequence = true;
    n->hasTarget = false;
    TweenRunner::Current().Add(n);
    return SequenceHandle(n);
}

int Complete(SceneObject* o) { return TweenRunner::Current().Complete(o); }
int Kill(SceneObject* o) { return TweenRunner::Current().Kill(o); }

}  // namespace tween
}  // namespace platform
