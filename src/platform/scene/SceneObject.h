// A node of the scene: name, tag, layer, active flag, parent and ordered children, a transform
// (local position, rotation and scale; world values derived) and its behaviours.
//
// Objects are created through World (NewObject, templates) and owned by their parent or scene.
// Destroying is deferred to the end of the frame; hold objects by Ref<SceneObject>.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Object.h"

namespace platform {

class Scene;
class World;

class SceneObject : public Object {
public:
    ~SceneObject() override;

    // --- identity ---
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Physics layer index, 0..31.
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs OnCreate (first time) and OnEnable of the enabled behaviours below; deactivating
    // runs OnDisable, stops their steps and ends their routines.
    void SetActive(bool active);

    // --- hierarchy ---
    SceneObject* parent() const { return parent_; }
    Scene* scene() const { return scene_; }
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    std::vector<SceneObject*> children() const;
    int siblingIndex() const;
    // Moves this object to the last place among its siblings (drawn last, on top).
    void SetAsLastSibling();
    void SetSiblingIndex(int index);
    // Re-parents (nullptr: to the top level of the object's scene). With worldPositionStays the world
    // placement is kept and the local one recomputed; otherwise the local placement is kept.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    bool IsChildOf(const SceneObject* ancestor) const;
    // A child by name, or by a path of names separated by '/' ("Model/Arm"), inactive ones included.
    SceneObject* FindChild(std::string_view path) const;
    // The path of names from `root` (exclusive) down to this object, "" for root itself.
    std::string PathFrom(const SceneObject* root) const;

    // --- transform, local ---
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    // --- transform, world ---
    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 degrees);
    // Product of the local scales up the hierarchy.
    Vec3 lossyScale() const;
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const;
    Vec3 InverseTransformDirection(Vec3 world) const;
    // Turns the object so that its +z points at `target` (world), +y leaning towards `up`.
    void LookAt(Vec3 target, Vec3 up = {0, 1, 0});
    // Increases whenever the world transform of this object may have changed (own or an ancestor's).
    uint32_t transformVersion() const { return transformVersion_; }
    // Grows whenever any object's transform, parent, layer or scene changes (services that mirror the
    // scene use it to skip a pass when nothing moved).
    static uint64_t changeEpoch() { return s_changeEpoch; }

    // --- behaviours ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = b.get();
        raw->ownType_ = TypeId<T>();
        Attach(std::move(b));
        return raw;
    }
    // Attaches an already made behaviour (used by the component registry).
    Behaviour* Attach(std::unique_ptr<Behaviour> b);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (IsA<T>(*c) && !c->destroyRequested()) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (T* t : Each<T>()) out.push_back(t);
        return out;
    }
    // The behaviours that are a T, in order, without a list being made: for (Collider* c :
    // o.Each<Collider>()). Adding or removing behaviours of the object while walking is not allowed.
    template <class T>
    class ComponentsOf {
    public:
        using List = std::vector<std::unique_ptr<Behaviour>>;
        class iterator {
        public:
            iterator(List::const_iterator at, List::const_iterator end) : at_(at), end_(end) { Skip(); }
            T* operator*() const { return static_cast<T*>(at_->get()); }
            iterator& operator++() {
                ++at_;
                Skip();
                return *this;
            }
            bool operator!=(const iterator& o) const { return at_ != o.at_; }

        private:
            void Skip() {
                while (at_ != end_ && (!IsA<T>(**at_) || (*at_)->destroyRequested())) ++at_;
            }
            List::const_iterator at_, end_;
        };
        explicit ComponentsOf(const List& list) : list_(list) {}
        iterator begin() const { return {list_.begin(), list_.end()}; }
        iterator end() const { return {list_.end(), list_.end()}; }

    private:
        const List& list_;
    };
    template <class T>
    ComponentsOf<T> Each() const {
        return ComponentsOf<T>(components_);
    }
    // On this object or the nearest parent that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // On this object or its descendants, depth first; inactive objects are skipped unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& c : children_)
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }

private:
    friend class World;
    friend class Scene;
    friend class Behaviour;

    SceneObject() = default;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : Each<T>()) out.push_back(t);
        for (auto& c : children_) c->CollectInChildren<T>(out, includeInactive);
    }

    void MarkTransformDirty();
    void MarkSubtreeDirty();
    void RefreshActiveInHierarchy();
    std::unique_ptr<SceneObject> DetachFromParent();
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    // False while a template is being built: lifecycle moments wait until the whole tree exists.
    bool awake_ = false;

    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Behaviour>> components_;

    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable bool worldDirty_ = true;
    uint32_t transformVersion_ = 1;
    static inline uint64_t s_changeEpoch = 0;
};

}  // namespace platform
