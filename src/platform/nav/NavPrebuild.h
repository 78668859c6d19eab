// A navigation mesh built on another thread ahead of the moment it is wanted. Every build keeps
// what it made by the exact geometry and settings it came from, so the build asked for later on the
// same geometry finds its mesh made and copies it: the very mesh it would have built. Meant for the
// frames between a change (a tree falls, a level loads) and the first path asked for on it; a
// geometry that changes again meanwhile only wastes the other thread's work. Where there are no
// threads (the browser) nothing is built ahead.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/nav/NavMesh.h"

namespace platform {

class NavPrebuild {
public:
    NavPrebuild();
    ~NavPrebuild();  // waits for the build under way
    NavPrebuild(const NavPrebuild&) = delete;
    NavPrebuild& operator=(const NavPrebuild&) = delete;

    // Builds `g` with `s` on the other thread (a copy of both is taken). While a build is under
    // way nothing more is started: the ground has changed again meanwhile, and the build it is
    // wanted for will be made where it is asked for.
    void Start(const NavGeometry& g, const NavBuildSettings& s);
    // Returns when the build under way, if it is one of `g` with `s`, is done; at once otherwise.
    void WaitFor(const NavGeometry& g, const NavBuildSettings& s);
    // Returns when no build is under way.
    void Wait();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;  // a build asked for and not done yet
    bool quit_ = false;
    NavGeometry geometry_;  // the other thread's, while a build is asked for (kept for its storage)
    NavBuildSettings settings_;
    std::unique_ptr<NavMesh> mesh_;  // what it builds into
    std::thread thread_;
};

}  // namespace platform
