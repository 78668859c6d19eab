#include "platform/input/InputRecorder.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "platform/app/App.h"
#include "platform/app/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace platform {
namespace {

struct Session {
    std::ofstream out;
    std::string path;
    bool on = false;
    std::optional<int> finger;  // the id of the finger being recorded
    Vec2 last{0};
    std::vector<std::pair<std::string, std::string>> replay;
};

Session& R() {
    static Session r;
    return r;
}

// The shortest text that reads back as the same float.
std::string Number(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string Seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    return buf;
}

void Line(const std::string& text) {
    R().out << text << '\n';
    R().out.flush();
}

void Step(const char* action, Vec2 p) {
    Line(Seconds(Time::time()) + " " + action + " " + Number(p.x) + " " + Number(p.y));
    R().last = p;
}

// Reads this frame's snapshot, after the input service has taken it.
class RecorderSystem : public EngineSystem {
public:
    explicit RecorderSystem(Engine&) {}
    void BeginFrame(float) override {
        Session& r = R();
        if (!r.on) return;
        if (r.finger) {
            bool seen = false;
            for (int i = 0; i < Input::touchCount(); ++i) {
                Touch t = Input::GetTouch(i);
                if (t.fingerId != *r.finger) continue;
                seen = true;
                if (t.phase == TouchPhase::Moved) {
                    Step("move", t.position);
                } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                    Step("release", t.position);
                    r.finger.reset();
                }
            }
            if (!seen) {
                Step("release", r.last);
                r.finger.reset();
            }
            return;
        }
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            if (t.phase != TouchPhase::Began) continue;
            Step("press", t.position);
            r.finger = t.fingerId;
            return;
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
        log::Info("recording the finger to ", o.record);
        return true;
    }

    void Stop(Engine&, const AppOptions& o) override {
        Session& r = R();
        if (!r.on) return;
        std::string replay = "# axeoar --headless --seed " + std::to_string(o.seed);
        for (auto& [option, value] : r.replay) replay += " " + option + " " + value;
        replay += " --size " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " --fps " +
                  Number(o.fps) + " --seconds " + Seconds(Time::time()) + " --input " + r.path;
        Line("# ended at " + Seconds(Time::time()) + " s; replay with:");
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
    if (R().on) Line("# " + Seconds(Time::time()) + ": " + text);
}

void InputRecorder::SetReplayOption(const std::string& option, const std::string& value) {
    Session& r = R();
    if (!r.on) return;
    for (auto& [o, v] : r.replay)
        if (o == option) return;
    r.replay.emplace_back(option, value);
}

}  // namespace platform
