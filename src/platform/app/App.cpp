/*
 * Turns the command line into options, sets up the data folder, log, signals and display, and then
 * runs the game from its first scene to its exit code. Parsing fills an AppOptions, which RunApp
 * may still change when a window cannot be had and the run falls back to headless. Modules start
 * in order before the scene loads, are saved together and stop in reverse. Frames run either in a
 * plain fixed-time loop here or through the hooks given to RunFrameLoop; both ways end in the same
 * closing steps, which settle the exit code.
 */
#include "platform/app/App.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/app/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lifecycle.h"
#include "platform/scene/Resources.h"

namespace platform {
namespace {

// Some defaults named here are set in this file (10 headless seconds, 1080x1920 for screenshots, 1
// for --at), so the text and the code must change together.
const char* kHelp =
    "Axe & Oar: chop trees, build the ship, row away.\n"
    "\n"
    "usage: axeoar [options]\n"
    "  --data-dir DIR        preferences, analytics events and the log (default: the user's data folder)\n"
    "  --resources DIR       game resources to read (default: the game's data folder)\n"
    "  --level N             play level N (a whole number from 1); the saved progress stays\n"
    "  --seed N              seed of the random numbers (default 1)\n"
    "  --scene NAME          first scene to load (default BootScene)\n"
    "  --headless            no window and no GPU, on a fixed frame time\n"
    "  --seconds S           seconds to run, paused or not (headless default 10)\n"
    "  --fps F               frames per second of the fixed frame time (default 60)\n"
    "  --input FILE          scripted touches: '<seconds> press|move|release|cancel <x> <y> [finger]' per line\n"
    "  --record FILE         write this session's finger as an --input script (fixed frame time)\n"
    "  --autoplay            let the game play itself\n"
    "  --screenshot FILE.png render the frame at --at seconds offscreen and write it as a PNG\n"
    "  --at S                game time of the screenshot (default 1)\n"
    "  --report FILE.json    write the state of the game at exit\n"
    "  --results N           end the run once N level results have shown\n"
    "  --debug-ui            draw the interface's hit areas\n"
    "  --size WxH            screen size in pixels (window default 540x960; headless and screenshots\n"
    "                        1080x1920)\n"
    "  --help                this text\n";

// The whole string must be a finite number: strtof stops at the first character it cannot use, so
// "1.5x" leaves `end` short of the end and fails, and "inf" and "nan" fail the isfinite test. An
// empty string needs its own test, as `end` then equals both start and end. `out` is untouched on
// failure.
bool ParseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// from_chars takes no leading space or plus sign and reports overflow through `ec`. Unlike
// ParseFloat, this may write `out` and still return false: "12x" stores 12, then fails because 'x'
// is left over. Callers must look at the result first.
bool ParseInt(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// What one run of the program keeps while its frames go on. It lives on the heap: in the browser the
// frame loop goes on after RunApp's stack frame is gone.
struct Run {
    AppOptions o;
    // Members are destroyed from the last to the first: modules go before the engine they were
    // started with, and the engine goes before the display. Keep this order of declaration.
    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
    std::vector<std::unique_ptr<AppModule>> modules;
    // Holds the first failure of the run; a later one does not replace it.
    int exitCode = 0;
};

// SDL returns null when it has no folder to offer; the run then uses one below the working
// directory. The path is copied into the string before SDL's own buffer is freed.
std::string DefaultDataDir() {
    char* p = SDL_GetPrefPath("AxeOar", "AxeOar");
    std::string dir = p ? p : "./axeoar-data";
    if (p) SDL_free(p);
    return dir;
}

}  // namespace

// Options are written to `o` as they are read, so after an error those before the bad one are
// already set. When an option is repeated the last value wins.
std::optional<int> ParseAppOptions(const std::vector<std::string>& args, AppOptions& o, std::string& error,
                                   std::string& helpText) {
    helpText = kHelp;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // as an option. Whatever follows is taken, even if it starts with dashes. `a` still refers
        // to the option afterwards, which the error messages rely on.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Leaves at once: arguments after --help are not looked at, but an error before it has
            // already returned 2.
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--debug-ui") {
            o.debugUi = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return 2;
        } else if (a == "--resources") {
            if (!value(o.resources)) return 2;
        } else if (a == "--scene") {
            if (!value(o.scene)) return 2;
        } else if (a == "--input") {
            if (!value(o.input)) return 2;
        } else if (a == "--record") {
            if (!value(o.record)) return 2;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return 2;
        } else if (a == "--report") {
            if (!value(o.report)) return 2;
        } else if (a == "--seconds" || a == "--fps" || a == "--at") {
            if (!value(v)) return 2;
            float f;
            // The lower limit of 1 for --fps matters later, when the frame time is computed as 1 /
            // fps. Negative values are refused for all three, which leaves them free to mean "not
            // given" in the options.
            if (!ParseFloat(v, f) || f < 0 || (a == "--fps" && (f < 1 || f > 1000))) {
                error = "option " + a + " wants a number" + (a == "--fps" ? " from 1 to 1000" : " of at least 0") +
                        ", not '" + v + "'";
                return 2;
            }
            (a == "--seconds" ? o.seconds : a == "--fps" ? o.fps : o.at) = f;
        } else if (a == "--results") {
            if (!value(v)) return 2;
            long long n;
            if (!ParseInt(v, n) || n < 1 || n > 1000000) {
                error = "option --results wants a whole number from 1, not '" + v + "'";
                return 2;
            }
            o.results = static_cast<int>(n);
        } else if (a == "--level" || a == "--seed") {
            if (!value(v)) return 2;
            long long n;
            // A level is capped at 1000000000 so that the cast to int below cannot overflow; a
            // seed may be 0 and go up to the largest value ParseInt can deliver.
            if (!ParseInt(v, n) || n < (a == "--level" ? 1 : 0) || n > (a == "--level" ? 1000000000LL : INT64_MAX)) {
                error = "option " + a + " wants a whole number" + (a == "--level" ? " from 1" : " of at least 0") +
                        ", not '" + v + "'";
                return 2;
            }
            if (a == "--level")
                o.level = static_cast<int>(n);
            else
                o.seed = static_cast<uint64_t>(n);
        } else if (a == "--size") {
            if (!value(v)) return 2;
            int w = 0, h = 0;
            char x = 0;
            // "540x960" reads as 540, 'x' and 960. The separator is read as any character and then
            // compared, so "540*960" gives three values too but is refused.
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "option --size wants WIDTHxHEIGHT (64 to 8192), not '" + v + "'";
                return 2;
            }
            o.width = w;
            o.height = h;
            o.sizeGiven = true;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return 2;
        }
    }
    // Defaults that depend on other options wait until all are read, so the order on the command
    // line makes no difference. A negative number here means the option was not given.
    if (!o.screenshot.empty() && o.at < 0) o.at = 1;
    if (!o.screenshot.empty() && !o.sizeGiven) {
        o.width = 1080;
        o.height = 1920;
    }
    if (o.headless && o.seconds < 0) o.seconds = 10;
    return std::nullopt;
}

int RunApp(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return RunApp(args);
}

int RunApp(const std::vector<std::string>& args) {
    AppOptions o;
    std::string error, help;
    // The test is whether there is a code at all, so the 0 of --help also enters here: help goes
    // to standard output, an error to standard error.
    if (auto code = ParseAppOptions(args, o, error, help)) {
        if (*code == 0) {
            std::cout << help;
        } else {
            std::cerr << "axeoar: " << error << "\n";
        }
        return *code;
    }

    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    {
        // A data folder that is plainly something else (a file, or a path through a file) stops the
        // run; one that cannot be looked at now (an I/O error, no permission) does not: the game
        // plays, its preferences in memory, and the store says so.
        std::error_code ec;
        // The error_code overloads report failure without throwing, so that the cases can be told
        // apart below.
        std::filesystem::create_directories(o.dataDir, ec);
        std::error_code sec;
        const auto st = std::filesystem::status(o.dataDir, sec);
        // Two signs are needed: the status shows a file standing at the path itself, while the
        // error from creating the folder also covers a path that runs through a file.
        const bool notAFolder = (!sec && std::filesystem::exists(st) && !std::filesystem::is_directory(st)) ||
                                ec == std::errc::not_a_directory || ec == std::errc::file_exists;
        if (notAFolder) {
            std::cerr << "axeoar: cannot use the data folder '" << o.dataDir << "': it is not a folder\n";
            return 1;
        }
        if (sec || ec)
            std::cerr << "axeoar: the data folder '" << o.dataDir << "' cannot be used now ("
                      << (sec ? sec : ec).message() << "); nothing is saved until it can be\n";
    }
    // Comes after the folder was created, since the log file lies in it.
    log::SetFile((std::filesystem::path(o.dataDir) / "game.log").string());
    if (!o.resources.empty()) Resources::SetRoot(o.resources);
    SetCurrentAppOptions(o);

    // Before SDL starts its video, so that SDL keeps these rather than installing its own.
    lifecycle::ClearQuitSignal();
    lifecycle::InstallSignalHandlers();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Puts the handlers back on every return from here on, including the early ones for a missing
    // renderer or a failed module.
    struct SignalsBack {
        ~SignalsBack() { lifecycle::RestoreSignalHandlers(); }
    } signalsBack;

    // A display only when asked for one; headless runs never touch the GPU.
    std::unique_ptr<Display> display;
    bool wantWindow = !o.headless && o.screenshot.empty();
    // Does not look at `headless`: a screenshot opens an offscreen display even when --headless is
    // given too.
    bool wantOffscreen = !o.screenshot.empty();
    if (wantWindow || wantOffscreen) {
        if (!HasDisplayFactory()) {
            // A screenshot has no substitute without a renderer, so the run fails; a window has
            // one, the headless run.
            if (wantOffscreen) {
                std::cerr << "axeoar: this build has no renderer, so it cannot take screenshots\n";
                return 1;
            }
            log::Warn("this build has no window yet: running headless for ", o.seconds < 0 ? 10.0f : o.seconds,
                      " seconds instead");
            wantWindow = false;
            o.headless = true;
            // Without a length the fixed-time loop would take 0 as its end and stop before its
            // first frame.
            if (o.seconds < 0) o.seconds = 10;
            SetCurrentAppOptions(o);
        } else {
            display = MakeDisplay();
            std::string derr;
            if (!display->Open(o, wantOffscreen, derr)) {
                if (wantOffscreen) {
                    std::cerr << "axeoar: cannot render offscreen: " << derr << "\n";
                    return 1;
                }
                log::Warn("cannot open a window (", derr, "): running headless for 10 seconds instead");
                // An empty `display` is what makes the engine headless further down and lets
                // --size set the screen.
                display.reset();
                wantWindow = false;
                o.headless = true;
                if (o.seconds < 0) o.seconds = 10;
                SetCurrentAppOptions(o);
            }
        }
    }

    // A headless run takes the size it is given, so that a session recorded in a window of that size
    // plays again the same way.
    if (!display && o.sizeGiven) Screen::Set(o.width, o.height);

    auto run = std::make_shared<Run>();
    // The hooks capture this bare pointer, not the locals of this function; what keeps the run
    // alive for them is `loop.keep`.
    Run* r = run.get();
    r->o = o;
    r->display = std::move(display);
    {
        Engine::Options eo;
        eo.seed = o.seed;
        // Follows the display rather than the option, so an offscreen screenshot run is not
        // headless for the engine.
        eo.headless = !r->display;
        eo.silent = !o.screenshot.empty();
        r->engine = std::make_unique<Engine>(eo);
        Engine& engine = *r->engine;

        auto factories = AppModuleFactories();
        // Stable, so modules with equal `order` start in the order the factories were listed.
        std::stable_sort(factories.begin(), factories.end(), [](auto& a, auto& b) { return a.order < b.order; });
        for (auto& f : factories) {
            r->modules.push_back(f.make());
            if (!r->modules.back()->Start(engine, o)) {
                log::Error("start-up of ", f.name, " failed");
                return 1;
            }
        }

        // An incomplete first scene is logged and the run goes on.
        if (!engine.world().LoadSceneNow(o.scene)) log::Error("the first scene '", o.scene, "' did not load completely");

        auto saveAll = [r] {
            for (auto& m : r->modules) m->Save(*r->engine, r->o);
        };
        // At the top of every frame: a save asked for by a window or system event, or a quit signal
        // (saved at once, then the loop ends). False when the loop must end.
        auto keepRunning = [saveAll] {
            // Read once, so that the save, the log line and the result agree even if a signal
            // arrives in between.
            const int signal = lifecycle::QuitSignal();
            if (lifecycle::TakeSaveRequest() || signal) saveAll();
            if (signal) log::Info("asked to quit (", strsignal(signal), "); saved, leaving");
            return signal == 0;
        };
        // What the program does before it leaves: what must be kept goes first, then the report and
        // the modules' stops.
        auto finish = [r, saveAll] {
            saveAll();
            if (!r->o.report.empty()) {
                // Taken before the modules stop, while they are still running.
                std::string text = CurrentReportText();
                std::ofstream f(r->o.report, std::ios::trunc);
                f << text << "\n";
                if (!f) {
                    log::Error("cannot write the report to ", r->o.report);
                    // Keeps an earlier code, such as the 1 of a failed screenshot. The engine's
                    // own code, below, counts only if nothing else has failed: a failed report
                    // with an engine code of 3 still leaves with 1.
                    r->exitCode = r->exitCode ? r->exitCode : 1;
                }
            }
            for (auto it = r->modules.rbegin(); it != r->modules.rend(); ++it) (*it)->Stop(*r->engine, r->o);
            if (r->engine->exitCode() != 0 && r->exitCode == 0) r->exitCode = r->engine->exitCode();
        };

        if (o.fixedTime()) {
            const float dt = 1.0f / o.fps;
            const double shotAt = o.screenshot.empty() ? -1 : o.at;
            // The run lasts until the later of its length and the screenshot: --seconds 0.5 with
            // --at 1 goes on to 1, and a screenshot alone ends at its own time.
            const double end = std::max<double>(o.seconds < 0 ? 0 : o.seconds, shotAt);
            bool shot = false;
            while (!engine.quitRequested() && keepRunning()) {
                // Stands before the end test, because the two times are often equal and the loop
                // would otherwise leave without the picture. The small margin is for rounding: 60
                // frames of 1/60 s may add up to slightly less than 1, which would cost an extra
                // frame. The display is there whenever `shotAt` is 0 or more, as RunApp has
                // returned otherwise.
                if (!shot && shotAt >= 0 && Time::realTime() + 1e-6 >= shotAt) {
                    std::string serr;
                    if (!r->display->Screenshot(o.screenshot, serr)) {
                        std::cerr << "axeoar: screenshot failed: " << serr << "\n";
                        r->exitCode = 1;
                    } else {
                        log::Info("screenshot written to ", o.screenshot, " at ", Time::realTime(), " s");
                    }
                    // Set after a failure as well: there is one attempt, and the run still goes on
                    // to its end.
                    shot = true;
                }
                if (Time::realTime() + 1e-6 >= end) break;
                engine.RunFrame(dt);
                ObserveFrame(engine);
            }
            finish();
        } else {
            FrameLoopHooks loop;
            loop.now = [r] { return r->display->Now(); };
            // A recorded session steps the game by a fixed frame time and waits for the clock, so
            // its recording plays back headless frame for frame.
            if (!o.record.empty()) loop.fixedStep = 1.0 / o.fps;
            auto draw = [r] {
                r->display->Present();
                ObserveFrame(*r->engine);
            };
            loop.frame = [r, keepRunning, draw](float dt, bool drawNow) {
                // Any of these ends the loop before the game advances another frame; the loop then
                // calls `finish`, which saves.
                if (r->engine->quitRequested() || !r->display->Pump() || !keepRunning()) return false;
                r->engine->RunFrame(dt);
                // When false, the loop shows the frame later through `prepareDraw` and `draw`.
                if (drawNow) draw();
                // A negative length means no limit. The frame that reaches the limit is still run
                // before the loop ends.
                return !(r->o.seconds >= 0 && Time::realTime() >= r->o.seconds);
            };
            loop.prepareDraw = [r](DrawStep step) { r->display->PrepareDraw(step); };
            loop.draw = draw;
            loop.finish = finish;
            loop.background = saveAll;
            loop.keep = run;
            // In the browser this never returns: the page's frames go on with the run the loop keeps.
            RunFrameLoop(std::move(loop));
        }
    }
    // Read before the reset, which on the desktop drops the last hold on the run and destroys it.
    // The log file is closed only after that, so lines written during the destruction still reach
    // it.
    const int exitCode = r->exitCode;
    run.reset();
    log::SetFile("");
    return exitCode;
}

}  // namespace platform
