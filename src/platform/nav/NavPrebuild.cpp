/*
 * Runs navigation mesh builds one at a time on a worker thread that is created on first use and
 * sleeps between builds. Start copies the input under the mutex and raises asked_; Work wakes,
 * builds with the mutex released, lowers asked_ and notifies whoever waits. While asked_ is true
 * the stored geometry and settings do not change, so the worker and WaitFor can read them at the
 * same time.
 */
#include "platform/nav/NavPrebuild.h"

#include <cstring>
#include <system_error>

// The browser's build has no threads: nothing is built ahead there.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define AXE_NAV_PREBUILD 0
#else
#define AXE_NAV_PREBUILD 1
#endif

namespace platform {
namespace {

bool Same(const NavGeometry& a, const NavGeometry& b) {
    if (a.vertices.size() != b.vertices.size() || a.triangles.size() != b.triangles.size() ||
        a.obstacles.size() != b.obstacles.size())
        return false;
    // The sizes matched above, so memcmp stays within both lists. It compares bytes in order: the
    // same triangles listed differently, or 0.0 against -0.0, count as different.
    if (std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vec3)) != 0) return false;
    if (std::memcmp(a.triangles.data(), b.triangles.data(), a.triangles.size() * sizeof(int)) != 0) return false;
    for (size_t i = 0; i < a.obstacles.size(); ++i) {
        const NavVolume &p = a.obstacles[i], &q = b.obstacles[i];
        if (p.yMin != q.yMin || p.yMax != q.yMax || p.outline.size() != q.outline.size() ||
            std::memcmp(p.outline.data(), q.outline.data(), p.outline.size() * sizeof(Vec2)) != 0)
            return false;
    }
    return true;
}

bool Same(const NavBuildSettings& a, const NavBuildSettings& b) {
    return a.cellSize == b.cellSize && a.cellHeight == b.cellHeight && a.agentHeight == b.agentHeight &&
           a.agentRadius == b.agentRadius && a.edgeMargin == b.edgeMargin && a.agentMaxClimb == b.agentMaxClimb &&
           a.agentMaxSlope == b.agentMaxSlope && a.maxCells == b.maxCells;
}

}  // namespace

NavPrebuild::NavPrebuild() = default;

NavPrebuild::~NavPrebuild() {
    {
        // Set under the mutex so that Work cannot test quit_, miss the change and sleep through
        // the notify, which would leave join waiting forever.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void NavPrebuild::Start(const NavGeometry& g, const NavBuildSettings& s) {
#if AXE_NAV_PREBUILD
    {
        std::lock_guard lock(mutex_);
        if (asked_) return;
        geometry_.vertices.assign(g.vertices.begin(), g.vertices.end());
        geometry_.triangles.assign(g.triangles.begin(), g.triangles.end());
        geometry_.obstacles.resize(g.obstacles.size());
        for (size_t i = 0; i < g.obstacles.size(); ++i) {
            NavVolume& v = geometry_.obstacles[i];
            v.outline.assign(g.obstacles[i].outline.begin(), g.obstacles[i].outline.end());
            v.yMin = g.obstacles[i].yMin;
            v.yMax = g.obstacles[i].yMax;
        }
        settings_ = s;
        asked_ = true;
        if (!mesh_) mesh_ = std::make_unique<NavMesh>();
    }
    // asked_ is already true here, so a new thread finds its work at the first check even if the
    // notify comes before it waits.
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Work(); });
        } catch (const std::system_error&) {  // no thread to be had: nothing is built ahead
            std::lock_guard lock(mutex_);
            // With no worker to lower it, asked_ would stay true and Wait would never return.
            asked_ = false;
            return;
        }
    }
    changed_.notify_all();
#else
    (void)g;
    (void)s;
#endif
}

void NavPrebuild::WaitFor(const NavGeometry& g, const NavBuildSettings& s) {
    std::unique_lock lock(mutex_);
    // The lists are only read while the build is under way, here as on the other thread.
    if (!asked_ || !Same(settings_, s) || !Same(geometry_, g)) return;
    changed_.wait(lock, [this] { return !asked_; });
}

void NavPrebuild::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !asked_; });
}

void NavPrebuild::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return asked_ || quit_; });
        // Tested before building, so a request not yet begun is dropped on shutdown.
        if (quit_) return;
        // The lists are this thread's until the build is done: Start waits for it before it writes.
        lock.unlock();
        // The result is not checked: asked_ falls after a failed build too, and waiters wake.
        mesh_->Build(geometry_, settings_);
        lock.lock();
        asked_ = false;
        changed_.notify_all();
    }
}

}  // namespace platform
