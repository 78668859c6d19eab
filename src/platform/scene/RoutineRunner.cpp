#include "platform/scene/RoutineRunner.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

// ---------------------------------------------------------------- routine frames

namespace {

// Frames by size class of 64 bytes, up to 4 KB; larger ones go straight to the heap. Each class keeps
// at most kKeep freed frames, so the store never holds more than about 2 MB.
constexpr std::size_t kGrain = 64, kClasses = 64, kKeep = 128;

struct FrameStore {
    struct Free {
        Free* next;
    };
    std::mutex lock;  // routines belong to the game's thread, but a test may run worlds on others
    Free* heads[kClasses] = {};
    std::size_t counts[kClasses] = {};
};
FrameStore g_frames;  // kept to the end of the process: frames of static worlds are freed after main

std::size_t ClassOf(std::size_t n) { return (n + kGrain - 1) / kGrain - 1; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t n) {
    std::size_t c = ClassOf(n);
    if (c >= kClasses) return ::operator new(n);
    FrameStore& st = g_frames;
    std::lock_guard<std::mutex> hold(st.lock);
    if (FrameStore::Free* f = st.heads[c]) {
        st.heads[c] = f->next;
        --st.counts[c];
        return f;
    }
    return ::operator new((c + 1) * kGrain);
}

void Routine::promise_type::operator delete(void* p, std::size_t n) noexcept {
    if (!p) return;
    std::size_t c = ClassOf(n);
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    FrameStore& st = g_frames;
    std::unique_lock<std::mutex> hold(st.lock);
    if (st.counts[c] >= kKeep) {
        hold.unlock();
        ::operator delete(p);
        return;
    }
    st.heads[c] = new (p) FrameStore::Free{st.heads[c]};
    ++st.counts[c];
}

namespace {
RoutineRunner* g_runner = nullptr;
// Waits for seconds resume when the frame time is within this of the wake time, so that a wait of
// 0.3 s at 50 frames a second takes 15 frames despite rounding in the accumulated time.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// ---------------------------------------------------------------- handles and awaitables

bool RoutineHandle::running() const { return id != 0 && RoutineRunner::HasCurrent() && RoutineRunner::Current().IsRunning(*this); }

bool Routine::await_suspend(Handle parent) {
    RoutineState* ps = parent.promise().state;
    RoutineRunner& r = RoutineRunner::Current();
    RoutineHandle child = r.StartChild(ps, std::move(*this));
    if (!child || !r.IsRunning(child)) return false;  // ended at once: carry on without waiting
    return r.WaitFor(ps, child.id);
}

void WaitNextFrame::await_suspend(Routine::Handle h) const {
    RoutineRunner::Current().Suspend(h.promise().state, RoutineState::Wait::NextFrame);
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineRunner::Current().Suspend(h.promise().state, RoutineState::Wait::EndOfFrame);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutineRunner::Current().Suspend(h.promise().state, RoutineState::Wait::Seconds, seconds, clock);
}

bool WaitRoutine::await_suspend(Routine::Handle h) const {
    return RoutineRunner::Current().WaitFor(h.promise().state, handle.id);
}

// ---------------------------------------------------------------- runner

RoutineRunner::RoutineRunner(World& world) : world_(world) {
    previous_ = g_runner;
    g_runner = this;
    world_.AddListener(this);
}

RoutineRunner::~RoutineRunner() {
    world_.RemoveListener(this);
    for (auto& s : states_)
        if (s->h) s->h.destroy();
    if (g_runner == this) g_runner = previous_;
}

RoutineRunner& RoutineRunner::Current() {
    assert(g_runner && "no RoutineRunner exists");
    return *g_runner;
}

bool RoutineRunner::HasCurrent() { return g_runner != nullptr; }

RoutineHandle RoutineRunner::Start(Behaviour* owner, Routine r) {
    if (!r.valid()) return {};
    if (!owner || !owner->objectPtr() || !owner->object().activeInHierarchy() || owner->destroyRequested()) {
        log::Warn("a routine cannot start on '", owner && owner->objectPtr() ? owner->object().name() : std::string("?"),
                  "': its object is inactive or gone");
        return {};
    }
    std::unique_ptr<RoutineState> st;
    if (!spareStates_.empty()) {
        st = std::move(spareStates_.back());
        spareStates_.pop_back();
        std::vector<uint64_t> waiters = std::move(st->waiters);  // keeps its storage
        waiters.clear();
        *st = RoutineState{};
        st->waiters = std::move(waiters);
    } else {
        st = std::make_unique<RoutineState>();
    }
    RoutineState* s = st.get();
    s->id = nextId_++;
    s->owner = owner;
    s->ownerRaw = owner;
    s->h = r.release();
    s->h.promise().state = s;
    states_.push_back(std::move(st));
    if (!spareIds_.empty()) {
        auto node = std::move(spareIds_.back());
        spareIds_.pop_back();
        node.key() = s->id;
        node.mapped() = s;
        byId_.insert(std::move(node));
    } else {
        byId_[s->id] = s;
    }
    RoutineHandle handle{s->id};
    Resume(s);
    return handle;
}

RoutineHandle RoutineRunner::StartChild(RoutineState* parent, Routine r) {
    Behaviour* owner = parent ? parent->owner.get() : nullptr;
    if (!owner) return {};
    return Start(owner, std::move(r));
}

void RoutineRunner::Resume(RoutineState* s) {
    s->wait = RoutineState::Wait::None;
    s->running = true;
    stack_.push_back(s);
    s->h.resume();
    stack_.pop_back();
    s->running = false;
    if (s->h.done())
        Finish(s);
    else if (s->cancelled)
        Kill(s);
}

void RoutineRunner::Suspend(RoutineState* s, RoutineState::Wait wait, double seconds, Clock clock) {
    s->wait = wait;
    s->suspendFrame = Time::frameCount();
    s->clock = clock;
    s->wakeTime = Time::Now(clock) + seconds;
}

bool RoutineRunner::WaitFor(RoutineState* s, uint64_t child) {
    auto it = byId_.find(child);
    if (it == byId_.end() || it->second->finished || it->second->cancelled) return false;
    s->wait = RoutineState::Wait::Routine;
    s->waitingFor = child;
    it->second->waiters.push_back(s->id);
    return true;
}

void RoutineRunner::Finish(RoutineState* s) {
    std::vector<uint64_t> waiters = std::move(s->waiters);
    Kill(s);
    for (uint64_t w : waiters) {
        auto it = byId_.find(w);
        if (it == byId_.end()) continue;
        RoutineState* p = it->second;
        if (p->cancelled || p->finished || p->wait != RoutineState::Wait::Routine || p->waitingFor != s->id) continue;
        if (!p->owner) continue;
        Resume(p);
    }
}

void RoutineRunner::Kill(RoutineState* s) {
    if (s->finished) return;
    if (s->running) {  // stopped from inside itself: goes when it next waits or returns
        s->cancelled = true;
        return;
    }
    s->finished = true;
    s->cancelled = true;
    if (s->h) s->h.destroy();
    s->h = {};
    if (auto node = byId_.extract(s->id)) spareIds_.push_back(std::move(node));
    dirty_ = true;
}

void RoutineRunner::Stop(RoutineHandle h) {
    auto it = byId_.find(h.id);
    if (it == byId_.end()) return;
    RoutineState* s = it->second;
    std::vector<uint64_t> waiters = s->waiters;
    Kill(s);
    // A routine waiting for the stopped one carries on, as if it had ended.
    for (uint64_t w : waiters) {
        auto pit = byId_.find(w);
        if (pit == byId_.end()) continue;
        RoutineState* p = pit->second;
        if (!p->cancelled && !p->finished && p->wait == RoutineState::Wait::Routine && p->waitingFor == h.id && p->owner)
            Resume(p);
    }
}

void RoutineRunner::StopAll(Behaviour* owner) {
    // Killing never resumes a waiting routine, so no routine of this owner runs again here.
    // By index: the states stay where they are while they are killed (the list is compacted later).
    for (size_t i = 0; i < states_.size(); ++i)
        if (!states_[i]->finished && states_[i]->ownerRaw == owner) Kill(states_[i].get());
}

bool RoutineRunner::IsRunning(RoutineHandle h) const {
    auto it = byId_.find(h.id);
    return it != byId_.end() && !it->second->finished && !it->second->cancelled;
}

size_t RoutineRunner::Count(const Behaviour* owner) const {
    size_t n = 0;
    for (auto& s : states_)
        if (!s->finished && !s->cancelled && (!owner || s->ownerRaw == owner)) ++n;
    return n;
}

namespace {

template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

}  // namespace

void RoutineRunner::ResumeFrame() {
    int64_t frame = Time::frameCount();
    std::vector<uint64_t>& due = due_;
    due.clear();
    for (auto& s : states_) {
        if (s->finished || s->cancelled || s->suspendFrame >= frame) continue;
        if (s->wait == RoutineState::Wait::NextFrame ||
            (s->wait == RoutineState::Wait::Seconds && Time::Now(s->clock) + kTimeSlack >= s->wakeTime))
            due.push_back(s->id);
    }
    for (uint64_t id : due) {
        auto it = byId_.find(id);
        if (it == byId_.end()) continue;
        RoutineState* s = it->second;
        if (s->finished || s->cancelled || !s->owner) continue;
        if (s->wait != RoutineState::Wait::NextFrame && s->wait != RoutineState::Wait::Seconds) continue;
        Resume(s);
    }

    // Delayed calls, earliest first; calls made by a firing call wait for a later frame.
    std::vector<size_t>& fire = fire_;
    fire.clear();
    for (size_t i = 0; i < delayed_.size(); ++i)
        if (!delayed_[i].cancelled && Time::Now(delayed_[i].clock) + kTimeSlack >= delayed_[i].due) fire.push_back(i);
    // A stable insertion sort: no buffer to allocate, and the few calls due in a frame are in
    // nearly the right order already.
    InsertionSort(fire, [&](size_t a, size_t b) {
        if (delayed_[a].clock == delayed_[b].clock && delayed_[a].due != delayed_[b].due)
            return delayed_[a].due < delayed_[b].due;
        return delayed_[a].seq < delayed_[b].seq;
    });
    std::vector<uint64_t>& seqs = seqs_;
    seqs.clear();
    for (size_t i : fire) seqs.push_back(delayed_[i].seq);
    for (uint64_t seq : seqs) {
        auto it = std::find_if(delayed_.begin(), delayed_.end(), [&](const Delayed& d) { return d.seq == seq; });
        if (it == delayed_.end() || it->cancelled) continue;
        it->cancelled = true;
        if (!it->owner) continue;
        auto fn = std::move(it->fn);
        fn();
    }
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return d.cancelled || !d.owner; }),
                   delayed_.end());
    Compact();
}

void RoutineRunner::ResumeEndOfFrame() {
    std::vector<uint64_t>& due = due_;
    due.clear();
    for (auto& s : states_)
        if (!s->finished && !s->cancelled && s->wait == RoutineState::Wait::EndOfFrame) due.push_back(s->id);
    for (uint64_t id : due) {
        auto it = byId_.find(id);
        if (it == byId_.end()) continue;
        RoutineState* s = it->second;
        if (s->finished || s->cancelled || !s->owner || s->wait != RoutineState::Wait::EndOfFrame) continue;
        Resume(s);
    }
    Compact();
}

void RoutineRunner::Compact() {
    if (!dirty_ || !stack_.empty()) return;
    // The running ones keep their order; the finished ones are kept for later routines.
    size_t kept = 0;
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i]->finished) {
            states_[i]->owner = {};  // let go of the owner at once
            spareStates_.push_back(std::move(states_[i]));
        } else {
            if (kept != i) states_[kept] = std::move(states_[i]);
            ++kept;
        }
    }
    states_.resize(kept);
    dirty_ = false;
}

void RoutineRunner::Invoke(Behaviour* owner, std::string name, std::function<void()> fn, float seconds, Clock clock) {
    if (!owner) return;
    Delayed d;
    d.owner = owner;
    d.ownerRaw = owner;
    d.name = std::move(name);
    d.fn = std::move(fn);
    d.clock = clock;
    d.due = Time::Now(clock) + seconds;
    d.seq = nextSeq_++;
    delayed_.push_back(std::move(d));
}

void RoutineRunner::CancelInvoke(Behaviour* owner, const std::string* name) {
    for (auto& d : delayed_)
        if (d.ownerRaw == owner && (!name || d.name == *name)) d.cancelled = true;
}

bool RoutineRunner::IsInvoking(const Behaviour* owner, const std::string& name) const {
    for (auto& d : delayed_)
        if (!d.cancelled && d.ownerRaw == owner && d.name == name) return true;
    return false;
}

}  // namespace platform
