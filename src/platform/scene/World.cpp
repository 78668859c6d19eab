/*
 * Drives behaviours through creation, enabling, frame steps and removal, and swaps the active
 * scene. Scenes and parents own objects through unique_ptr, while behaviours_, byType_ and tagged_
 * hold raw pointers that removal has to clear before the memory goes. Destroy and LoadScene just
 * record a request; EndOfFrame carries them out, destruction first, then the load, then Compact. A
 * removed behaviour leaves a null in behaviours_ and byType_, so the stored positions of the
 * others hold until Compact closes the gaps. quiet_ runs parallel to behaviours_ and has to grow,
 * move and shrink with it.
 */
#include "platform/scene/World.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/ReadAhead.h"

namespace platform {
namespace {
// Worlds nest: a new one saves this pointer in previous_ and takes its place, and its destructor
// puts the saved one back.
World* g_current = nullptr;
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

World::World() : persistent_(std::make_unique<Scene>()), activeOwned_(std::make_unique<Scene>()) {
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->persistent_ = true;
    active_ = activeOwned_.get();
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    // Tear down without lifecycle calls into listeners that may already be gone.
    listeners_.clear();
    // With removed_ set, UpdateBehaviourState and EndBehaviour return early, so freeing the scenes
    // below triggers no OnDisable or OnDestroy through them.
    for (Behaviour* b : behaviours_)
        if (b) b->removed_ = true;
    activeOwned_.reset();
    persistent_.reset();
    // A world that is not the current one leaves g_current alone, so destroying an outer world
    // does not displace an inner one.
    if (g_current == this) g_current = previous_;
}

World& World::Current() {
    assert(g_current && "no World exists");
    return *g_current;
}

bool World::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

SceneObject* World::NewObject(std::string name, SceneObject* parent, bool awake) {
    // The constructor is private and World is a friend, so make_unique could not call it.
    std::unique_ptr<SceneObject> o(new SceneObject());
    SceneObject* raw = o.get();
    raw->name_ = std::move(name);
    raw->parent_ = parent;
    raw->scene_ = parent ? parent->scene_ : active_;
    // A child under a parent that is not yet awake stays asleep whatever the caller asked, so a
    // tree being built starts as a whole in Awaken.
    raw->awake_ = awake && (!parent || parent->awake_);
    raw->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    if (parent)
        parent->children_.push_back(std::move(o));
    else
        raw->scene_->roots_.push_back(std::move(o));
    return raw;
}

// Works in two passes: the first marks the whole tree awake and fixes the order, the second runs
// the lifecycle. An OnCreate can therefore rely on its descendants being awake already.
void World::Awaken(SceneObject* root) {
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->awake_ = true;
        order.push_back(o);
        // Pushed in reverse so that the first child is popped first: a root with children A
        // (holding A1) and B gives root, A, A1, B.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (SceneObject* o : order) {
        // A copy of the list, because a callback may attach behaviours and reallocate components_;
        // the Refs read as empty for a behaviour that has gone meanwhile.
        std::vector<Ref<Behaviour>> bs;
        for (auto& c : o->components_) bs.emplace_back(c.get());
        for (auto& b : bs)
            if (b) UpdateBehaviourState(b.get());
    }
}

void World::Destroy(Object* object) {
    // The flag keeps an object from being queued twice, and the finders use it to pass over
    // objects that are still allocated but on their way out.
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    destroyQueue_.push_back(object);
}

// Stores the behaviour's position in both lists, so that EndBehaviour can clear its entries
// without a search.
void World::RegisterBehaviour(Behaviour* b) {
    b->registryIndex_ = behaviours_.size();
    behaviours_.push_back(b);
    const uint32_t own = b->ownTypeId();
    // Starts with the steps its type is already known to ignore, or 0 for a type nothing is known
    // about.
    quiet_.push_back(own < quietTypes_.size() ? quietTypes_[own] : 0);
    if (own >= byType_.size()) byType_.resize(own + 1);
    b->typeSlot_ = byType_[own].size();
    byType_[own].push_back(b);
}

// Brings a behaviour in line with its object's activity and its own enabled flag. It can be called
// repeatedly: callbacks run on a change of state, not on each call.
void World::UpdateBehaviourState(Behaviour* b) {
    SceneObject* o = b->object_;
    if (!o || !o->awake_ || b->removed_) return;
    // enabled_ is not asked here, so a disabled behaviour on an active object still gets OnCreate,
    // and OnEnable waits until it is enabled. The flag is set before the call so that a nested
    // update does not create it again.
    if (o->activeInHierarchy_ && !b->created_) {
        b->created_ = true;
        b->OnCreate();
        if (b->removed_) return;
    }
    // Worked out after OnCreate, which may itself have disabled the behaviour or deactivated the
    // object.
    bool want = o->activeInHierarchy_ && b->enabled_ && b->created_;
    if (want && !b->inEnabledState_) {
        b->inEnabledState_ = true;
        // Without this RunFirstFrames would return early and the behaviour would miss its
        // OnFirstFrame.
        firstFramesDue_ = true;
        b->OnEnable();
    } else if (!want && b->inEnabledState_) {
        b->inEnabledState_ = false;
        b->OnDisable();
    }
}

void World::OnDeactivated(Behaviour* b) {
    TellListeners([&](Listener& l) { l.OnBehaviourDeactivated(*b); });
}

size_t World::behaviourCount() const {
    return static_cast<size_t>(std::count_if(behaviours_.begin(), behaviours_.end(), [](Behaviour* b) { return b; }));
}

// ---------------------------------------------------------------- removal

void World::EndBehaviour(Behaviour* b) {
    if (b->removed_) return;
    // OnDisable is sent just to a behaviour that had OnEnable, and OnDestroy below just to one
    // that had OnCreate, so the calls stay paired. One whose object was never active goes with
    // neither.
    if (b->inEnabledState_) {
        b->inEnabledState_ = false;
        b->OnDisable();
    }
    b->removed_ = true;
    if (b->created_) b->OnDestroy();
    TellListeners([&](Listener& l) { l.OnBehaviourRemoved(*b); });
    if (b->registryIndex_ < behaviours_.size() && behaviours_[b->registryIndex_] == b) {
        // Nulled rather than erased: this can happen while the lists are being walked by index,
        // and erasing would shift later entries away from their stored positions.
        behaviours_[b->registryIndex_] = nullptr;
        tombstones_ = true;
    }
    if (const uint32_t own = b->ownTypeId(); own < byType_.size()) {
        auto& list = byType_[own];
        if (b->typeSlot_ < list.size() && list[b->typeSlot_] == b) list[b->typeSlot_] = nullptr;
    }
}

void World::TellRemoved(SceneObject* o) {
    // Children first, then the object's own behaviours, then the object.
    for (auto& c : o->children_) TellRemoved(c.get());
    for (auto& c : o->components_) EndBehaviour(c.get());
    TellListeners([&](Listener& l) { l.OnObjectRemoved(*o); });
    // tagged_ holds raw pointers, so the entry has to go before RemoveNow frees the object.
    Untag(o);
}

// The whole tree is told while it is still allocated and attached, so callbacks can still reach
// parents and siblings; only then is it detached.
void World::RemoveNow(SceneObject* o) {
    TellRemoved(o);
    auto owned = o->DetachFromParent();
    // `owned` goes out of scope here: the tree is freed and every Ref to it reads as empty.
}

void World::RemoveBehaviourNow(Behaviour* b) {
    if (b->removed_) return;
    EndBehaviour(b);
    auto& list = b->object_->components_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == b) {
            // Erasing the unique_ptr frees the behaviour, so b must not be used after this. The
            // search runs after EndBehaviour because its callbacks may have changed the list.
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
}

void World::ProcessDestroyQueue() {
    // OnDisable/OnDestroy may ask for more destruction; keep going until the queue is empty.
    for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
        // The queue is moved into a batch first, so requests made by callbacks collect in
        // destroyQueue_ for the next round instead of growing the list being walked.
        std::vector<Ref<Object>> batch;
        for (Object* o : destroyQueue_) batch.emplace_back(o);
        destroyQueue_.clear();
        for (auto& r : batch) {
            Object* o = r.get();
            if (!o) continue;  // went with an ancestor destroyed earlier in this batch
            if (auto* so = dynamic_cast<SceneObject*>(o))
                RemoveNow(so);
            else if (auto* b = dynamic_cast<Behaviour*>(o))
                RemoveBehaviourNow(b);
        }
    }
    if (!destroyQueue_.empty()) {
        log::Error("destroying objects kept asking for more destruction; ", destroyQueue_.size(), " left for the next frame");
    }
}

// Closes the gaps left by removed behaviours, keeping creation order. For [A, null, C], C moves to
// position 1, its registryIndex_ becomes 1 and the list shrinks to 2. Positions change here, so it
// must not run inside a loop over behaviours_.
void World::Compact() {
    if (!tombstones_) return;
    size_t w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r) {
        if (!behaviours_[r]) continue;
        behaviours_[r]->registryIndex_ = w;
        // Moves along with its behaviour; otherwise the skip bits would apply to a different one.
        quiet_[w] = quiet_[r];
        behaviours_[w++] = behaviours_[r];
    }
    behaviours_.resize(w);
    quiet_.resize(w);
    for (auto& list : byType_) {
        size_t k = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->typeSlot_ = k;
            list[k++] = list[r];
        }
        list.resize(k);
    }
    tombstones_ = false;
}

// ---------------------------------------------------------------- finding

SceneObject* World::FindIn(const Scene& s, std::string_view name) const {
    std::vector<SceneObject*> stack;
    for (auto it = s.roots_.rbegin(); it != s.roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Skips the subtree as well, since the children are pushed further down: nothing below an
        // inactive or doomed object is found.
        if (!o->activeInHierarchy_ || o->destroyRequested_) continue;
        if (o->name_ == name) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

SceneObject* World::Find(std::string_view name) const {
    if (SceneObject* o = FindIn(*active_, name)) return o;
    return FindIn(*persistent_, name);
}

namespace {
// The tag objects start with. Its holders are not listed in tagged_, so a query for it walks the
// scenes instead.
constexpr std::string_view kUntagged = "Untagged";
}

// Expects tag_ to hold the new tag already. The object goes to the end of the new list, so giving
// it the same tag again moves it last.
void World::Retagged(SceneObject* o, const std::string& oldTag) {
    if (oldTag != kUntagged)
        if (auto it = tagged_.find(oldTag); it != tagged_.end()) {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), o), list.end());
        }
    if (o->tag_ != kUntagged) tagged_[o->tag_].push_back(o);
}

void World::Untag(SceneObject* o) {
    if (o->tag_ == kUntagged) return;
    if (auto it = tagged_.find(o->tag_); it != tagged_.end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), o), list.end());
    }
}

// Null means the tag has no list; a list can also be empty once its last holder has gone. The
// pointer is to the live list, which changes as objects are tagged or removed.
const std::vector<SceneObject*>* World::Tagged(std::string_view tag) const {
    auto it = tagged_.find(tag);
    return it == tagged_.end() ? nullptr : &it->second;
}

void World::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    out.clear();
    const Scene* scenes[] = {active_, persistent_.get()};
    if (tag == kUntagged) {
        for (const Scene* s : scenes) {
            std::vector<SceneObject*> stack;
            for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(it->get());
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                if (!o->activeInHierarchy_ || o->destroyRequested_) continue;
                if (o->tag_ == tag) out.push_back(o);
                for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
            }
        }
        return;
    }
    const std::vector<SceneObject*>* list = Tagged(tag);
    if (!list) return;
    // One pass over the tag's list per scene puts the active scene first: with P persistent and A,
    // B active, a list of P, A, B gives A, B, P.
    for (const Scene* s : scenes)
        for (SceneObject* o : *list)
            if (o->scene_ == s && o->activeInHierarchy_ && !o->destroyRequested_) out.push_back(o);
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    FindAllWithTag(tag, out);
    return out;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    if (tag == kUntagged) {
        auto all = FindAllWithTag(tag);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<SceneObject*>* list = Tagged(tag);
    if (!list) return nullptr;
    const Scene* scenes[] = {active_, persistent_.get()};
    for (const Scene* s : scenes)
        for (SceneObject* o : *list)
            if (o->scene_ == s && o->activeInHierarchy_ && !o->destroyRequested_) return o;
    return nullptr;
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(std::string name) {
    // An empty pendingLoad_ stands for no load requested, so an empty name could not be told apart
    // from none. A second request before the load replaces the first.
    if (name.empty()) {
        log::Error("LoadScene: empty scene name ignored");
        return;
    }
    pendingLoad_ = std::move(name);
}

void World::RegisterSceneBuilder(std::string name, std::function<void(World&)> build) {
    builders_[std::move(name)] = std::move(build);
}

void World::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    if (object->parent_) {
        log::Warn("DontDestroyOnLoad only keeps top-level objects; '", object->name_, "' has a parent");
        return;
    }
    if (object->scene_ == persistent_.get()) return;
    // Ownership passes from the old scene's roots to the persistent scene's. scene_ is updated for
    // the whole tree because tag queries and NewObject read it from each object.
    auto owned = object->DetachFromParent();
    object->SetSceneRecursive(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
}

void World::UnloadScene(Scene* scene) {
    TellListeners([&](Listener& l) { l.OnSceneUnloading(*scene); });
    // Destroy everything in the scene, including objects created while it unloads.
    for (int round = 0; round < 16 && !scene->roots_.empty(); ++round) {
        // Refs, because removing one root may take others with it. Roots created by callbacks are
        // not in this snapshot and are picked up by the next round.
        std::vector<Ref<SceneObject>> roots;
        for (auto& r : scene->roots_) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (r) RemoveNow(r.get());
        ProcessDestroyQueue();
    }
}

World::SceneBuild World::FindBuild(const std::string& name) {
    // Builders registered in code win over the loader when both know the name.
    if (auto it = builders_.find(name); it != builders_.end()) return it->second;
    if (loader_) return loader_(name);
    log::Error("scene '", name, "' is unknown: no builder and no scene loader");
    return nullptr;
}

bool World::LoadSceneNow(const std::string& name) { return BuildScene(name, FindBuild(name)); }

bool World::BuildScene(const std::string& name, const SceneBuild& build) {
    // The loader has said why; the current scene simply stays.
    if (!build) return false;
    UnloadScene(active_);
    // The old scene's entries are cleared out before the build registers new behaviours.
    Compact();
    activeOwned_ = std::make_unique<Scene>();
    activeOwned_->name_ = name;
    // Has to be set before build runs, since NewObject without a parent places objects in active_.
    active_ = activeOwned_.get();
    build(*this);
    TellListeners([&](Listener& l) { l.OnSceneLoaded(*active_); });
    return true;
}

// ---------------------------------------------------------------- frame phases

void World::RunFirstFrames() {
    // A behaviour is due its first frame only once enabled: with none enabled since the last pass,
    // none is due. One enabled during this pass (before its place) gets it next frame, as ever.
    if (!firstFramesDue_) return;
    // Cleared before the loop, so a behaviour enabled during the pass sets it again and the next
    // frame looks once more.
    firstFramesDue_ = false;
    // Objects made during an OnFirstFrame get theirs in the same pass (the loop sees them appended).
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->started_ && b->inEnabledState_) {
            b->started_ = true;
            b->OnFirstFrame();
        }
    }
}

// Calls one step on the started, enabled behaviours. quiet_ is tested first, which spares reading
// the behaviour itself. With 5 behaviours at the start, one made during the pass sits at index 5
// and is not reached.
template <class Step>
void World::RunSteps(uint8_t kind, Step&& step) {
    // Behaviours made during the pass wait for the next one (as ever: their first frame is still
    // due). One whose type turns out to do nothing in this step is passed by from then on, as are
    // the others of its type once known.
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        if (quiet_[i] & kind) continue;
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->inEnabledState_) continue;
        step(*b);
        // Read after the call, so a behaviour gets the step once before it is marked. Behaviours
        // of its type registered later inherit the bit from quietTypes_; those already registered
        // are marked after their own call.
        if (b->deafTo_ & kind) {
            quiet_[i] |= kind;
            const uint32_t own = b->ownTypeId();
            if (own >= quietTypes_.size()) quietTypes_.resize(own + 1, 0);
            quietTypes_[own] |= kind;
        }
    }
}

// In these three the bit has to match the method called, because it is the bit under which a
// behaviour is later skipped.
void World::RunPhysicsSteps() {
    RunSteps(Behaviour::kPhysicsStep, [](Behaviour& b) { b.PhysicsStep(); });
}

void World::RunFrameSteps() {
    RunSteps(Behaviour::kFrameStep, [](Behaviour& b) { b.FrameStep(); });
}

void World::RunLateSteps() {
    RunSteps(Behaviour::kLateStep, [](Behaviour& b) { b.LateStep(); });
}

void World::EndOfFrame() {
    ProcessDestroyQueue();
    if (!pendingLoad_.empty()) {
        // With read-ahead on, a request for B finds nothing prepared and queues the read; once
        // that has run, preparedFor_ is B and the next EndOfFrame builds it. If C is asked for in
        // between, the names differ and C is read first.
        if (read_ahead::Enabled() && preparedFor_ != pendingLoad_) {
            // Read in a step of its own; the load stays asked for until the frame after it.
            if (!readQueued_) {
                readQueued_ = true;
                read_ahead::Queue([this, alive = std::weak_ptr<char>(alive_), name = pendingLoad_] {
                    // Tested before any member is touched, as the world may have been destroyed
                    // while the read was queued.
                    if (alive.expired()) return;
                    readQueued_ = false;
                    preparedBuild_ = FindBuild(name);
                    preparedFor_ = name;
                });
            }
        } else {
            // The request is taken out before building, so a LoadScene called during the build
            // survives for the next frame, and a load that fails is not retried each frame.
            std::string name = std::move(pendingLoad_);
            pendingLoad_.clear();
            SceneBuild build = preparedFor_ == name ? std::move(preparedBuild_) : FindBuild(name);
            // Reset so that a later request for the same scene reads it again.
            preparedFor_.clear();
            preparedBuild_ = nullptr;
            BuildScene(name, build);
        }
    }
    Compact();
}

// Listeners are not owned: one has to be removed before it is destroyed, because TellListeners
// calls through the stored pointer.
void World::AddListener(Listener* l) { listeners_.push_back(l); }

void World::RemoveListener(Listener* l) { listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end()); }

// ---------------------------------------------------------------- shorthands

SceneObject* NewObject(std::string name, SceneObject* parent) { return World::Current().NewObject(std::move(name), parent); }
// Like the other shorthands, needs a World to exist, which Current asserts.
void Destroy(Object* object) { World::Current().Destroy(object); }
SceneObject* FindObject(std::string_view name) { return World::Current().Find(name); }
SceneObject* FindWithTag(std::string_view tag) { return World::Current().FindWithTag(tag); }

}  // namespace platform
