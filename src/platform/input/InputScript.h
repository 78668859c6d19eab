// Scripted touches for headless runs and tests. One step a line:
//
//   <seconds> press|move|release|cancel <x> <y> [finger]   # screen pixels from the bottom-left
//
// '#' starts a comment. A press and a release at the same point is a tap; a cancel ends a touch the
// way the system does when it takes the finger away (its point is not used). Each step acts on the
// first frame whose time reaches it; a finger held still reports "held still" in the frames between
// steps. The finger is a number from 0 to 9, 0 when left out, so several fingers can be down at
// once. Times must not go backwards.
//
// A recording (--record) also carries the saved state its session started from, on one comment
// line "# saved state at the start: <prefs.json>". A run playing it into a data folder that holds no
// prefs.json yet starts from that state, so that the replay goes the way the session went; a folder
// with saved state of its own keeps it (and the replay may go another way: a warning says so).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

struct InputStep {
    double time = 0;
    enum class Action { Press, Move, Release, Cancel } action = Action::Press;
    Vec2 pos{0};
    int finger = 0;
    int line = 0;
};

class InputScript {
public:
    // Parses a script text; on failure returns false and names the line (`source`:LINE: what is wrong).
    static bool Parse(const std::string& text, const std::string& source, InputScript& out, std::string& error);
    static bool Load(const std::string& path, InputScript& out, std::string& error);

    const std::vector<InputStep>& steps() const { return steps_; }
    // The saved state the recorded session started from ("" when the script carries none).
    const std::string& savedState() const { return savedState_; }
    static constexpr const char* kSavedStateNote = "# saved state at the start: ";

    // Makes this the script that feeds the input every frame (replaces an earlier one).
    static void Install(InputScript script);
    static void Uninstall();
    // Feeds the steps due at game time `now` (called by the frame loop before the input snapshot).
    static void FeedDue(double now);
    static bool Installed();

private:
    std::vector<InputStep> steps_;
    std::string savedState_;
    size_t next_ = 0;
};

}  // namespace platform
