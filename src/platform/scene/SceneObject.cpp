/*
 * Keeps a tree of scene objects: each object owns its children and components, and root objects
 * are owned by their scene. Local position, rotation and scale are the stored truth; a setter
 * marks the subtree dirty, and the world matrix is rebuilt from the parent chain when next asked
 * for. Switching an object or moving it in the tree recomputes which objects are active, and the
 * current World is then told about the behaviours on those that changed. Layer, scene and
 * transform changes also raise a shared epoch counter.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/World.h"

namespace platform {

SceneObject::~SceneObject() = default;

// The old tag is moved out before it is overwritten, because the World needs both the object and
// its former tag. Setting the same tag again reports nothing.
void SceneObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (World::HasCurrent()) World::Current().Retagged(this, old);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Warn("layer ", layer, " of '", name_, "' is outside 0..31; kept ", layer_);
        return;
    }
    layer_ = layer;
    ++s_changeEpoch;
}

// ---------------------------------------------------------------- activity

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

namespace {

// Lists for RefreshActiveInHierarchy, one set per depth of calls (a behaviour told that it is
// enabled may switch other objects on or off), kept for their storage.
struct ActivityLists {
    std::vector<SceneObject*> changed, stack;
    std::vector<Ref<Behaviour>> behaviours;
};
// Held by pointer so that a nested call which grows this vector does not move the lists an outer
// call is still using.
std::vector<std::unique_ptr<ActivityLists>> g_activityLists;
size_t g_activityDepth = 0;

}  // namespace

void SceneObject::RefreshActiveInHierarchy() {
    if (g_activityDepth == g_activityLists.size()) g_activityLists.push_back(std::make_unique<ActivityLists>());
    ActivityLists& lists = *g_activityLists[g_activityDepth];
    // Gives the depth back on every way out, including the early return when there is no World.
    struct Depth {
        Depth() { ++g_activityDepth; }
        ~Depth() { --g_activityDepth; }
    } depth;
    // Gather first, then run the lifecycle: a behaviour's OnEnable/OnDisable may change the tree.
    std::vector<SceneObject*>& changed = lists.changed;
    std::vector<SceneObject*>& stack = lists.stack;
    changed.clear();
    stack.assign(1, this);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // A parent is popped before its children are pushed, so its flag is already the new one
        // here.
        bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
        bool now = parentActive && o->activeSelf_;
        // The starting object is exempt from this shortcut, so its children are checked even when
        // its own flag stays the same.
        if (now == o->activeInHierarchy_ && o != this) continue;  // subtree below is unchanged
        if (now != o->activeInHierarchy_) {
            o->activeInHierarchy_ = now;
            changed.push_back(o);
        }
        // Pushed in reverse so that the children are popped in sibling order.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    if (!World::HasCurrent()) return;
    World& w = World::Current();
    std::vector<Ref<Behaviour>>& bs = lists.behaviours;
    for (SceneObject* o : changed) {
        bs.clear();
        // References are copied first because a lifecycle call may add or remove components; one
        // whose behaviour has gone is skipped below.
        for (auto& c : o->components_) bs.emplace_back(c.get());
        for (auto& b : bs) {
            if (!b) continue;
            w.UpdateBehaviourState(b.get());
            // The flag is read again after the update, so an object switched back on in the
            // meantime is not reported as deactivated.
            if (!o->activeInHierarchy_) w.OnDeactivated(b.get());
        }
    }
    bs.clear();
}

// ---------------------------------------------------------------- hierarchy

std::vector<SceneObject*> SceneObject::children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void SceneObject::SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }

// The index counts positions after the object has been taken out: with A, B, C, moving A to 1
// gives B, A, C. Negative values become 0 and large ones mean the end.
void SceneObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int cur = siblingIndex();
    if (cur < 0) return;
    auto self = std::move(list[cur]);
    list.erase(list.begin() + cur);
    size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(index, 0)), 0, list.size());
    list.insert(list.begin() + static_cast<long>(at), std::move(self));
}

// Hands ownership to the caller but leaves parent_ and scene_ untouched, so the caller must put
// the object in a new list and update them. Returns nullptr when the object is in no list.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            auto self = std::move(list[i]);
            list.erase(list.begin() + static_cast<long>(i));
            return self;
        }
    }
    return nullptr;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    if (scene_ != scene) ++s_changeEpoch;
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

// The search starts at the parent, so an object does not count as its own child; an ancestor at
// any depth matches.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->IsChildOf(this))) {
        log::Error("cannot make '", name_, "' a child of its own descendant '", newParent->name_, "'");
        return;
    }
    // The world pose depends on the old parent chain, so it is read before the object is detached.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    auto self = DetachFromParent();
    if (!self) return;
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(self));
        if (newParent->scene_ != scene_) SetSceneRecursive(newParent->scene_);
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    if (newParent && !newParent->awake_) awake_ = false;
    // The cached matrices were built from the old parent, so they must be dropped even when the
    // local values are kept.
    MarkTransformDirty();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Local scale is the wanted world scale divided by the parent's: 2 under a parent of 4
        // gives 0.5. On an axis where the parent's scale is nearly zero, the world value is used
        // undivided.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-8f ? a / b : a; };
        SetLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    // Comes last so that lifecycle code sees the new parent and the final pose.
    RefreshActiveInHierarchy();
}

// An empty path gives this object, and empty or "." parts are skipped, so "a//b" equals "a/b".
// ".." above a root gives nullptr. Among children of equal name the first in sibling order that is
// not being destroyed wins.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            continue;
        }
        const SceneObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->destroyRequested()) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

// The root's own name is left out: for root, Body, Arm the result is "Body/Arm". If root is not an
// ancestor, the path starts at the topmost object.
std::string SceneObject::PathFrom(const SceneObject* root) const {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = this; o && o != root; o = o->parent_) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

// ---------------------------------------------------------------- transform

void SceneObject::MarkTransformDirty() {
    // The whole subtree is walked even below children that are already dirty: their versions must
    // grow with every change, or a reader that took a version while they were dirty would miss
    // this one.
    ++s_changeEpoch;
    MarkSubtreeDirty();
}

void SceneObject::MarkSubtreeDirty() {
    worldDirty_ = true;
    ++transformVersion_;
    for (auto& c : children_) c->MarkSubtreeDirty();
}

void SceneObject::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkTransformDirty();
}

void SceneObject::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    MarkTransformDirty();
}

Vec3 SceneObject::localEulerAngles() const { return math::ToEuler(localRotation_); }
void SceneObject::SetLocalEulerAngles(Vec3 d) { SetLocalRotation(math::FromEuler(d)); }

void SceneObject::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkTransformDirty();
}

// Asking the parent for its matrix refreshes dirty ancestors on the way, so each is rebuilt at
// most once per change.
const Mat4& SceneObject::localToWorld() const {
    if (worldDirty_) {
        Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->localToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Mat4 SceneObject::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 SceneObject::position() const { return Vec3(localToWorld()[3]); }

void SceneObject::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1)) : p);
}

// Multiplies the local rotations up the chain rather than reading the matrix, which also contains
// scale.
Quat SceneObject::rotation() const {
    Quat q = localRotation_;
    for (const SceneObject* o = parent_; o; o = o->parent_) q = o->localRotation_ * q;
    return glm::normalize(q);
}

void SceneObject::SetRotation(Quat q) {
    // Undoes the parent's rotation first: a parent turned 90 degrees and a wanted 120 about the
    // same axis leave 30 as the local turn.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 SceneObject::eulerAngles() const { return math::ToEuler(rotation()); }
void SceneObject::SetEulerAngles(Vec3 d) { SetRotation(math::FromEuler(d)); }

// A per-axis product that ignores rotations, so it is only approximate when a turned object sits
// under an unevenly scaled one.
Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* o = parent_; o; o = o->parent_) s *= o->localScale_;
    return s;
}

Vec3 SceneObject::forward() const { return math::ForwardOf(rotation()); }
Vec3 SceneObject::right() const { return math::RightOf(rotation()); }
Vec3 SceneObject::up() const { return math::UpOf(rotation()); }

Vec3 SceneObject::TransformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 SceneObject::InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
// Directions use the rotation alone, so position and scale do not affect them and their length is
// kept, unlike points.
Vec3 SceneObject::TransformDirection(Vec3 d) const { return rotation() * d; }
Vec3 SceneObject::InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

void SceneObject::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction to face, so the rotation stays as
    // it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(math::LookRotation(d, up));
}

// ---------------------------------------------------------------- behaviours

Behaviour* SceneObject::Attach(std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    // Set before the World is told, so that the behaviour already has its object when it is
    // registered and its state updated. Without a World it is only stored.
    raw->object_ = this;
    components_.push_back(std::move(b));
    if (World::HasCurrent()) {
        World& w = World::Current();
        w.RegisterBehaviour(raw);
        w.UpdateBehaviourState(raw);
    }
    return raw;
}

}  // namespace platform
