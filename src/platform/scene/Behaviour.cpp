/*
 * Forwards a behaviour's routine and delayed-call requests to the current RoutineRunner with
 * itself as owner, and tells the current World when its enabled flag changes.
 */
#include "platform/scene/Behaviour.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/RoutineRunner.h"
#include "platform/scene/World.h"

namespace platform {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool on) {
    // Setting the value it already has stops here, so the world is not asked to update the state
    // again.
    if (enabled_ == on) return;
    enabled_ = on;
    if (World::HasCurrent()) World::Current().UpdateBehaviourState(this);
}

// Needs a current runner, as does Invoke; the stopping and cancelling calls do nothing without
// one.
RoutineHandle Behaviour::StartRoutine(Routine routine) { return RoutineRunner::Current().Start(this, std::move(routine)); }

// Only the handle is passed on, not this behaviour as owner.
void Behaviour::StopRoutine(RoutineHandle handle) {
    if (RoutineRunner::HasCurrent()) RoutineRunner::Current().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (RoutineRunner::HasCurrent()) RoutineRunner::Current().StopAll(this);
}

void Behaviour::Invoke(std::string name, std::function<void()> fn, float seconds, Clock clock) {
    RoutineRunner::Current().Invoke(this, std::move(name), std::move(fn), seconds, clock);
}

void Behaviour::CancelInvoke(const std::string& name) {
    if (RoutineRunner::HasCurrent()) RoutineRunner::Current().CancelInvoke(this, &name);
}

void Behaviour::CancelInvoke() {
    if (RoutineRunner::HasCurrent()) RoutineRunner::Current().CancelInvoke(this, nullptr);
}

bool Behaviour::IsInvoking(const std::string& name) const {
    return RoutineRunner::HasCurrent() && RoutineRunner::Current().IsInvoking(this, name);
}

const std::string& Behaviour::typeName() const {
    // The first call looks the name up by dynamic type and keeps its address, which holds because
    // map entries do not move. An unregistered type keeps the address of the static empty string,
    // so it is not looked up again either.
    if (!typeName_) typeName_ = &ComponentRegistry::NameOf(*this);
    return *typeName_;
}

}  // namespace platform
