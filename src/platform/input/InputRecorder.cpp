#include "platform/input/InputRecorder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Program.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

namespace platform {
namespace {

struct Session {
    std::ofstream out;
    std::string path;
    bool on = false;
    // The fingers down, each with the number it has in the script (0 to 9).
    struct Finger {
        int id = 0;
        int number = 0;
    };
    std::vector<Finger> fingers;
    std::vector<std::pair<std::string, std::string>> replay;
};

Session& R() {
    static Session r;
    return r;
}

// The shortest text that reads back as the same float.
std::string Number(float v) { return ShortestText(v); }

std::string Seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    return buf;
}

void Line(const std::string& text) {
    R().out << text << '\n';
    R().out.flush();
}

// Steps carry the time input scripts are fed by: the clock that runs while play is paused too.
void Step(const char* action, Vec2 p, int number) {
    Line(Seconds(Time::realTime()) + " " + action + " " + Number(p.x) + " " + Number(p.y) +
         (number ? " " + std::to_string(number) : std::string()));
}

// Reads this frame's snapshot, after the input service has taken it: every change of every finger,
// in the order the snapshot lists them, so the replay's snapshot lists them the same way.
class RecorderSystem : public EngineSystem {
public:
    explicit RecorderSystem(Engine&) {}
    void BeginFrame(float) override {
        Session& r = R();
        if (!r.on) return;
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            auto it = std::find_if(r.fingers.begin(), r.fingers.end(), [&](const Session::Finger& f) { return f.id == t.fingerId; });
            if (t.phase == TouchPhase::Began) {
                int number = 0;
                while (number < 10 && std::any_of(r.fingers.begin(), r.fingers.end(),
                                                  [&](const Session::Finger& f) { return f.number == number; }))
                    ++number;
                if (number == 10) continue;  // scripts know ten fingers
                r.fingers.push_back({t.fingerId, number});
                Step("press", t.position, number);
                continue;
            }
            if (it == r.fingers.end()) continue;
            if (t.phase == TouchPhase::Moved) {
                Step("move", t.position, it->number);
            } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                Step(t.phase == TouchPhase::Ended ? "release" : "cancel", t.position, it->number);
                r.fingers.erase(it);
            }
        }
    }
};

class RecorderModule : public AppModule {
public:
    bool Start(Engine&, const AppOptions& o) override {
        Session& r = R();
        r = Session{};
        if (o.record.empty()) return true;
        r.path = o.record;
        r.out.open(o.record, std::ios::trunc);
        if (!r.out) {
            log::Error("cannot write the input recording '", o.record, "'");
            return false;
        }
        r.on = true;
        Input::SetMouseAsFinger(true);
        Line("# Axe & Oar input recording: seed " + std::to_string(o.seed) + ", " + std::to_string(Screen::width()) +
             " x " + std::to_string(Screen::height()) + " screen, " + Number(o.fps) + " frames a second");
        // The saved state the session starts from (the preferences have been read by now, and nothing
        // has been saved over them yet): a replay into a fresh data folder starts from it too.
        std::stringstream state;
        if (!o.dataDir.empty())
            if (std::ifstream prefs(std::filesystem::path(o.dataDir) / "prefs.json"); prefs) state << prefs.rdbuf();
        std::string text = state.str();
        for (char& c : text)
            if (c == '\n' || c == '\r') c = ' ';
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty()) Line(InputScript::kSavedStateNote + text);
        log::Info("recording the finger to ", o.record);
        return true;
    }

    void Stop(Engine&, const AppOptions& o) override {
        Session& r = R();
        if (!r.on) return;
        std::string replay = "# axeoar --headless --seed " + std::to_string(o.seed);
        for (auto& [option, value] : r.replay) replay += " " + option + " " + value;
        replay += " --size " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " --fps " +
                  Number(o.fps) + " --seconds " + Seconds(Time::realTime()) + " --input " + r.path;
        Line("# ended at " + Seconds(Time::realTime()) + " s; replay with:");
        Line(replay);
        r.out.close();
        r.on = false;
        Input::SetMouseAsFinger(false);
    }
};

}  // namespace

AXE_ENGINE_SYSTEM(InputRecorder, -95, RecorderSystem);
AXE_APP_MODULE(InputRecorder, 12, RecorderModule);

bool InputRecorder::Recording() { return R().on; }

void InputRecorder::Note(const std::string& text) {
    if (R().on) Line("# " + Seconds(Time::realTime()) + ": " + text);
}

void InputRecorder::SetReplayOption(const std::string& option, const std::string& value) {
    Session& r = R();
    if (!r.on) return;
    for (auto& [o, v] : r.replay)
        if (o == option) return;
    r.replay.emplace_back(option, value);
}

}  // namespace platform
