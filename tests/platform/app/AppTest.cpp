/*
 * Checks option parsing, complete headless runs, and how system events and signals lead to a save
 * or to the end of a run. The runs call RunApp inside the test process, so the test can read what
 * they leave behind: the exit code, the files in the data directory and the clock in Time.
 * SaveCounter is registered as an app module and talks to its test through static members. The
 * test sets them before a run and clears them after it, because a flag left on would act on later
 * runs in the same process.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <filesystem>

#include "platform/app/App.h"
#include "platform/core/Time.h"
#include "platform/engine/Lifecycle.h"

using namespace platform;

namespace {

TEST(CommandLine, OptionsAndTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        int code;          // -1: parsing goes on
        const char* error;  // part of the message
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--seconds"}, 2, "needs a value"},
        {{"--seconds", "abc"}, 2, "wants a number"},
        {{"--seconds", "-1"}, 2, "wants a number"},
        {{"--fps", "0"}, 2, "from 1 to 1000"},
        {{"--level", "0"}, 2, "whole number from 1"},
        {{"--level", "2.5"}, 2, "whole number"},
        {{"--seed", "x"}, 2, "whole number"},
        {{"--size", "10x10"}, 2, "WIDTHxHEIGHT"},
        {{"--headless", "--seconds", "3", "--fps", "50", "--seed", "7", "--level", "6"}, -1, ""},
    };
    // An empty expected text is found at position 0 of whatever string it is searched in, so the
    // rows without an error leave the message unchecked.
    for (auto& c : cases) {
        AppOptions o;
        std::string error, help;
        auto code = ParseAppOptions(c.args, o, error, help);
        EXPECT_EQ(code.value_or(-1), c.code) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Parsed once more without --seconds, so that the length and the screenshot time filled in by
    // default show up.
    AppOptions o;
    std::string error, help;
    ParseAppOptions({"--headless", "--fps", "50", "--seed", "7", "--level", "6", "--screenshot", "a.png"}, o, error, help);
    EXPECT_TRUE(o.headless);
    EXPECT_FLOAT_EQ(o.fps, 50);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.level.value_or(0), 6);
    EXPECT_FLOAT_EQ(o.seconds, 10);  // headless without a length runs 10 s
    EXPECT_FLOAT_EQ(o.at, 1);        // a screenshot without a time is taken at 1 s
    EXPECT_NE(help.find("--screenshot"), std::string::npos);
}

TEST(Run, HeadlessRunExitsCleanlyAndWritesItsLogAndReport) {
    auto dir = std::filesystem::temp_directory_path() / "axeoar-app-test";
    // A log or report left by an earlier run would satisfy the existence checks below.
    std::filesystem::remove_all(dir);
    std::string report = (dir / "report.json").string();
    SetReportWriter([] { return std::string("{\"ok\": true}"); });
    int code = RunApp({"--headless", "--seconds", "0.5", "--data-dir", dir.string(), "--report", report});
    // Cleared before the checks, since a failing ASSERT leaves the test at once and the writer
    // would stay set for later runs.
    SetReportWriter(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "game.log"));
    ASSERT_TRUE(std::filesystem::exists(report));
    EXPECT_GT(std::filesystem::file_size(report), 5u);
    EXPECT_EQ(RunApp({"--fps", "x"}), 2);
}

TEST(Lifecycle, EventsThatMayPrecedeAStopAskForASave) {
    struct Case {
        uint32_t type;
        uint8_t windowEvent;
        lifecycle::Ask ask;
    } cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, lifecycle::Ask::Save},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, lifecycle::Ask::Save},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, lifecycle::Ask::Save},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, lifecycle::Ask::Nothing},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESIZED, lifecycle::Ask::Nothing},
        {SDL_APP_WILLENTERBACKGROUND, 0, lifecycle::Ask::Save},
        {SDL_APP_DIDENTERBACKGROUND, 0, lifecycle::Ask::Save},
        {SDL_APP_LOWMEMORY, 0, lifecycle::Ask::Save},
        {SDL_APP_TERMINATING, 0, lifecycle::Ask::Quit},
        {SDL_QUIT, 0, lifecycle::Ask::Quit},
        {SDL_MOUSEMOTION, 0, lifecycle::Ask::Nothing},
    };
    for (const Case& c : cases) {
        // The zeroed event lets the rows without a window event store a 0 in the union without
        // changing anything.
        SDL_Event e{};
        e.type = c.type;
        e.window.event = c.windowEvent;
        EXPECT_EQ(lifecycle::AskOf(e), c.ask) << c.type << " " << int(c.windowEvent);
    }
}

// Counts the saves of a run; while `armed` its start asks for what the test wants.
struct SaveCounter : AppModule {
    // Static, because the test has no handle on the registered module and reaches its state
    // through the type alone.
    static inline int saves = 0;
    static inline bool requestSave = false, signalQuit = false;
    bool Start(Engine&, const AppOptions&) override {
        if (requestSave) lifecycle::RequestSave();
        // raise returns only after the handler has run. The run must have installed its handler
        // before modules start, or SIGTERM's default action would end the whole test program.
        if (signalQuit) std::raise(SIGTERM);
        return true;
    }
    void Save(Engine&, const AppOptions&) override { ++saves; }
};
AXE_APP_MODULE(savecounter, 50, SaveCounter);

TEST(Lifecycle, TheLoopSavesWhenAskedAndASignalSavesAndEndsTheRun) {
    auto dir = std::filesystem::temp_directory_path() / "axeoar-app-lifecycle";
    std::filesystem::remove_all(dir);
    const std::vector<std::string> args{"--headless", "--seconds", "2", "--data-dir", dir.string()};

    SaveCounter::saves = 0;
    SaveCounter::requestSave = true;
    EXPECT_EQ(RunApp(args), 0);
    SaveCounter::requestSave = false;
    EXPECT_EQ(SaveCounter::saves, 2) << "one asked for in the first frame, one on the way out";
    // A save request must not shorten the run: the clock still reaches the 2 seconds asked for.
    EXPECT_NEAR(Time::time(), 2, 0.05);

    SaveCounter::saves = 0;
    SaveCounter::signalQuit = true;
    EXPECT_EQ(RunApp(args), 0);
    SaveCounter::signalQuit = false;
    EXPECT_GE(SaveCounter::saves, 1);
    EXPECT_LT(Time::time(), 0.1) << "the run ends at the first frame after the signal";
    // Outside a run the signal is the system's again.
    struct sigaction now {};
    // With a null second argument sigaction changes nothing and only reports the current handling.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    std::filesystem::remove_all(dir);
}

}  // namespace
