/*
 * Reads an animation controller from JSON, checks it, and samples its keyframe tracks. LoadFile
 * passes the text to Parse, where ReadDocument reads clips, then states, then transitions, since
 * each refers by name to what was read before. The readers throw FormatError on a bad value, and
 * Parse turns that into a null result and an error text. Prepare then checks the finished object
 * by its indices and fills in the derived data: events in time order, the track of each channel
 * and the end-of-clip transition of each state.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/Resources.h"

namespace platform {
namespace {

using Json = nlohmann::json;

// Shared by ReadClip and Prepare. Their error texts spell out 0.001 s, so they have to change
// together with this value.
constexpr float kMinClipLength = 0.001f;

// Thrown while reading a parsed document; caught in Parse and turned into the error text.
struct FormatError {
    // JSON pointer to the offending value; empty for the root, which Parse prints as "/".
    std::string path;
    std::string what;
};

// Being noreturn, it lets callers use a checked value on the next line without an else branch.
// Call it from code under ReadDocument, where Parse catches the exception.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw FormatError{path, what};
}

// Extends a JSON pointer by one member name: "a/b" below "/clips" gives "/clips/a~1b". Each source
// character is escaped once, so the '~' of an inserted "~1" is not escaped again.
std::string Child(const std::string& path, const std::string& key) {
    // JSON pointer escaping of '~' and '/' so that the path stays readable and exact.
    std::string k;
    for (char c : key) {
        if (c == '~')
            k += "~0";
        else if (c == '/')
            k += "~1";
        else
            k += c;
    }
    return path + "/" + k;
}
std::string Child(const std::string& path, size_t index) {
    return path + "/" + std::to_string(index);
}

// Catches misspelt optional members, which Member would otherwise report as absent and leave at
// their defaults. Check j with Object first, because key() throws on elements of an array.
void OnlyMembers(const Json& j, const std::string& path, std::initializer_list<const char*> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Members whose names start with "//" are comments, as in templates and scenes.
        bool ok = it.key().rfind("//", 0) == 0 ||
                  std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
        if (!ok) Fail(Child(path, it.key()), "unknown member \"" + it.key() + "\"");
    }
}

// Hands back its argument, so the check can wrap an expression; the reference lives as long as the
// parsed document.
const Json& Object(const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected an object");
    return j;
}
const Json& Array(const Json& j, const std::string& path) {
    if (!j.is_array()) Fail(path, "expected an array");
    return j;
}
// Null means that the member is absent. A member written as JSON null gives a valid pointer and
// then fails the type check of its reader.
const Json* Member(const Json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
const Json& Required(const Json& j, const std::string& path, const char* key) {
    const Json* m = Member(j, key);
    if (!m) Fail(Child(path, key), "missing");
    return *m;
}
// The range is checked on the double, before narrowing: 1e300 is finite as a double but does not
// fit a float. The limits of plus and minus 1e9 are themselves accepted.
float Number(const Json& j, const std::string& path) {
    if (!j.is_number()) Fail(path, "expected a number");
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) Fail(path, "number out of range");
    return static_cast<float>(v);
}
bool Bool(const Json& j, const std::string& path) {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    return j.get<bool>();
}
std::string String(const Json& j, const std::string& path) {
    if (!j.is_string()) Fail(path, "expected a string");
    return j.get<std::string>();
}
// Each component gets its own path, so a bad y value is reported at ".../1" and not at the whole
// vector.
Vec3 Vector(const Json& j, const std::string& path) {
    if (!j.is_array() || j.size() != 3) Fail(path, "expected [x, y, z]");
    return Vec3(Number(j[0], Child(path, 0)), Number(j[1], Child(path, 1)), Number(j[2], Child(path, 2)));
}

// Channels are shared by all clips: the first clip that animates a property of a part adds the
// channel, and later clips get the same index. Indices are handed out because push_back may move
// the elements.
int ChannelIndex(AnimatorController& c, const std::string& part, AnimProperty p) {
    for (size_t i = 0; i < c.channels.size(); ++i)
        if (c.channels[i].part == part && c.channels[i].property == p) return static_cast<int>(i);
    c.channels.push_back(AnimChannel{part, p});
    return static_cast<int>(c.channels.size() - 1);
}

// Reads the keys of one property into one new track. Without that member it leaves clip.tracks as
// it was, which ReadClip uses to notice an entry with no keys at all. clip.length must already be
// set, as key times are checked against it.
void ReadKeys(AnimatorController& c, AnimClip& clip, const Json& track, const std::string& path,
              const std::string& part, bool smooth, const char* key, AnimProperty property) {
    const Json* keys = Member(track, key);
    if (!keys) return;
    std::string kp = Child(path, key);
    Array(*keys, kp);
    if (keys->empty()) Fail(kp, "needs at least one key");
    AnimTrack t;
    t.channel = ChannelIndex(c, part, property);
    t.smooth = smooth;
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        std::string ip = Child(kp, i);
        if (!k.is_array() || k.size() != 2) Fail(ip, "expected [time, [x, y, z]]");
        float time = Number(k[0], Child(ip, 0));
        if (time < 0 || time > clip.length) Fail(Child(ip, 0), "key time outside the clip (0 to its length)");
        // Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, a sample just below
        // 1 blends towards the second key, and a sample at 1 takes the third.
        if (!t.times.empty() && time < t.times.back()) Fail(Child(ip, 0), "key times must ascend");
        Vec3 v = Vector(k[1], Child(ip, 1));
        t.times.push_back(time);
        // Euler angles are converted once here, so sampling works on quaternions. A track fills
        // either rotations or vectors, with one entry per key time.
        if (property == AnimProperty::Rotation)
            t.rotations.push_back(math::FromEuler(v));
        else
            t.vectors.push_back(v);
    }
    // Prepare keeps a single track index per channel and clip, so a second track would displace
    // the first. Two entries for the same part are fine if they animate different properties.
    for (const AnimTrack& other : clip.tracks)
        if (other.channel == t.channel)
            Fail(kp, "the clip already animates this property of \"" + part + "\"");
    clip.tracks.push_back(std::move(t));
}

// Builds one clip and adds the channels it needs to c. The length comes first because event times
// and key times are checked against it.
AnimClip ReadClip(AnimatorController& c, const std::string& name, const Json& j, const std::string& path) {
    Object(j, path);
    OnlyMembers(j, path, {"length", "loop", "speed", "events", "tracks"});
    AnimClip clip;
    clip.name = name;
    clip.length = Number(Required(j, path, "length"), Child(path, "length"));
    if (clip.length < kMinClipLength) Fail(Child(path, "length"), "a clip lasts at least 0.001 s");
    if (const Json* m = Member(j, "loop")) clip.loop = Bool(*m, Child(path, "loop"));
    if (const Json* m = Member(j, "speed")) {
        clip.speed = Number(*m, Child(path, "speed"));
        // Speed 0 is valid: the clip time then stands still, since it advances by dt times the
        // speed.
        if (clip.speed < 0) Fail(Child(path, "speed"), "speed must be 0 or more");
    }
    if (const Json* events = Member(j, "events")) {
        std::string ep = Child(path, "events");
        Array(*events, ep);
        for (size_t i = 0; i < events->size(); ++i) {
            std::string ip = Child(ep, i);
            const Json& e = Object((*events)[i], ip);
            OnlyMembers(e, ip, {"time", "method"});
            AnimEvent ev;
            ev.time = Number(Required(e, ip, "time"), Child(ip, "time"));
            if (ev.time < 0 || ev.time > clip.length)
                Fail(Child(ip, "time"), "event time outside the clip (0 to its length)");
            ev.method = String(Required(e, ip, "method"), Child(ip, "method"));
            if (ev.method.empty()) Fail(Child(ip, "method"), "empty method name");
            // Kept in file order; unlike keys, events may be listed in any order, because Prepare
            // sorts them.
            clip.events.push_back(std::move(ev));
        }
    }
    if (const Json* tracks = Member(j, "tracks")) {
        std::string tp = Child(path, "tracks");
        Array(*tracks, tp);
        for (size_t i = 0; i < tracks->size(); ++i) {
            std::string ip = Child(tp, i);
            const Json& t = Object((*tracks)[i], ip);
            OnlyMembers(t, ip, {"part", "smooth", "position", "rotation", "scale"});
            std::string part = String(Required(t, ip, "part"), Child(ip, "part"));
            bool smooth = false;
            if (const Json* m = Member(t, "smooth")) smooth = Bool(*m, Child(ip, "smooth"));
            // Each ReadKeys call adds one track or none, so an unchanged count means that all
            // three properties were absent. An entry with position and scale adds two.
            size_t before = clip.tracks.size();
            ReadKeys(c, clip, t, ip, part, smooth, "position", AnimProperty::Position);
            ReadKeys(c, clip, t, ip, part, smooth, "rotation", AnimProperty::Rotation);
            ReadKeys(c, clip, t, ip, part, smooth, "scale", AnimProperty::Scale);
            if (clip.tracks.size() == before)
                Fail(ip, "a track needs \"position\", \"rotation\" or \"scale\" keys");
        }
    }
    return clip;
}

// Fills c step by step and throws at the first error, leaving c half filled; Parse then discards
// it.
void ReadDocument(AnimatorController& c, const Json& root) {
    Object(root, "");
    OnlyMembers(root, "", {"entry", "fade", "clips", "states", "transitions"});
    // Used when the document has no "fade" of its own; a transition's "fade" overrides either
    // value.
    float defaultFade = 0.1f;
    if (const Json* m = Member(root, "fade")) {
        defaultFade = Number(*m, "/fade");
        if (defaultFade < 0) Fail("/fade", "a fade lasts 0 s or more");
    }

    const Json& clips = Object(Required(root, "", "clips"), "/clips");
    if (clips.empty()) Fail("/clips", "needs at least one clip");
    std::map<std::string, int> clipIndex;
    for (auto it = clips.begin(); it != clips.end(); ++it) {
        // The size before the push is the index of the new clip. The JSON object iterates in key
        // order, so "Idle" comes before "Walk" whichever is written first.
        clipIndex[it.key()] = static_cast<int>(c.clips.size());
        c.clips.push_back(ReadClip(c, it.key(), it.value(), Child("/clips", it.key())));
    }

    const Json& states = Object(Required(root, "", "states"), "/states");
    if (states.empty()) Fail("/states", "needs at least one state");
    for (auto it = states.begin(); it != states.end(); ++it) {
        std::string sp = Child("/states", it.key());
        // "*" is reserved for "from", where it means any state. An empty name would look like the
        // "" that Animator::state() gives without a controller.
        if (it.key().empty() || it.key() == "*") Fail(sp, "\"" + it.key() + "\" cannot name a state");
        std::string clip = String(it.value(), sp);
        auto ci = clipIndex.find(clip);
        if (ci == clipIndex.end()) Fail(sp, "no clip named \"" + clip + "\"");
        // The clip name is resolved to its index here; the -1 stays until Prepare looks for an
        // end-of-clip transition.
        c.states.push_back(AnimState{it.key(), ci->second, -1});
    }

    std::string entry = String(Required(root, "", "entry"), "/entry");
    c.entry = c.FindState(entry);
    if (c.entry < 0) Fail("/entry", "no state named \"" + entry + "\"");

    if (const Json* transitions = Member(root, "transitions")) {
        Array(*transitions, "/transitions");
        for (size_t i = 0; i < transitions->size(); ++i) {
            std::string ip = Child("/transitions", i);
            const Json& t = Object((*transitions)[i], ip);
            OnlyMembers(t, ip, {"from", "trigger", "to", "fade", "self", "keepTime"});
            AnimTransition tr;
            tr.fade = defaultFade;
            std::string from = String(Required(t, ip, "from"), Child(ip, "from"));
            // "*" is not looked up, as no state can have that name. tr.from then keeps its initial
            // value, which the kAnyState checks below rely on.
            if (from != "*") {
                tr.from = c.FindState(from);
                if (tr.from < 0) Fail(Child(ip, "from"), "no state named \"" + from + "\"");
            }
            std::string to = String(Required(t, ip, "to"), Child(ip, "to"));
            tr.to = c.FindState(to);
            if (tr.to < 0) Fail(Child(ip, "to"), "no state named \"" + to + "\"");
            if (const Json* m = Member(t, "trigger")) {
                tr.trigger = String(*m, Child(ip, "trigger"));
                // An empty trigger marks an end-of-clip transition from here on, so an explicit
                // empty name is refused instead of silently changing the kind of transition.
                if (tr.trigger.empty()) Fail(Child(ip, "trigger"), "empty trigger name");
            }
            if (const Json* m = Member(t, "fade")) {
                tr.fade = Number(*m, Child(ip, "fade"));
                if (tr.fade < 0) Fail(Child(ip, "fade"), "a fade lasts 0 s or more");
            }
            if (const Json* m = Member(t, "self")) {
                tr.self = Bool(*m, Child(ip, "self"));
                // Needs "from" to be resolved already. Writing "self": false is accepted on every
                // transition.
                if (tr.self && tr.from != AnimTransition::kAnyState)
                    Fail(Child(ip, "self"), "only a transition from \"*\" can be allowed into its own state");
            }
            if (const Json* m = Member(t, "keepTime")) {
                tr.keepTime = Bool(*m, Child(ip, "keepTime"));
                if (tr.keepTime && tr.trigger.empty())
                    Fail(Child(ip, "keepTime"), "only a transition on a trigger keeps the clip time");
            }
            // Runs after "trigger" has been read. A state has one slot for its end-of-clip
            // transition, so a second one could not take effect; comparing with the transitions
            // already stored covers each pair once.
            if (tr.trigger.empty()) {
                if (tr.from == AnimTransition::kAnyState)
                    Fail(ip,
                         "a transition without a trigger leaves at the end of a clip and needs a \"from\" "
                         "state");
                for (const AnimTransition& other : c.transitions)
                    if (other.trigger.empty() && other.from == tr.from)
                        Fail(ip, "state \"" + c.states[static_cast<size_t>(tr.from)].name +
                                     "\" already has an end-of-clip transition");
            }
            // File order is kept because it decides which transition fires when several could.
            c.transitions.push_back(std::move(tr));
        }
    }
}

// Requires ascending times and times.front() <= t < times.back(), so that both i and i + 1 exist;
// the samplers return early for other times. With times 0, 1, 3 and t = 1.5, upper_bound finds
// index 2, so i = 1 and u = 0.5 / 2 = 0.25.
size_t Segment(const std::vector<float>& times, float t, float& u, bool smooth) {
    // Index i of the key pair (i, i + 1) around t and the fraction u between them.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    size_t i = static_cast<size_t>(it - times.begin()) - 1;
    float span = times[i + 1] - times[i];
    // upper_bound gives times[i] <= t < times[i + 1], so keys of equal time are not picked as a
    // pair; the other branch merely guards the division.
    u = span > 0 ? std::clamp((t - times[i]) / span, 0.0f, 1.0f) : 1.0f;
    // Smoothstep keeps 0 and 1 and flattens the slope at both keys: u = 0.25 becomes 0.0625 * 2.5
    // = 0.15625.
    if (smooth) u = u * u * (3 - 2 * u);
    return i;
}

}  // namespace

// Holds the first value before the first key and the last value after the last, which also covers
// a track with one key. These early returns keep Segment within its range.
Vec3 AnimTrack::SampleVector(float t) const {
    if (vectors.empty()) return Vec3(0);
    if (t <= times.front()) return vectors.front();
    if (t >= times.back()) return vectors.back();
    float u = 0;
    size_t i = Segment(times, t, u, smooth);
    return vectors[i] + (vectors[i + 1] - vectors[i]) * u;
}

// Works like SampleVector, but gives the identity for a track without rotations. Slerp keeps the
// result a unit rotation, which a component-wise blend would not.
Quat AnimTrack::SampleRotation(float t) const {
    if (rotations.empty()) return Quat(1, 0, 0, 0);
    if (t <= times.front()) return rotations.front();
    if (t >= times.back()) return rotations.back();
    float u = 0;
    size_t i = Segment(times, t, u, smooth);
    return math::Slerp(rotations[i], rotations[i + 1], u);
}

// Checks everything by index and rebuilds the derived data, so call it again after changing clips,
// states, transitions or channels. On failure it sets error and may leave the derived data partly
// rebuilt; on success error is left alone.
bool AnimatorController::Prepare(std::string& error) {
    auto fail = [&](const std::string& what) {
        error = "animation controller " + file + ": " + what;
        prepared_ = false;
        return false;
    };
    const int stateCount = static_cast<int>(states.size());
    const int clipCount = static_cast<int>(clips.size());
    if (stateCount == 0) return fail("has no states");
    if (entry < 0 || entry >= stateCount) return fail("its entry state is not one of its states");
    for (AnimState& s : states) {
        if (s.clip < 0 || s.clip >= clipCount)
            return fail("state \"" + s.name + "\" plays no clip of the controller");
        // Cleared first so that a repeated call does not keep an index from an earlier set of
        // transitions.
        s.endTransition = -1;
    }
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimTransition& t = transitions[i];
        bool fromOk = t.from == AnimTransition::kAnyState || (t.from >= 0 && t.from < stateCount);
        if (!fromOk || t.to < 0 || t.to >= stateCount)
            return fail("transition " + std::to_string(i) + " names no state");
        if (!std::isfinite(t.fade) || t.fade < 0)
            return fail("transition " + std::to_string(i) + " has a bad fade");
        if (t.trigger.empty()) {
            if (t.from == AnimTransition::kAnyState)
                return fail("transition " + std::to_string(i) +
                            " has neither a trigger nor a state to leave");
            AnimState& s = states[static_cast<size_t>(t.from)];
            // The first end-of-clip transition in order wins. The range check on t.from above
            // makes the index valid here.
            if (s.endTransition < 0) s.endTransition = static_cast<int>(i);
        }
    }
    for (AnimClip& clip : clips) {
        if (!std::isfinite(clip.length) || clip.length < kMinClipLength || !std::isfinite(clip.speed) ||
            clip.speed < 0)
            return fail("clip \"" + clip.name +
                        "\" needs a length of at least 0.001 s and a speed of 0 or more");
        // The negated comparison also rejects a time that is NaN, since both comparisons are then
        // false.
        for (const AnimEvent& e : clip.events)
            if (!(e.time >= 0 && e.time <= clip.length))
                return fail("clip \"" + clip.name + "\": event \"" + e.method + "\" lies outside the clip");
        // The sort is stable, so events at the same time keep the order in which they were listed.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        // One entry per channel of the controller; -1 means that this clip does not animate it.
        clip.channelTrack.assign(channels.size(), -1);
        for (size_t i = 0; i < clip.tracks.size(); ++i) {
            AnimTrack& t = clip.tracks[i];
            if (t.channel < 0 || t.channel >= static_cast<int>(channels.size()))
                return fail("clip \"" + clip.name + "\": a track animates no channel of the controller");
            const bool rotation = channels[static_cast<size_t>(t.channel)].property == AnimProperty::Rotation;
            const size_t keys = rotation ? t.rotations.size() : t.vectors.size();
            // The samplers use an index into times to read the values, so both arrays must have
            // the same length. Equal neighbouring times pass is_sorted.
            if (t.times.empty() || keys != t.times.size() || !std::is_sorted(t.times.begin(), t.times.end()))
                return fail("clip \"" + clip.name + "\": a track of \"" +
                            channels[static_cast<size_t>(t.channel)].part +
                            "\" needs ascending key times, one per key");
            clip.channelTrack[static_cast<size_t>(t.channel)] = static_cast<int>(i);
        }
    }
    // Set at the very end, so a failure at any check above leaves the controller unprepared.
    prepared_ = true;
    return true;
}

// Returns -1 when no state has the name; callers must test for that before using the result as an
// index.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Looks at every transition, whatever state it leaves. End-of-clip transitions hold an empty
// trigger, so an empty name would match them.
bool AnimatorController::UsesTrigger(std::string_view trigger) const {
    return std::any_of(transitions.begin(), transitions.end(),
                       [&](const AnimTransition& t) { return t.trigger == trigger; });
}

// Returns null and sets error on any failure. Syntax errors and content errors are caught
// separately, because content errors carry the path of the bad value.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text,
                                                              const std::string& file, std::string& error) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        // A syntax error or a number too large to hold (out_of_range.406); e.what() reads
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ...".
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        error = "animation controller " + file + ": " + what;
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    // Set before reading, as the error texts of Prepare name the file.
    c->file = file;
    try {
        ReadDocument(*c, root);
    } catch (const FormatError& e) {
        // Reads, for example, "animation controller a.json: at /clips/Walk/length: missing".
        error = "animation controller " + file + ": at " + (e.path.empty() ? "/" : e.path) + ": " + e.what;
        return nullptr;
    } catch (const Json::exception& e) {
        // A backstop for exceptions of the library itself; the readers check a value's type before
        // they convert it.
        error = "animation controller " + file + ": " + e.what();
        return nullptr;
    }
    // Needed even after a clean read, because this call fills in the derived data.
    if (!c->Prepare(error)) return nullptr;
    return c;
}

// The path given here becomes the controller's file name in later messages. An empty file opens
// normally and is then reported by Parse as a syntax error.
std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& path,
                                                                 std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "animation controller " + path.string() + ": cannot be read";
        return nullptr;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return Parse(s.str(), path.string(), error);
}

// The explicit return type turns the typed pointer into shared_ptr<void>, which still destroys the
// object as an AnimatorController. A failed load passes on as null, with error set.
AXE_RESOURCE_LOADER(animcontroller, AnimatorController::kResourceKind, ".json",
                    [](const std::string&, const std::filesystem::path& file, std::string& error)
                        -> std::shared_ptr<void> { return AnimatorController::LoadFile(file, error); });

}  // namespace platform
