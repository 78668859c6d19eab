// An animation controller as data: clips, states, the entry state and transitions, read from
// data/Anim/<name>.json as the resource kind "animcontroller" (the field of an Animator names it
// by its resource path, "Anim/Lumberjack"). The Animator behaviour plays it on a model.
//
// File format (every member not marked optional is required; unknown members are an error):
//
//   {
//     "entry": "Idle",                 // state the controller starts in
//     "fade": 0.1,                     // optional: default cross-fade of transitions, seconds (0.1)
//     "clips": {
//       "Swing": {
//         "length": 0.6,               // seconds of clip time, at least 0.001
//         "loop": false,               // optional (false): wraps to 0 at the end and plays on
//         "speed": 1,                  // optional (1): clip seconds per second, 0 or more
//         "events": [                  // optional: method calls at marked clip times (0..length)
//           {"time": 0.0, "method": "SlashStart"},
//           {"time": 0.3, "method": "Feeling"}
//         ],
//         "tracks": [                  // optional: keyframes of one part each
//           {"part": "Body/ArmR",      // path of names below the animated object; "" is the object
//            "smooth": true,           // optional (false): ease in and out between keys
//            "position": [[0, [0, 0, 0]], [0.3, [0, 0.1, 0]]],   // optional: [time, local position]
//            "rotation": [[0, [0, 0, 0]], [0.3, [-90, 0, 0]]],   // optional: [time, local Euler degrees]
//            "scale":    [[0, [1, 1, 1]], [0.3, [1, 1.2, 1]]]}   // optional: [time, local scale]
//         ]
//       }
//     },
//     "states": {"Idle": "IdleClip", "Atk": "Swing"},            // state name -> clip name
//     "transitions": [                 // optional
//       {"from": "Idle", "trigger": "Atk", "to": "Atk"},         // fired by a trigger in "Idle"
//       {"from": "*", "trigger": "Die", "to": "Die", "fade": 0.2},  // "*": from any state
//       {"from": "*", "trigger": "Hit", "to": "Hit", "self": true}, // may also restart "Hit" itself
//       {"from": "Atk", "trigger": "Run", "to": "AtkRun", "keepTime": true}, // goes on at the same clip
//                                      // time: no event of the clip time already played fires again
//       {"from": "Atk", "to": "Idle"}  // no trigger: when the clip of "Atk" has played once
//     ]
//   }
//
// Keyframe times ascend within [0, length]; before the first key a track holds the first value,
// after the last key the last one. Rotations are given as Euler degrees and interpolated as
// quaternions along the shorter arc. A track with one property and a single key holds that value.
// A part that a state's clip does not animate, but some other clip does, goes back to the local
// value it had when the Animator bound the controller, so leaving a state undoes its pose.
//
// Errors name the file and the place: a JSON syntax error its line and column, anything else the
// JSON path of the offending member ("/clips/Swing/events/1/time").
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class AnimProperty { Position, Rotation, Scale };

// One animated value of one part; every clip's tracks point at the controller's channels.
struct AnimChannel {
    std::string part;  // path below the animated object ("" for the object itself)
    AnimProperty property = AnimProperty::Position;
};

struct AnimTrack {
    int channel = 0;  // index into AnimatorController::channels
    bool smooth = false;
    std::vector<float> times;   // ascending, seconds of clip time
    std::vector<Vec3> vectors;  // position and scale keys
    std::vector<Quat> rotations;

    Vec3 SampleVector(float t) const;
    Quat SampleRotation(float t) const;
};

struct AnimEvent {
    float time = 0;  // seconds of clip time, 0..length
    std::string method;
};

struct AnimClip {
    std::string name;
    float length = 1;  // seconds, >= 0.001
    bool loop = false;
    float speed = 1;  // >= 0
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // in time order, equal times in file order
    std::vector<int> channelTrack;  // per controller channel: index into tracks, or -1 (filled by Prepare)
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index, or kAnyState
    std::string trigger;   // empty: at the end of the clip of `from`
    int to = 0;            // state index
    float fade = 0.1f;     // cross-fade, seconds (0: cut)
    bool self = false;     // an any-state transition may also leave and re-enter `to`
    bool keepTime = false; // `to` goes on at the clip time reached in `from` (a trigger transition)
};

struct AnimState {
    std::string name;
    int clip = 0;
    int endTransition = -1;  // the trigger-less transition from this state, or -1 (filled by Prepare)
};

class AnimatorController {
public:
    static constexpr const char* kResourceKind = "animcontroller";

    std::string file;  // where it was read from, for log lines
    std::vector<AnimClip> clips;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // in file order: the first one that can fire wins
    std::vector<AnimChannel> channels;
    int entry = 0;
    // Bind-time problems already logged (so twenty beasts sharing one controller log once).
    std::set<std::string> reported;

    int FindState(std::string_view name) const;
    // True when some transition is fired by `trigger`.
    bool UsesTrigger(std::string_view trigger) const;

    // Checks a controller built in code (indices, key counts, times) and fills its lookup tables
    // (AnimState::endTransition, AnimClip::channelTrack, events in time order). Parse does this
    // itself; an Animator calls it for a controller that has not had it. False with `error` set
    // when the controller cannot be played. Call it again after changing a prepared controller.
    bool Prepare(std::string& error);
    bool prepared() const { return prepared_; }

    // Builds a controller from JSON text; `file` names it in `error` and in later log lines.
    static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& file,
                                                     std::string& error);
    static std::shared_ptr<AnimatorController> LoadFile(const std::filesystem::path& path,
                                                        std::string& error);

private:
    bool prepared_ = false;
};

}  // namespace platform
