// Tweens: a property of a scene object animated towards a target over a duration (or at a speed)
// with an easing curve, an optional delay and a completion callback; sequences of tweens appended
// one after another or joined to run at once.
//
//   tween::Move(camera, {6.4f, 8.44f, -6.62f}, 0.5f);
//   tween::Scale(canvas, Vec3(1), 0.3f).SetEase(Ease::OutCirc).OnComplete([] { ... });
//   auto seq = tween::Sequence();
//   seq.Append(tween::Move(cam, p, 0.5f));
//   seq.Join(tween::Rotate(cam, {48.064f, 0, 0}, 0.5f, /*shortest=*/true).OnComplete(...));
//
// Every tween advances in step 5 of the frame by the frame's delta, in the order it was made, so
// the newest of several tweens on one property writes last. Start values are taken when a tween
// starts moving (after its delay). A tween whose object has been removed ends silently.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Easing.h"

namespace platform {

class TweenRunner;

namespace tween_detail {

// What a tween animates. Its values live in the node itself, so that making a tween of the
// built-in kinds takes no allocation beyond its node (which comes from a pool).
enum class Kind : uint8_t { Gap, Move, LocalMove, MoveY, Scale, RotateEuler, RotateShortest, LookAt, Float };

struct Node {
    uint64_t id = 0;
    Ref<SceneObject> target;
    bool hasTarget = true;   // false for tweens that animate a plain value
    float duration = 0;      // seconds; with speedBased, units (metres, degrees) per second
    float delay = 0;
    bool speedBased = false;
    Ease ease = kDefaultEase;
    std::function<void()> onComplete;

    Kind kind = Kind::Gap;
    bool local = false;             // rotations: the local rotation rather than the world one
    Vec3 fromV{0}, toV{0};          // positions, scales, Euler angles; LookAt: toV is the point
    Quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
    float fromF = 0, toF = 0;       // heights and plain values
    Vec3 up{0, 1, 0};               // LookAt
    std::function<void(float)> set;  // Float

    // Takes start values; returns the length of the change (for speed-based durations).
    float Capture();
    // Applies eased progress p (0..1, may overshoot for back curves).
    void Apply(float p);

    float elapsed = 0;
    bool captured = false;
    bool done = false;
    uint64_t completing = 0;  // marked by TweenRunner::Complete

    // Sequences
    bool isSequence = false;
    struct Child {
        std::shared_ptr<Node> node;
        float start = 0;
    };
    std::vector<Child> children;  // its storage is kept for a later sequence when the node goes
    float lastStart = 0;
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();
    // Adds a child, taking kept storage for a sequence's first one.
    void AddChild(std::shared_ptr<Node> n, float start);
    float totalDuration() const;
    bool TargetsAlive() const;
    bool Targets(const SceneObject* o) const;
};

}  // namespace tween_detail

namespace tween_detail {

// Ends a node: removed, or first jumped to its end with its callbacks run.
void KillNode(Node& n, bool complete);

// What the handles of a tween and of a sequence share: the node, its delay and completion callback,
// whether it still runs, and its removal. Every setter returns the handle itself, so that settings
// chain.
template <class Self>
class Handle {
public:
    Handle() = default;
    explicit Handle(std::shared_ptr<Node> n) : node_(std::move(n)) {}

    Self& SetDelay(float seconds) {
        if (node_) node_->delay = seconds > 0 ? seconds : 0.0f;
        return static_cast<Self&>(*this);
    }
    Self& OnComplete(std::function<void()> fn) {
        if (node_) node_->onComplete = std::move(fn);
        return static_cast<Self&>(*this);
    }
    // True until it completes or is removed.
    bool active() const { return node_ && !node_->done; }
    // Removes it; with complete = true it first jumps to its end and runs its callback.
    void Kill(bool complete = false) {
        if (node_) KillNode(*node_, complete);
    }
    const std::shared_ptr<Node>& node() const { return node_; }

protected:
    std::shared_ptr<Node> node_;
};

}  // namespace tween_detail

// A handle to a tween for setting its options right after making it.
class TweenHandle : public tween_detail::Handle<TweenHandle> {
public:
    using Handle::Handle;
    TweenHandle& SetEase(Ease e);
    // Reads the duration as a speed: metres (or degrees) per second.
    TweenHandle& SetSpeedBased(bool on = true);
};

class SequenceHandle : public tween_detail::Handle<SequenceHandle> {
public:
    using Handle::Handle;
    // Adds a tween after everything in the sequence so far.
    SequenceHandle& Append(TweenHandle t);
    // Adds a tween that starts together with the one added last.
    SequenceHandle& Join(TweenHandle t);
    // Adds an empty stretch of time.
    SequenceHandle& AppendInterval(float seconds);
};

class TweenRunner {
public:
    TweenRunner();
    ~TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    static TweenRunner& Current();
    static bool HasCurrent();

    void Add(std::shared_ptr<tween_detail::Node> n);
    // Removes a tween that has become part of a sequence from the top-level list.
    void Adopt(const std::shared_ptr<tween_detail::Node>& n);
    // Step 5: advances every tween by dt.
    void Advance(float dt);

    // Jumps every tween of `o` to its end (callbacks run) and removes it; returns how many.
    int Complete(const SceneObject* o);
    // Removes every tween of `o` without completing it; returns how many.
    int Kill(const SceneObject* o);
    // Running tweens and sequences that animate `o` (all when nullptr).
    int Count(const SceneObject* o = nullptr) const;

    void Finish(tween_detail::Node& n, bool runCallbacks);

private:
    bool Step(tween_detail::Node& n, float dt);
    std::vector<std::shared_ptr<tween_detail::Node>> tweens_;
    TweenRunner* previous_ = nullptr;
    uint64_t nextId_ = 1;
    uint64_t nextCompleting_ = 1;
};

namespace tween {

// A new tween node, from the pool of nodes that have ended.
std::shared_ptr<tween_detail::Node> NewNode();

TweenHandle Move(SceneObject* o, Vec3 worldTarget, float duration);
TweenHandle LocalMove(SceneObject* o, Vec3 localTarget, float duration);
// World height only.
TweenHandle MoveY(SceneObject* o, float worldY, float duration);
TweenHandle Scale(SceneObject* o, Vec3 localScale, float duration);
// World rotation to Euler angles (degrees). With shortest the rotation takes the shorter arc;
// otherwise each Euler angle goes from its current value (0..360) straight to the given one.
TweenHandle Rotate(SceneObject* o, Vec3 eulerDegrees, float duration, bool shortest = false);
TweenHandle LocalRotate(SceneObject* o, Vec3 eulerDegrees, float duration, bool shortest = false);
// Turns the object so that its +z looks at a world point (taken when the tween starts).
TweenHandle LookAt(SceneObject* o, Vec3 worldPoint, float duration, Vec3 up = {0, 1, 0});
// A plain value from `from` to `to`; ends silently with `owner` when one is given.
TweenHandle Float(float from, float to, float duration, std::function<void(float)> set, SceneObject* owner = nullptr);
SequenceHandle Sequence();

// Complete now (callbacks run) and remove / remove, for every tween of one object.
int Complete(SceneObject* o);
int Kill(SceneObject* o);

}  // namespace tween
}  // namespace platform
