// Timed routines: C++20 coroutines owned by a behaviour.
//
//   Routine Toast::ShowToast(std::string text, float duration) {   // parameters by value!
//       co_await Fade(true, 0.2f);          // runs another routine to its end
//       co_await Seconds(duration);         // resumes in the first frame >= duration later
//       co_await RealSeconds(duration);     // the same in real time (runs on while the game is held)
//       co_await NextFrame();               // resumes in the next frame (step 4)
//       co_await EndOfFrame();              // resumes at the end of this frame (step 8)
//   }
//   RoutineHandle h = StartRoutine(ShowToast("hi", 1));   // runs at once up to its first wait
//
// A routine ends when it returns, when it is stopped, or when its owner's object is deactivated or
// destroyed. Routines capture `this` of their owner; the runner guarantees they never outlive it.
// Take parameters by value: references would dangle once the routine first waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/Time.h"
#include "platform/routine/Coro.h"

namespace platform {

class Behaviour;
struct RoutineState;

// Names a started routine. Empty when the routine could not start.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    // True while the routine has neither ended nor been stopped.
    bool running() const;
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames come from a store of freed ones of the same size class, so that starting a
        // routine after the first few of its kind allocates nothing.
        static void* operator new(std::size_t n);
        static void operator delete(void* p, std::size_t n) noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a Routine inside another starts it with the same owner and waits for its end.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    Clock clock = Clock::Game;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitRoutine {
    RoutineHandle handle;
    bool await_ready() const noexcept { return !handle.running(); }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitNextFrame NextFrame() { return {}; }
inline WaitEndOfFrame EndOfFrame() { return {}; }
inline WaitSeconds Seconds(float s) { return {s}; }
// Seconds of real time: the wait runs on while the game is held (time scale 0).
inline WaitSeconds RealSeconds(float s) { return {s, Clock::Real}; }
inline WaitRoutine operator co_await(RoutineHandle h) { return {h}; }

}  // namespace platform
