// Runs every timed routine and delayed call of the world, in the order they were started.
// Step 4 of the frame resumes routines waiting for the next frame or for seconds and fires due
// delayed calls; step 8 resumes routines waiting for the end of the frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/World.h"

namespace platform {

struct RoutineState {
    enum class Wait { None, NextFrame, EndOfFrame, Seconds, Routine };
    uint64_t id = 0;
    Ref<Behaviour> owner;
    Behaviour* ownerRaw = nullptr;
    Routine::Handle h;
    Wait wait = Wait::None;
    int64_t suspendFrame = 0;
    double wakeTime = 0;
    Clock clock = Clock::Game;  // what wakeTime is measured in
    uint64_t waitingFor = 0;
    bool running = false;
    bool cancelled = false;
    bool finished = false;
    std::vector<uint64_t> waiters;
};

class RoutineRunner : public World::Listener {
public:
    explicit RoutineRunner(World& world);
    ~RoutineRunner() override;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    static RoutineRunner& Current();
    static bool HasCurrent();

    // Starts `r` on `owner` and runs it up to its first wait. An owner whose object is inactive
    // cannot start routines (logged; the handle is empty).
    RoutineHandle Start(Behaviour* owner, Routine r);
    void Stop(RoutineHandle h);
    void StopAll(Behaviour* owner);
    bool IsRunning(RoutineHandle h) const;
    // Number of routines running on `owner` (all owners when nullptr).
    size_t Count(const Behaviour* owner = nullptr) const;

    void Invoke(Behaviour* owner, std::string name, std::function<void()> fn, float seconds, Clock clock = Clock::Game);
    void CancelInvoke(Behaviour* owner, const std::string* name);
    bool IsInvoking(const Behaviour* owner, const std::string& name) const;

    // Step 4 and step 8 of the frame.
    void ResumeFrame();
    void ResumeEndOfFrame();

    // Used by the awaitables.
    RoutineState* Running() const { return stack_.empty() ? nullptr : stack_.back(); }
    void Suspend(RoutineState* s, RoutineState::Wait wait, double seconds = 0, Clock clock = Clock::Game);
    bool WaitFor(RoutineState* s, uint64_t child);
    RoutineHandle StartChild(RoutineState* parent, Routine r);

    void OnBehaviourDeactivated(Behaviour& b) override { StopAll(&b); }
    void OnBehaviourRemoved(Behaviour& b) override {
        StopAll(&b);
        CancelInvoke(&b, nullptr);
    }

private:
    struct Delayed {
        Ref<Behaviour> owner;
        Behaviour* ownerRaw = nullptr;
        std::string name;
        std::function<void()> fn;
        double due = 0;
        Clock clock = Clock::Game;
        uint64_t seq = 0;
        bool cancelled = false;
    };

    void Resume(RoutineState* s);
    void Finish(RoutineState* s);
    void Kill(RoutineState* s);
    void Compact();

    World& world_;
    RoutineRunner* previous_ = nullptr;
    uint64_t nextId_ = 1;
    uint64_t nextSeq_ = 1;
    std::vector<std::unique_ptr<RoutineState>> states_;
    std::unordered_map<uint64_t, RoutineState*> byId_;
    // Finished routines' states and map entries, kept for the next routines to start.
    std::vector<std::unique_ptr<RoutineState>> spareStates_;
    std::vector<std::unordered_map<uint64_t, RoutineState*>::node_type> spareIds_;
    std::vector<RoutineState*> stack_;
    std::vector<Delayed> delayed_;
    bool dirty_ = false;
    // The routines and calls due in a pass (kept for their storage; passes do not nest).
    std::vector<uint64_t> due_, seqs_;
    std::vector<size_t> fire_;
};

}  // namespace platform
