// What a run of the program is made of, as the services and the game see it: the options of the
// run, the modules that join it (registered with AXE_APP_MODULE), what shows the game (a window or an
// offscreen surface), the report written at exit and an observer of every frame. The program itself
// (the command line, the frame loop, the entry point) lives in platform/app and fills these in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Engine;

struct AppOptions {
    std::string dataDir;      // preferences, analytics events and the log
    std::string resources;    // game resources (templates, scenes, sounds); default: the data folder
    std::optional<int> level; // start on this level number
    uint64_t seed = 1;
    std::string scene = "BootScene";
    bool headless = false;
    float seconds = -1;  // headless run length; < 0: until the game quits (a window) or 10 s (headless)
    float fps = 60;
    std::string input;  // scripted input file
    std::string record;  // the finger of this session is written here as an input script
    bool autoplay = false;
    std::string screenshot;
    float at = -1;  // game time of the screenshot
    std::string report;
    int results = 0;  // end the run once this many level results have shown (0: no limit)
    bool debugUi = false;
    // Window size in pixels; screenshots without --size render the headless 1080 x 1920 screen, so
    // that an input script acts the same way in a screenshot run as in a headless one.
    int width = 540;
    int height = 960;
    bool sizeGiven = false;

    // Headless runs and screenshots use a fixed frame time (a recorded window session steps by one
    // too, paced to the clock).
    bool fixedTime() const { return headless || !screenshot.empty(); }
};

// A part of the program that joins the run (registered with AXE_APP_MODULE).
class AppModule {
public:
    virtual ~AppModule() = default;
    // After the engine exists and before the first scene loads. Return false to stop the run (exit 1)
    // after logging why.
    virtual bool Start(Engine& /*engine*/, const AppOptions& /*options*/) { return true; }
    // The program may be stopped soon: it lost focus, was minimised or hidden, went to the background
    // (the browser's page was hidden), or is leaving (see Lifecycle.h). Save what must be kept;
    // called on the main loop.
    virtual void Save(Engine& /*engine*/, const AppOptions& /*options*/) {}
    // At a clean exit, before the engine goes (flush what must be kept).
    virtual void Stop(Engine& /*engine*/, const AppOptions& /*options*/) {}
};
struct AppModuleFactory {
    std::string name;
    int order = 0;
    std::function<std::unique_ptr<AppModule>()> make;
};
std::vector<AppModuleFactory>& AppModuleFactories();

// What shows the game: a window, or an offscreen surface for screenshots. Registered by the renderer.
// The steps of a frame's drawing that a display can do ahead of it, in this order.
enum class DrawStep {
    Layout,    // the interface laid out, its texts' glyphs drawn into their fonts' atlases
    Pictures,  // the interface's pictures (those atlases among them) brought into the renderer's atlas
};

class Display {
public:
    virtual ~Display() = default;
    virtual bool Open(const AppOptions& options, bool offscreen, std::string& error) = 0;
    // Handles window events; false when the player closed the window or the system ends the
    // program. Events that may precede a stop (focus lost, background) ask for a save
    // (lifecycle::RequestSave).
    virtual bool Pump() = 0;
    // Draws the current frame and shows it.
    virtual void Present() = 0;
    // Does ahead a step of what the next Present would do first and can do apart, which Present then
    // finds done: lets a heavy frame's drawing go in steps.
    virtual void PrepareDraw(DrawStep step) { (void)step; }
    // Draws the current frame and writes it as a PNG file.
    virtual bool Screenshot(const std::string& path, std::string& error) = 0;
    // Seconds since some fixed point, from a monotonic clock.
    virtual double Now() = 0;
};
void SetDisplayFactory(std::function<std::unique_ptr<Display>()> factory);

// The JSON text written by --report at exit (set by the game).
void SetReportWriter(std::function<std::string()> writer);
// The report's text now ("{}" when the game set no writer).
std::string CurrentReportText();
// Called after every frame of the run, the window's frames once they are shown (benchmarks and
// tools watch the run through it).
void SetFrameObserver(std::function<void(Engine&)> observer);

// The options of the running program (defaults in tests).
const AppOptions& CurrentAppOptions();
// Replaces them (tests that want a data folder of their own).
void SetCurrentAppOptions(const AppOptions& options);

// For the program (platform/app): the display the registered factory makes (nullptr without one),
// and the frame observer's call.
std::unique_ptr<Display> MakeDisplay();
bool HasDisplayFactory();
void ObserveFrame(Engine& engine);

}  // namespace platform

#define AXE_APP_MODULE(ID, ORDER, TYPE)                                                                       \
    static const bool axe_app_module_##ID = [] {                                                              \
        ::platform::AppModuleFactories().push_back(                                                           \
            ::platform::AppModuleFactory{#ID, ORDER, [] { return std::unique_ptr<::platform::AppModule>(new TYPE()); }}); \
        return true;                                                                                          \
    }()
