/*
 * Turns timed finger steps written as text into input events. Load reads a file and Parse checks
 * it line by line into an InputScript; Install then puts that script in the one slot behind
 * Active. At the start of each frame InputSystem has FeedDue hand the due steps to Input, and only
 * then lets Input build its snapshot. Two app modules load the same file separately: one seeds
 * prefs.json from the saved state the script carries, the other installs the steps. A script that
 * does not load stops the start in InputScriptModule, while trouble with the saved state is at
 * most a warning.
 */
#include "platform/input/InputScript.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "platform/core/FileReplace.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Program.h"
#include "platform/input/Input.h"

namespace platform {
namespace {

// An empty slot means no script is installed, and FeedDue then does nothing.
std::optional<InputScript>& Active() {
    static std::optional<InputScript> s;
    return s;
}

// The whole word must be a finite number: "1.5x" fails because strtod stops at the x, and "1e999"
// fails because it becomes infinity. `out` is written only on success.
bool ToNumber(const std::string& s, double& out) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Feeds the script and builds the input snapshot before anything else in the frame.
class InputSystem : public EngineSystem {
public:
    // Starts the engine with no touch, button or pending event left from earlier use of the static
    // Input.
    explicit InputSystem(Engine&) { Input::Reset(); }
    void BeginFrame(float) override {
        // Steps must be fed before the snapshot is built, or each would show up one frame late.
        // The recorder stamps its steps with this same clock, so a replay keeps going while play
        // is paused.
        InputScript::FeedDue(Time::realTime());
        Input::BeginFrame();
    }
};

class InputScriptModule : public AppModule {
public:
    bool Start(Engine&, const AppOptions& o) override {
        if (o.input.empty()) return true;
        InputScript script;
        std::string error;
        if (!InputScript::Load(o.input, script, error)) {
            log::Error(error);
            return false;
        }
        log::Info("input script ", o.input, ": ", script.steps().size(), " steps");
        InputScript::Install(std::move(script));
        return true;
    }
};

// Before the preferences are read: a fresh data folder takes the saved state the script's recorded
// session started from. Saved state already there is never replaced.
class SavedStateModule : public AppModule {
public:
    // Each path returns true, so a problem with the saved state does not keep the program from
    // starting.
    bool Start(Engine&, const AppOptions& o) override {
        if (o.input.empty() || o.dataDir.empty()) return true;
        InputScript script;
        std::string error;
        // A script that does not load is reported by InputScriptModule.
        if (!InputScript::Load(o.input, script, error) || script.savedState().empty()) return true;
        const std::filesystem::path file = std::filesystem::path(o.dataDir) / "prefs.json";
        std::error_code ec;
        // An error while looking counts as "exists": when it is unclear whether a file is there,
        // nothing is written over it.
        if (std::filesystem::exists(file, ec) || ec) {
            std::ifstream in(file);
            std::stringstream have;
            have << in.rdbuf();
            // The recorder flattened its copy to one line, so the file gets the same treatment
            // before the two are compared: "{\n}\n" becomes "{ }". Without this, equal state would
            // raise the warning merely for its line breaks.
            std::string text = have.str();
            for (char& c : text)
                if (c == '\n' || c == '\r') c = ' ';
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (text != script.savedState())
                log::Warn("the data folder ", o.dataDir, " has saved state of its own, kept: the recording ", o.input,
                          " started from other saved state, so its replay may go another way");
            return true;
        }
        // Renamed into place, so that nothing found at the name (a dangling link) is followed.
        std::string why;
        // The added newline does no harm to a later run, since the comparison above trims it off
        // again.
        if (!ReplaceFile(file.string(), script.savedState() + "\n", why)) {
            log::Warn("cannot write the recording's saved state to ", file.string(), " (", why, ")");
            return true;
        }
        log::Info("the data folder starts from the saved state the recording ", o.input, " carries");
        return true;
    }
};

}  // namespace

// -100 comes ahead of the recorder's system at -95, which reads the snapshot this one builds.
AXE_ENGINE_SYSTEM(Input, -100, InputSystem);
AXE_APP_MODULE(InputScript, 10, InputScriptModule);
AXE_APP_MODULE(InputSavedState, -110, SavedStateModule);

// Stops at the first bad line. Steps gather in a local script, so `out` keeps its old content when
// parsing fails.
bool InputScript::Parse(const std::string& text, const std::string& source, InputScript& out, std::string& error) {
    InputScript s;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    double last = -1;
    while (std::getline(in, line)) {
        ++n;
        // Has to come before the cut at '#', which would drop this line as a comment. The state is
        // taken whole, so a '#' inside it survives.
        if (line.rfind(kSavedStateNote, 0) == 0) {
            s.savedState_ = line.substr(std::string(kSavedStateNote).size());
            while (!s.savedState_.empty() && (s.savedState_.back() == ' ' || s.savedState_.back() == '\r'))
                s.savedState_.pop_back();
            continue;
        }
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        // `n` counts comment and blank lines too, so the number matches what a text editor shows.
        auto fail = [&](const std::string& what) {
            error = source + ":" + std::to_string(n) + ": " + what;
            return false;
        };
        if (w.size() != 4 && w.size() != 5)
            return fail("expected '<seconds> press|move|release|cancel <x> <y> [finger]', got '" + line + "'");
        InputStep step;
        step.line = n;
        double x, y;
        if (!ToNumber(w[0], step.time) || step.time < 0) return fail("'" + w[0] + "' is not a time in seconds");
        // Equal times pass, so several fingers can act in the same frame. FeedDue relies on this
        // order, as it stops at the first step not yet due.
        if (step.time < last) return fail("time " + w[0] + " goes back before the previous step");
        if (w[1] == "press")
            step.action = InputStep::Action::Press;
        else if (w[1] == "move")
            step.action = InputStep::Action::Move;
        else if (w[1] == "release")
            step.action = InputStep::Action::Release;
        else if (w[1] == "cancel")
            step.action = InputStep::Action::Cancel;
        else
            return fail("unknown step '" + w[1] + "' (press, move, release or cancel)");
        // A point is kept in single precision: numbers beyond its range are no point on a screen.
        auto coordinate = [](const std::string& word, double& v) {
            return ToNumber(word, v) && std::fabs(v) <= std::numeric_limits<float>::max();
        };
        if (!coordinate(w[2], x) || !coordinate(w[3], y)) return fail("'" + w[2] + " " + w[3] + "' is not a screen point");
        step.pos = Vec2(static_cast<float>(x), static_cast<float>(y));
        if (w.size() == 5) {
            double f;
            // The value counts, not the spelling: "3.0" is finger 3, while "2.5" and "10" are
            // refused.
            if (!ToNumber(w[4], f) || f < 0 || f > 9 || f != std::floor(f))
                return fail("'" + w[4] + "' is not a finger (0 to 9)");
            step.finger = static_cast<int>(f);
        }
        last = step.time;
        s.steps_.push_back(step);
    }
    out = std::move(s);
    return true;
}

bool InputScript::Load(const std::string& path, InputScript& out, std::string& error) {
    // A folder opens as a stream on some systems and reads as nothing: a script of no steps.
    std::error_code ec;
    // A missing path is not a folder either, so it goes on to the open below and is reported
    // there.
    if (std::filesystem::is_directory(path, ec)) {
        error = "the input script '" + path + "' is a folder, not a file";
        return false;
    }
    std::ifstream f(path);
    if (!f) {
        error = "cannot read the input script '" + path + "'";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str(), path, out, error);
}

// The read position moves in with the script, so a freshly parsed one starts at its first step.
void InputScript::Install(InputScript script) { Active() = std::move(script); }
void InputScript::Uninstall() { Active().reset(); }
bool InputScript::Installed() { return Active().has_value(); }

void InputScript::FeedDue(double now) {
    auto& a = Active();
    if (!a) return;
    // Recorded times are rounded to six decimals, which can put them just past their frame: frame
    // 31 at 60 a second is 0.51666666..., written as 0.516667. The slack of 1e-6 still feeds that
    // step in its own frame. The loop catches up on all steps due when a long frame has passed
    // several.
    while (a->next_ < a->steps_.size() && a->steps_[a->next_].time <= now + 1e-6) {
        // Moving `next_` on as the step is taken means each step is fed once, even if `now` later
        // goes back.
        const InputStep& s = a->steps_[a->next_++];
        switch (s.action) {
            case InputStep::Action::Press: Input::FeedFingerDown(s.finger, s.pos); break;
            case InputStep::Action::Move: Input::FeedFingerMove(s.finger, s.pos); break;
            case InputStep::Action::Release: Input::FeedFingerUp(s.finger, s.pos); break;
            case InputStep::Action::Cancel: Input::FeedFingerCancel(s.finger); break;
        }
    }
}

}  // namespace platform
