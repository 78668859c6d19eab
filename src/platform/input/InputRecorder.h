// --record FILE: writes what the finger did in a session as an input script (InputScript's format),
// so that the session plays again headless, frame for frame: a bug report becomes a file.
//
//   # Axe & Oar input recording: seed 7, 540 x 960 screen, 60 frames a second
//   # saved state at the start: {"Level":3,...}      (prefs.json as the session found it, if any)
//   # 0.000000: level 3 (layout 3) starts
//   0.516667 press 270 432
//   ...
//   # ended at 42.350000 s; replay with:
//   # axeoar --headless --seed 7 --level 3 --size 540x960 --fps 60 --seconds 42.350000 --input FILE
//
// Each step carries the time of the frame whose input snapshot saw it, so the script feeds it into
// the same frame on replay; every finger is recorded (scripts know ten). A recorded session runs on a
// fixed frame time (1 / --fps, paced to the clock in a window) and its mouse acts as a finger, so the
// replay sees what it saw.
#pragma once

#include <string>

namespace platform {

class InputRecorder {
public:
    // Whether this run records (--record was given and the file could be opened).
    static bool Recording();
    // Writes "# <game time>: <text>" into the recording.
    static void Note(const std::string& text);
    // An option of the replay command written at the end, e.g. ("--level", "3"); the first value
    // given for an option stays.
    static void SetReplayOption(const std::string& option, const std::string& value);
};

}  // namespace platform
