/*
 * Advances tweens frame by frame, singly or grouped in sequences. The makers build a node whose
 * capture and apply closures read and write one value, and put it on the current runner's list;
 * the handle shares that node, so options set after launch still reach it. Each step waits out the
 * delay, captures the start once, applies eased progress and at the end runs the callback. A
 * sequence steps its children on its own clock, so they leave the list when added. Ending a tween
 * sets its done flag, and Advance drops finished nodes after its loop.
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

float Node::totalDuration() const {
    if (!isSequence) return delay + duration;
    // Takes the latest end rather than a sum, because joined children overlap: two children
    // starting at 0 that last 0.5 and 0.8 give 0.8, not 1.3.
    float end = 0;
    for (auto& c : children) end = std::max(end, c.start + c.node->totalDuration());
    return end;
}

// Must hold before capture or apply runs, as those closures use their object unchecked. For a
// sequence, one child's lost object is enough to fail.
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

TweenHandle& TweenHandle::SetDelay(float s) {
    if (node_) node_->delay = std::max(0.0f, s);
    return *this;
}

// Takes effect when the start is captured; changing it after that does nothing.
TweenHandle& TweenHandle::SetSpeedBased(bool on) {
    if (node_) node_->speedBased = on;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (node_) node_->onComplete = std::move(fn);
    return *this;
}

bool TweenHandle::active() const { return node_ && !node_->done; }

void TweenHandle::Kill(bool complete) {
    if (!node_ || node_->done) return;
    // Finish belongs to a runner; with none left the tween is just marked done, without its
    // callback.
    if (complete && TweenRunner::HasCurrent())
        TweenRunner::Current().Finish(*node_, true);
    else
        node_->done = true;
}

// Appending 0.5 s and then 0.3 s gives the starts 0 and 0.5, and a Join after that also starts at
// 0.5. The start is computed once, so a child's delay has to be set before it is added.
SequenceHandle& SequenceHandle::Append(TweenHandle t) {
    if (!node_ || !t.node()) return *this;
    TweenRunner::Current().Adopt(t.node());
    float start = node_->totalDuration();
    node_->children.push_back({t.node(), start});
    node_->lastStart = start;
    return *this;
}

SequenceHandle& SequenceHandle::Join(TweenHandle t) {
    if (!node_ || !t.node()) return *this;
    TweenRunner::Current().Adopt(t.node());
    node_->children.push_back({t.node(), node_->lastStart});
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    if (!node_) return *this;
    auto gap = std::make_shared<Node>();
    gap->hasTarget = false;
    gap->duration = std::max(0.0f, seconds);
    // Step calls both closures without testing them, and an empty std::function would throw.
    gap->capture = [] { return 0.0f; };
    gap->apply = [](float) {};
    float start = node_->totalDuration();
    node_->children.push_back({gap, start});
    node_->lastStart = start;
    return *this;
}

SequenceHandle& SequenceHandle::OnComplete(std::function<void()> fn) {
    if (node_) node_->onComplete = std::move(fn);
    return *this;
}

SequenceHandle& SequenceHandle::SetDelay(float s) {
    if (node_) node_->delay = std::max(0.0f, s);
    return *this;
}

bool SequenceHandle::active() const { return node_ && !node_->done; }

void SequenceHandle::Kill(bool complete) {
    if (!node_ || node_->done) return;
    if (complete && TweenRunner::HasCurrent())
        TweenRunner::Current().Finish(*node_, true);
    else
        node_->done = true;
}

// ---------------------------------------------------------------- runner

TweenRunner::TweenRunner() {
    // Runners stack: the newest is current, and destroying it brings back the one before. This
    // relies on destruction in reverse order of creation.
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

// The caller must hold its own pointer to the node, since the list's share is dropped here. A node
// that is not on the list is ignored.
void TweenRunner::Adopt(const std::shared_ptr<Node>& n) {
    auto it = std::find(tweens_.begin(), tweens_.end(), n);
    if (it != tweens_.end()) tweens_.erase(it);
}

// Moves one node by dt and returns true once it has ended. With delay 0.2 and duration 0.5,
// elapsed 0.45 gives local 0.25 and t = 0.5, which OutQuad turns into 0.75.
bool TweenRunner::Step(Node& n, float dt) {
    if (n.done) return true;
    if (!n.TargetsAlive()) {
        n.done = true;  // its object is gone: end without a word
        return true;
    }
    n.elapsed += dt;
    float local = n.elapsed - n.delay;
    // Still in the delay: nothing is captured yet, so the object may move until then and the tween
    // starts from where it ends up.
    if (local < 0) return false;

    if (n.isSequence) {
        bool all = true;
        for (auto& c : n.children) {
            // A child that ended early, for example through its own handle's Kill, counts as
            // finished and does not hold up the sequence.
            if (c.node->done) continue;
            float childLocal = local - c.start;
            if (childLocal < 0) {
                all = false;
                continue;
            }
            // Passing the difference sets the child's elapsed time to the sequence's clock: with
            // childLocal 0.2 and elapsed 0.15 it advances by 0.05.
            if (!Step(*c.node, childLocal - c.node->elapsed)) all = false;
            if (n.done) return true;  // a callback removed the whole sequence
        }
        // A sequence without children gets here in its first step past the delay.
        if (all) {
            n.done = true;
            if (n.onComplete) n.onComplete();
            return true;
        }
        return false;
    }

    if (!n.captured) {
        float length = n.capture();
        n.captured = true;
        // Until now a speed-based duration holds the speed: 6 metres at 3 per second become 2
        // seconds. The captured flag prevents a second conversion. Speed 0 gives duration 0, which
        // ends the tween in this step.
        if (n.speedBased) n.duration = n.duration > 0 ? length / n.duration : 0;
    }
    float t = n.duration > 0 ? local / n.duration : 1;
    if (t >= 1) {
        n.apply(1);
        // Set before the callback, so a Kill or Complete from inside it finds this tween ended and
        // cannot run the callback again.
        n.done = true;
        if (n.onComplete) n.onComplete();
        return true;
    }
    n.apply(Evaluate(n.ease, t));
    return false;
}

void TweenRunner::Advance(float dt) {
    // Tweens made while advancing (in callbacks) start in the next frame.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
        // The copy keeps the node alive while callbacks add to the list or erase from it.
        std::shared_ptr<Node> n = tweens_[i];
        Step(*n, dt);
    }
    // remove_if keeps the survivors in order, on which the order of writes depends. Kill marks
    // nodes instead of erasing them, so a callback can call it during the loop above.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& n) { return n->done; }), tweens_.end());
}

void TweenRunner::Finish(Node& n, bool runCallbacks) {
    if (n.done) return;
    if (!n.TargetsAlive()) {
        n.done = true;
        return;
    }
    if (n.isSequence) {
        // Set first, so a child's callback that tries to end this sequence again returns at once.
        n.done = true;
        for (auto& c : n.children) Finish(*c.node, runCallbacks);
        if (runCallbacks && n.onComplete) n.onComplete();
        return;
    }
    // A tween finished before it started must still capture, because LookAt works out its end
    // rotation there.
    if (!n.captured) {
        float length = n.capture();
        n.captured = true;
        if (n.speedBased) n.duration = n.duration > 0 ? length / n.duration : 0;
    }
    n.apply(1);
    n.done = true;
    if (runCallbacks && n.onComplete) n.onComplete();
}

int TweenRunner::Complete(const SceneObject* o) {
    // Collected first, because callbacks may change tweens_ while they run. A sequence counts as
    // one and is finished whole, including children that animate other objects.
    std::vector<std::shared_ptr<Node>> mine;
    for (auto& n : tweens_)
        if (!n->done && n->Targets(o)) mine.push_back(n);
    for (auto& n : mine) Finish(*n, true);
    return static_cast<int>(mine.size());
}

int TweenRunner::Kill(const SceneObject* o) {
    int k = 0;
    for (auto& n : tweens_)
        if (!n->done && n->Targets(o)) {
            n->done = true;
            ++k;
        }
    return k;
}

// A sequence counts once, however many of its children animate the object.
int TweenRunner::Count(const SceneObject* o) const {
    int k = 0;
    for (auto& n : tweens_)
        if (!n->done && (!o || n->Targets(o))) ++k;
    return k;
}

// ---------------------------------------------------------------- makers

namespace tween {
namespace {

// Negative durations become 0, which finishes the tween in its first step after the delay.
std::shared_ptr<Node> Make(SceneObject* o, float duration) {
    auto n = std::make_shared<Node>();
    n->target = o;
    n->duration = std::max(0.0f, duration);
    return n;
}

TweenHandle Launch(std::shared_ptr<Node> n) {
    TweenRunner::Current().Add(n);
    return TweenHandle(std::move(n));
}

// Start value holder shared by capture and apply.
template <class T>
struct Span {
    // Held through a shared_ptr because capture and apply are separate closures; with a copy in
    // each, apply would never see the captured start.
    T from{};
    T to{};
};

}  // namespace

TweenHandle Move(SceneObject* o, Vec3 target, float duration) {
    auto n = Make(o, duration);
    auto s = std::make_shared<Span<Vec3>>();
    s->to = target;
    Ref<SceneObject> r(o);
    n->capture = [r, s] {
        s->from = r->position();
        return glm::length(s->to - s->from);
    };
    n->apply = [r, s](float p) { r->SetPosition(p >= 1 ? s->to : s->from + (s->to - s->from) * p); };
    return Launch(n);
}

TweenHandle LocalMove(SceneObject* o, Vec3 target, float duration) {
    auto n = Make(o, duration);
    auto s = std::make_shared<Span<Vec3>>();
    s->to = target;
    Ref<SceneObject> r(o);
    n->capture = [r, s] {
        s->from = r->localPosition();
        return glm::length(s->to - s->from);
    };
    n->apply = [r, s](float p) { r->SetLocalPosition(p >= 1 ? s->to : s->from + (s->to - s->from) * p); };
    return Launch(n);
}

TweenHandle MoveY(SceneObject* o, float y, float duration) {
    auto n = Make(o, duration);
    auto s = std::make_shared<Span<float>>();
    s->to = y;
    Ref<SceneObject> r(o);
    n->capture = [r, s] {
        s->from = r->position().y;
        return std::abs(s->to - s->from);
    };
    n->apply = [r, s](float p) {
        // Reads x and z afresh in each step, so other tweens or code can change them meanwhile.
        Vec3 pos = r->position();
        pos.y = p >= 1 ? s->to : s->from + (s->to - s->from) * p;
        r->SetPosition(pos);
    };
    return Launch(n);
}

TweenHandle Scale(SceneObject* o, Vec3 target, float duration) {
    auto n = Make(o, duration);
    auto s = std::make_shared<Span<Vec3>>();
    s->to = target;
    Ref<SceneObject> r(o);
    n->capture = [r, s] {
        s->from = r->localScale();
        return glm::length(s->to - s->from);
    };
    n->apply = [r, s](float p) { r->SetLocalScale(p >= 1 ? s->to : s->from + (s->to - s->from) * p); };
    return Launch(n);
}

namespace {

TweenHandle RotateImpl(SceneObject* o, Vec3 euler, float duration, bool shortest, bool local) {
    auto n = Make(o, duration);
    Ref<SceneObject> r(o);
    auto get = [r, local] { return local ? r->localRotation() : r->rotation(); };
    auto set = [r, local](Quat q) {
        if (local)
            r->SetLocalRotation(q);
        else
            r->SetRotation(q);
    };
    // From y = 350 to y = 10 the shortest branch turns 20 degrees, while the Euler branch runs
    // back through 340.
    if (shortest) {
        auto s = std::make_shared<Span<Quat>>();
        s->to = math::FromEuler(euler);
        n->capture = [s, get] {
            s->from = get();
            // q and -q are the same rotation, hence abs; min keeps rounding from pushing acos
            // outside its domain. A 90 degree turn has dot 0.707, acos gives 45 degrees and
            // doubling gives 90.
            float dot = std::min(std::abs(glm::dot(s->from, s->to)), 1.0f);
            return 2.0f * std::acos(dot) * math::kRad2Deg;
        };
        n->apply = [s, set](float p) { set(p >= 1 ? s->to : glm::normalize(glm::slerp(s->from, s->to, p))); };
    } else {
        auto s = std::make_shared<Span<Vec3>>();
        s->to = euler;
        n->capture = [s, get] {
            s->from = math::ToEuler(get());
            return glm::length(s->to - s->from);
        };
        n->apply = [s, set](float p) { set(math::FromEuler(p >= 1 ? s->to : s->from + (s->to - s->from) * p)); };
    }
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
    auto n = Make(o, duration);
    auto s = std::make_shared<Span<Quat>>();
    Ref<SceneObject> r(o);
    n->capture = [r, s, point, up] {
        s->from = r->rotation();
        // The aim is fixed here, from where the object stands at the start. If the point is at
        // that very place there is no direction to face, so the rotation stays.
        Vec3 d = point - r->position();
        s->to = glm::length(d) > 1e-6f ? math::LookRotation(d, up) : s->from;
        float dot = std::min(std::abs(glm::dot(s->from, s->to)), 1.0f);
        return 2.0f * std::acos(dot) * math::kRad2Deg;
    };
    n->apply = [r, s](float p) { r->SetRotation(p >= 1 ? s->to : glm::normalize(glm::slerp(s->from, s->to, p))); };
    return Launch(n);
}

TweenHandle Float(float from, float to, float duration, std::function<void(float)> set, SceneObject* owner) {
    auto n = Make(owner, duration);
    // A tween without an owner skips the liveness check, and Complete and Kill by object do not
    // find it.
    n->hasTarget = owner != nullptr;
    n->capture = [from, to] { return std::abs(to - from); };
    n->apply = [from, to, set = std::move(set)](float p) { set(p >= 1 ? to : from + (to - from) * p); };
    return Launch(n);
}

// Goes on the runner while still empty, and an empty sequence completes when stepped past its
// delay, so children have to be added before the next Advance.
SequenceHandle Sequence() {
    auto n = std::make_shared<Node>();
    n->isSequence = true;
    n->hasTarget = false;
    TweenRunner::Current().Add(n);
    return SequenceHandle(n);
}

int Complete(SceneObject* o) { return TweenRunner::Current().Complete(o); }
int Kill(SceneObject* o) { return TweenRunner::Current().Kill(o); }

}  // namespace tween
}  // namespace platform
