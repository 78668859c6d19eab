// A behaviour: a component attached to a scene object, with an enabled flag and the lifecycle
// moments the frame loop calls (see World for the order within a frame).
//
//   OnCreate      once, when its object is first active in the hierarchy (enabled or not)
//   OnEnable      each time it becomes enabled on an active object
//   OnDisable     each time that ends (also before it is destroyed)
//   OnFirstFrame  once, at the start of the first frame in which it is active and enabled
//   PhysicsStep   every fixed physics interval (0.02 s)
//   FrameStep     every frame
//   LateStep      every frame after all frame steps, tweens and animation
//   OnDestroy     when it is removed
//   OnTrigger*    reported by the physics on every behaviour of a collider's own object, enabled or
//                 not, while that object is active
//
// Steps run only after OnFirstFrame, and only while the behaviour is active and enabled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Time.h"
#include "platform/scene/Object.h"
#include "platform/scene/TypeIds.h"

namespace platform {

class SceneObject;
class Collider;
class Routine;
struct RoutineHandle;

template <class T>
struct ComponentRegistrar;

class Behaviour : public Object {
public:
    ~Behaviour() override;

    SceneObject& object() const { return *object_; }
    SceneObject* objectPtr() const { return object_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy (and its lifecycle has begun).
    bool isActiveAndEnabled() const { return inEnabledState_; }
    bool hasStarted() const { return started_; }

    // Timed routines owned by this behaviour. They end when the object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls `fn` once after `seconds`; dropped if this behaviour is removed first. `name` identifies
    // the call for CancelInvoke and the log.
    // With Clock::Real the call counts real seconds and comes while the game is held.
    void Invoke(std::string name, std::function<void()> fn, float seconds, Clock clock = Clock::Game);
    template <class T>
    void Invoke(const char* name, void (T::*method)(), float seconds, Clock clock = Clock::Game) {
        T* self = static_cast<T*>(this);
        Invoke(name, [self, method] { (self->*method)(); }, seconds, clock);
    }
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Lifecycle moments (called by the frame loop).
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    // The steps. These do nothing and note that this behaviour's type takes no such step, so that
    // the world passes its kind by from then on: an override never calls them.
    virtual void PhysicsStep() { deafTo_ |= kPhysicsStep; }
    virtual void FrameStep() { deafTo_ |= kFrameStep; }
    virtual void LateStep() { deafTo_ |= kLateStep; }
    virtual void OnDestroy() {}
    // Trigger contacts. These do nothing and note that this behaviour takes no such call, so that
    // the physics passes it by from then on: an override never calls them.
    virtual void OnTriggerEnter(Collider& /*other*/) { deafTo_ |= kTriggerEnter; }
    virtual void OnTriggerStay(Collider& /*other*/) { deafTo_ |= kTriggerStay; }
    virtual void OnTriggerExit(Collider& /*other*/) { deafTo_ |= kTriggerExit; }
    static constexpr uint8_t kTriggerEnter = 1, kTriggerStay = 2, kTriggerExit = 4;
    static constexpr uint8_t kPhysicsStep = 8, kFrameStep = 16, kLateStep = 32;
    // False once it is known to do nothing on trigger contacts of `kind` (one of the above).
    bool TakesTrigger(uint8_t kind) const { return (deafTo_ & kind) == 0; }
    // The calls (kTrigger* and k*Step bits) it is known to do nothing on.
    uint8_t deafTo() const { return deafTo_; }

    // The registered component type name ("" for types that are not registered).
    const std::string& typeName() const;
    // The TypeId of its own (most derived) type.
    uint32_t ownTypeId() const { return ownType_ ? ownType_ : type_ids::LearnOwnType(*this); }

private:
    friend class SceneObject;
    friend class World;
    template <class T>
    friend struct ComponentRegistrar;
    friend uint32_t type_ids::LearnOwnType(const Behaviour&);

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool inEnabledState_ = false;
    bool started_ = false;
    bool removed_ = false;
    uint8_t deafTo_ = 0;  // calls its own type does nothing on (kTrigger* and k*Step bits)
    size_t registryIndex_ = SIZE_MAX;
    size_t typeSlot_ = SIZE_MAX;  // its place in the world's list of its own type
    mutable const std::string* typeName_ = nullptr;
    mutable uint32_t ownType_ = 0;  // TypeId of its own type, 0 until known
};

template <class T>
bool IsA(const Behaviour& b) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Behaviour>) {
        return true;
    } else {
        const uint32_t own = b.ownTypeId(), asked = TypeId<std::remove_cv_t<T>>();
        const auto& answers = type_ids::answers;
        if (own < answers.size() && asked < answers[own].size() && answers[own][asked]) return answers[own][asked] == 2;
        return type_ids::Remember(own, asked, dynamic_cast<const T*>(&b) != nullptr);
    }
}

// The behaviour as a T, or nullptr.
template <class T>
T* As(Behaviour* b) {
    return b && IsA<T>(*b) ? static_cast<T*>(b) : nullptr;
}

}  // namespace platform
