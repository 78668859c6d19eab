// bench_soak: a long headless play over every layout, to bring out what only long play shows:
// memory that grows, slow frames, a log or analytics file that keeps growing, a game that sticks.
//
//   bench_soak [--frames N] [--seed S] [--data-dir DIR]        (1,000,000 frames by default)
//
// The run is cut into segments, each on one layout (the layouts come from the game data), and the
// segments take turns: the autopilot plays one, seeded random presses, drags and releases over the
// whole screen and on every button shown play the next (every second of those starts once the
// autopilot has brought up a result screen, and the next autopilot segment is as much shorter, so
// that half the frames are the autopilot's). The random hand may change the level (the result
// screen's buttons); each segment starts on its own layout again. It prints the resident memory, the
// longest frame and the sizes of game.log and analytics.jsonl as it goes and at the end, and fails
// (exit 1) when the autopilot makes no progress for 120 s of play: nothing collected, handed in,
// won or lost, no level or phase change.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "autoplay/AutoPlay.h"
#include "flow/GameManager.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"
#include "state/DataManager.h"
#include "state/G.h"
#include "state/GameData.h"
#include "state/GameReport.h"
#include "ui/ResultUI.h"

using namespace platform;

namespace {

constexpr double kStuckSeconds = 120;
constexpr int kFps = 60;

struct Settings {
    long frames = 1000000;
    uint64_t seed = 1;
    std::string dataDir;
    int layouts = 0;
    long segment = 0;  // frames per segment
};

Settings g_settings;
bool g_stuck = false;  // set by the summary at the end of the run

double ResidentMiB() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakMiB() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double FileKiB(const std::string& name) {
    std::error_code ec;
    auto n = std::filesystem::file_size(std::filesystem::path(g_settings.dataDir) / name, ec);
    return ec ? 0.0 : static_cast<double>(n) / 1024.0;
}

// What counts as progress: any change of these.
std::string ProgressMark() {
    JsonValue r = GameReport::Build();
    JsonValue mark = JsonValue::array({r["phase"], r["level"], r["result"]});
    for (const char* part : {"player", "ship", "ladder"}) {
        const JsonValue& p = r[part];
        if (p.is_null()) continue;
        for (const char* key : {"woodCount", "carried", "currentWood", "isDie"})
            if (p.contains(key)) mark.push_back(p[key]);
    }
    return JsonDump(mark);
}

class Soak : public EngineSystem {
public:
    explicit Soak(Engine& engine) : engine_(engine), rng_(g_settings.seed) {}

    void BeginFrame(float dt) override {
        auto now = std::chrono::steady_clock::now();
        if (frame_ > 0) {
            double ms = std::chrono::duration<double, std::milli>(now - last_).count();
            if (ms > 1000.0 / kFps) ++slowFrames_;
            if (ms > 100) ++verySlowFrames_;
            if (ms > longestMs_) {
                longestMs_ = ms;
                longestFrame_ = frame_;
                longestLayout_ = layout_;
            }
        }
        last_ = now;
        if (frame_ >= g_settings.frames) {
            engine_.RequestQuit();
            return;
        }
        if (frame_ >= nextSegmentAt_) StartSegment();
        if (leadIn_ && (ResultShown() || frame_ - segmentStart_ >= g_settings.segment / 2)) {
            // The autopilot hands the game over to the random hand, which starts on its result screen;
            // the random hand gets its whole segment still, and the next autopilot segment is as much
            // shorter.
            leadIn_ = false;
            AutoPlay::SetEnabled(false);
            nextSegmentAt_ += frame_ - segmentStart_;
            owedFrames_ += frame_ - segmentStart_;
        }
        if (autopilot_ || leadIn_) {
            ++autopilotFrames_;
            if (autopilot_) WatchProgress(dt);
        } else {
            ++randomFrames_;
            RandomHand();
        }
        if (frame_ % (g_settings.frames / 20 > 0 ? g_settings.frames / 20 : 1) == 0) PrintLine();
        ++frame_;
    }

    void Finish() {
        PrintLine();
        std::printf("soak: %ld frames (%.0f s of play) in %.0f s, %.0f frames/s\n", frame_, frame_ / double(kFps),
                    WallSeconds(), frame_ / std::max(WallSeconds(), 1e-9));
        std::printf("soak: %ld frames of autopilot play, %ld of the random hand\n", autopilotFrames_, randomFrames_);
        std::printf("soak: resident memory %.1f MiB at the start, %.1f MiB at the end, peak %.1f MiB\n", startMiB_,
                    ResidentMiB(), std::max(PeakMiB(), ResidentMiB()));
        std::printf("soak: longest frame %.1f ms (frame %ld, layout %d); %ld frames over 16.7 ms, %ld over 100 ms\n",
                    longestMs_, longestFrame_, longestLayout_, slowFrames_, verySlowFrames_);
        std::printf("soak: game.log %.1f KiB, analytics.jsonl %.1f KiB\n", FileKiB("game.log"), FileKiB("analytics.jsonl"));
        std::string names;
        for (const auto& n : pressedButtons_) names += (names.empty() ? "" : ", ") + n;
        std::printf("soak: the random hand pressed %ld times on buttons, %zu different ones: %s\n", buttonPresses_, pressedButtons_.size(),
                    names.c_str());
        std::printf("soak: %d segments, longest autopilot stretch without progress %.0f s\n", segments_, worstStill_);
        for (const auto& s : stuck_) std::printf("soak: STUCK %s\n", s.c_str());
        g_stuck = !stuck_.empty();
    }

private:
    double WallSeconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

    void StartSegment() {
        if (segments_ == 0) {
            start_ = std::chrono::steady_clock::now();
            startMiB_ = ResidentMiB();
        }
        // Segments 0, 1 on layout 1 (autopilot, then the random hand), 2, 3 on layout 2, ... Every
        // second random segment starts with the autopilot playing until the result screen shows (or
        // for half the segment), so that the random hand meets the result screens' buttons too.
        layout_ = static_cast<int>((segments_ / 2) % g_settings.layouts) + 1;
        autopilot_ = segments_ % 2 == 0;
        leadIn_ = segments_ % 4 == 3;
        segmentStart_ = frame_;
        long length = g_settings.segment;
        if (autopilot_) {
            length = std::max(g_settings.segment / 4, g_settings.segment - owedFrames_);
            owedFrames_ -= g_settings.segment - length;
        }
        nextSegmentAt_ = frame_ + std::max(1L, length);
        ++segments_;
        if (fingerDown_) Input::FeedFingerUp(0, fingerAt_);
        fingerDown_ = false;
        AutoPlay::SetEnabled(autopilot_ || leadIn_);
        // The level number of a layout is the layout's own number; the next scene load plays it.
        Prefs::SetInt(G::LEVEL, layout_);
        World::Current().LoadScene("PlayScene");
        mark_.clear();
        still_ = 0;
    }

    static bool ResultShown() {
        GameManager* gm = GameManager::instance.get();
        return gm && gm->resultUI && gm->resultUI->shown >= 0;
    }

    static std::string PathOf(const SceneObject& o) {
        std::string path = o.name();
        for (const SceneObject* p = o.parent(); p && p->parent(); p = p->parent()) path = p->name() + "/" + path;
        return path;
    }

    void WatchProgress(float dt) {
        std::string mark = ProgressMark();
        if (mark != mark_) {
            mark_ = std::move(mark);
            still_ = 0;
            return;
        }
        still_ += dt;
        worstStill_ = std::max(worstStill_, still_);
        if (still_ >= kStuckSeconds && !reportedStill_) {
            stuck_.push_back("layout " + std::to_string(layout_) + " from frame " +
                             std::to_string(frame_ - static_cast<long>(still_ * kFps)) + ": " + GameReport::Text());
            reportedStill_ = true;
        }
        if (still_ < kStuckSeconds) reportedStill_ = false;
    }

    Vec2 AnyPoint() {
        std::uniform_real_distribution<float> x(0, static_cast<float>(Screen::width()));
        std::uniform_real_distribution<float> y(0, static_cast<float>(Screen::height()));
        return {x(rng_), y(rng_)};
    }

    // The middle of one of the buttons that a press there would hit now (shown, on top, on a screen
    // canvas), or anywhere when there is none.
    Vec2 ButtonPoint() {
        ui::UiSystem* uiSystem = ui::UiSystem::Current();
        buttonsAt_.clear();
        buttonsHere_.clear();
        World::Current().FindAllComponents<ui::Button>(buttons_);
        for (ui::Button* b : buttons_) {
            if (!uiSystem || !b->enabled() || !b->object().activeInHierarchy()) continue;
            Vec4 c = b->object().localToWorld() * Vec4(ui::UIRect::RectOf(b->object()).center(), 0, 1);
            Vec2 p(c.x, c.y);
            if (uiSystem->Raycast(p).button != b) continue;
            buttonsAt_.push_back(p);
            buttonsHere_.push_back(PathOf(b->object()));
        }
        if (buttonsAt_.empty()) return AnyPoint();
        size_t i = std::uniform_int_distribution<size_t>(0, buttonsAt_.size() - 1)(rng_);
        ++buttonPresses_;
        pressedButtons_.insert(buttonsHere_[i]);
        return buttonsAt_[i];
    }

    void RandomHand() {
        std::uniform_real_distribution<float> chance(0, 1);
        if (!fingerDown_) {
            if (chance(rng_) < 1.0f / 20) {
                fingerAt_ = chance(rng_) < 0.3f ? ButtonPoint() : AnyPoint();
                Input::FeedFingerDown(0, fingerAt_);
                fingerDown_ = true;
            }
            return;
        }
        float c = chance(rng_);
        if (c < 1.0f / 40) {
            Input::FeedFingerUp(0, fingerAt_);
            fingerDown_ = false;
        } else if (c < 0.3f) {
            // A drag: a step of up to 120 px, now and then a jump anywhere on the screen.
            if (chance(rng_) < 0.05f) {
                fingerAt_ = AnyPoint();
            } else {
                std::uniform_real_distribution<float> step(-120, 120);
                fingerAt_ += Vec2(step(rng_), step(rng_));
                fingerAt_ = glm::clamp(fingerAt_, Vec2(0), Vec2(Screen::width(), Screen::height()));
            }
            Input::FeedFingerMove(0, fingerAt_);
        }
    }

    void PrintLine() {
        std::printf("soak: frame %8ld  layout %d %-9s  resident %7.1f MiB  longest frame %6.1f ms  game.log %8.1f KiB  "
                    "analytics %7.1f KiB\n",
                    frame_, layout_, autopilot_ ? "autopilot" : "random", ResidentMiB(), longestMs_, FileKiB("game.log"),
                    FileKiB("analytics.jsonl"));
        std::fflush(stdout);
    }

    Engine& engine_;
    std::mt19937_64 rng_;
    long frame_ = 0;
    int segments_ = 0;
    int layout_ = 1;
    bool autopilot_ = true;
    bool leadIn_ = false;
    long segmentStart_ = 0;
    long nextSegmentAt_ = 0;
    long owedFrames_ = 0;  // autopilot frames of lead-ins, taken off the next autopilot segment
    long autopilotFrames_ = 0;
    long randomFrames_ = 0;
    bool fingerDown_ = false;
    Vec2 fingerAt_{0};
    std::string mark_;
    double still_ = 0;
    double worstStill_ = 0;
    bool reportedStill_ = false;
    std::vector<std::string> stuck_;
    std::vector<ui::Button*> buttons_;
    std::vector<Vec2> buttonsAt_;
    std::vector<std::string> buttonsHere_;
    std::set<std::string> pressedButtons_;
    long buttonPresses_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_;
    double startMiB_ = 0;
    double longestMs_ = 0;
    long longestFrame_ = 0;
    long slowFrames_ = 0;
    long verySlowFrames_ = 0;
    int longestLayout_ = 0;
};

Soak* g_soak = nullptr;

// Joins the frame loop of the program's engine (before the autopilot and the input, which read what
// it sets).
const bool kRegistered = [] {
    EngineSystemFactories().push_back(EngineSystemFactory{"Soak", -200, [](Engine& e) -> std::unique_ptr<EngineSystem> {
        auto s = std::make_unique<Soak>(e);
        g_soak = s.get();
        return s;
    }});
    return true;
}();

// Prints the summary once the run is over, before the engine goes.
class SoakModule : public AppModule {
public:
    void Stop(Engine&, const AppOptions&) override {
        if (g_soak) g_soak->Finish();
        g_soak = nullptr;
    }
};

bool ParseArgs(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        try {
            if (a == "--frames")
                g_settings.frames = std::stol(v);
            else if (a == "--seed")
                g_settings.seed = std::stoull(v);
            else if (a == "--data-dir")
                g_settings.dataDir = v;
            else
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return g_settings.frames > 0;
}

}  // namespace

AXE_APP_MODULE(Soak, 1000, SoakModule);

int main(int argc, char** argv) {
    if (!ParseArgs(argc, argv)) {
        std::fprintf(stderr, "usage: bench_soak [--frames N] [--seed S] [--data-dir DIR]\n");
        return 2;
    }
    auto data = DataManager::GetInstance().ReadObject<GameData>("game_data");
    if (!data) return 1;
    data->Init();
    g_settings.layouts = std::max<int>(1, static_cast<int>(data->levelDict.size()));
    // Two segments (autopilot and random hand) per layout at least; long runs use segments of at
    // most 18,000 frames (300 s of play) so that every layout comes back several times.
    g_settings.segment = std::clamp<long>(g_settings.frames / (2L * g_settings.layouts), 1, 18000);
    const bool ownFolder = g_settings.dataDir.empty();
    if (ownFolder) {
        g_settings.dataDir = (std::filesystem::temp_directory_path() / ("axeoar-soak-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(g_settings.dataDir);
    }
    std::printf("soak: %ld frames over %d layouts, segments of %ld frames, seed %llu, data in %s\n", g_settings.frames,
                g_settings.layouts, g_settings.segment, static_cast<unsigned long long>(g_settings.seed),
                g_settings.dataDir.c_str());
    log::SetEcho(false);
    double seconds = static_cast<double>(g_settings.frames) / kFps + 10;
    int code = RunApp({"--headless", "--fps", std::to_string(kFps), "--seconds", std::to_string(seconds), "--seed",
                       std::to_string(g_settings.seed), "--data-dir", g_settings.dataDir});
    std::error_code ec;
    if (ownFolder) std::filesystem::remove_all(g_settings.dataDir, ec);
    if (code != 0) return code;
    return g_stuck ? 1 : 0;
}
