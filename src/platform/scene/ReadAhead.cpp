#include "platform/scene/ReadAhead.h"

#include <deque>

#include "platform/scene/Resources.h"

namespace platform::read_ahead {
namespace {

struct Queue_ {
    bool on = false;
    std::deque<std::function<void()>> jobs;
    std::function<void()> wake;
};

Queue_& Q() {
    static Queue_ q;
    return q;
}

}  // namespace

void SetEnabled(bool on) {
    Q().on = on;
    if (!on) Q().jobs.clear();
}

bool Enabled() { return Q().on; }

void SetWake(std::function<void()> wake) { Q().wake = std::move(wake); }

void Queue(std::function<void()> job) {
    auto& q = Q();
    if (!q.on || !job) return;
    q.jobs.push_back(std::move(job));
    if (q.jobs.size() == 1 && q.wake) q.wake();
}

void QueueResource(std::string kind, std::string_view path) {
    // A read that fails is logged as any load's; the load that needs it tries again.
    Queue([kind = std::move(kind), path = std::string(path)] { Resources::LoadKind(kind, path); });
}

bool RunOne() {
    auto& q = Q();
    if (q.jobs.empty()) return false;
    // Taken off first: a job may queue more.
    std::function<void()> job = std::move(q.jobs.front());
    q.jobs.pop_front();
    job();
    return true;
}

size_t Pending() { return Q().jobs.size(); }

}  // namespace platform::read_ahead
